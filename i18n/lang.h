#pragma once
#include <array>
#include <string>
#include <string_view>

#include "platform/locale.h"

namespace elvarin {

inline constexpr std::array<std::string_view, 5> SUPPORTED_LANGS{"fr", "en", "es", "it", "de"};
inline constexpr std::string_view DEFAULT_LANG = "fr";

// Display name of a language code ("Français" …); the code itself when unknown.
std::string_view lang_name(std::string_view code);

bool is_supported_lang(std::string_view code);

// Settled on the first call (settings file, else detection, then stored).
std::string get_current_lang();
// Ignores codes outside SUPPORTED_LANGS; otherwise switches at once and stores `lang`.
void set_lang(std::string_view code);
std::string detect_system_lang();

// The detection over a given environment (see platform/locale.h): the
// interface language decides when there is one, even an unsupported one (a
// Portuguese interface gives French, not the German regional settings); only
// without it does the default locale count.
std::string detect_system_lang_from(const EnvLookup& env);

}  // namespace elvarin
