/*
 * Keeps one process-wide interface language. The first lookup takes the code stored in the
 * settings file if it is supported, else derives one from the system's locale names and stores it;
 * later lookups return the cached value. A change updates the cache first and the file second. One
 * mutex guards the cache.
 */
#include "i18n/lang.h"

#include <cctype>
#include <mutex>
#include <optional>

#include "i18n/lang_testing.h"
#include "platform/settings_file.h"
#include "platform/settings_file_p.h"

namespace elvarin {

namespace {

struct LangName {
    std::string_view code;
    std::string_view name;
};

constexpr LangName LANG_NAMES[] = {
    {"fr", "Français"}, {"en", "English"}, {"es", "Español"}, {"it", "Italiano"}, {"de", "Deutsch"},
};

// The interface thread settles and changes it; the lock only keeps a stray
// lookup from another thread from reading it half-written.
std::mutex g_lang_mutex;
std::optional<std::string> g_current_lang;

std::string to_lower_ascii(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values other than EOF, hence the cast for bytes above
    // 127.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string lang_of_locale_name(std::string_view name) {
    const std::string lower = to_lower_ascii(name);
    // Only the start of the name has to match: "de-AT" gives "de", while "pt-BR" matches nothing
    // and gives DEFAULT_LANG.
    for (std::string_view code : SUPPORTED_LANGS)
        if (lower.starts_with(code)) return std::string(code);
    return std::string(DEFAULT_LANG);
}

// The language write is silent by design: the program simply detects again at
// the next start.
void store_lang(std::string_view code) {
    (void)detail::change_settings_file([&](ojson& settings) { settings["lang"] = std::string(code); });
}

}  // namespace

std::string_view lang_name(std::string_view code) {
    for (const auto& l : LANG_NAMES)
        if (l.code == code) return l.name;
    // For an unknown code the result views the caller's own characters, so it must not outlive
    // them.
    return code;
}

bool is_supported_lang(std::string_view code) {
    for (std::string_view c : SUPPORTED_LANGS)
        if (c == code) return true;
    return false;
}

std::string detect_system_lang_from(const EnvLookup& env) {
    std::string name = ui_language_name(env);
    if (name.empty()) name = default_locale_name(env);
    if (name.empty()) return std::string(DEFAULT_LANG);
    return lang_of_locale_name(name);
}

std::string detect_system_lang() { return detect_system_lang_from(process_env()); }

std::string get_current_lang() {
    std::lock_guard lock(g_lang_mutex);
    if (g_current_lang) return *g_current_lang;
    ojson settings = load_settings();
    // A missing, non-string or unsupported entry falls through to detection, whose result then
    // replaces it in the file.
    if (auto it = settings.find("lang"); it != settings.end() && it->is_string()) {
        const std::string stored = it->get<std::string>();
        if (is_supported_lang(stored)) {
            g_current_lang = stored;
            return stored;
        }
    }
    const std::string detected = detect_system_lang();
    g_current_lang = detected;
    // The lock is still held here, so threads racing on the first lookup detect once. The mutex is
    // not recursive: nothing called from here may ask for the current language.
    store_lang(detected);
    return detected;
}

void set_lang(std::string_view code) {
    if (!is_supported_lang(code)) return;
    {
        // The inner scope releases the lock before the file is written, so lookups don't wait for
        // the disk.
        std::lock_guard lock(g_lang_mutex);
        g_current_lang = std::string(code);
    }
    store_lang(code);
}

void reset_current_lang_for_tests() {
    std::lock_guard lock(g_lang_mutex);
    g_current_lang.reset();
}

}  // namespace elvarin
