#pragma once
// The user's interface language and default locale, as locale names such as
// "pt_BR" or "de" (language code first, then "_" and the region if known).
//
// This system has no single "interface language" call, so both come from the
// POSIX locale variables, in the order the C library and gettext give them
// weight:
//   interface language: the first entry of the GNU LANGUAGE list
//                       (colon-separated, empty entries skipped), else the first
//                       non-empty of LC_ALL, LC_MESSAGES, LANG;
//   default locale:     the first non-empty of LC_ALL, LC_CTYPE, LANG — the
//                       locale that the user's regional conventions follow.
// A variable's value loses its encoding (".UTF-8") and modifier ("@euro"). The
// C and POSIX locales name no language, so they give an empty name; the first
// non-empty variable decides, as it does for the C library (LC_MESSAGES=C with
// LANG=de_DE means untranslated messages, not German ones).
#include <functional>
#include <string>
#include <string_view>

namespace elvarin {

// Reads one environment variable: its value, or empty when unset.
using EnvLookup = std::function<std::string(std::string_view name)>;

// The process environment.
EnvLookup process_env();

// "de_DE.UTF-8@euro" -> "de_DE"; "C", "POSIX" and "" -> "".
std::string locale_name_from_value(std::string_view value);

// Empty when the environment names no interface language.
std::string ui_language_name(const EnvLookup& env);
std::string ui_language_name();

// Empty when the environment names no locale (or only the C locale).
std::string default_locale_name(const EnvLookup& env);
std::string default_locale_name();

}  // namespace elvarin
