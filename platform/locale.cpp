/*
 * Derives locale names from environment variables, read through a lookup function that the caller
 * can replace. The chosen value is cut down to its language and region, and the overloads without
 * an argument use the process environment.
 */
#include "platform/locale.h"

#include <cstdlib>

namespace elvarin {

namespace {

std::string first_set(const EnvLookup& env, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) {
        std::string v = env(n);
        if (!v.empty()) return v;
    }
    return {};
}

}  // namespace

EnvLookup process_env() {
    return [](std::string_view name) -> std::string {
        // getenv needs a terminated string, which a string_view does not promise, hence the copy.
        const char* v = std::getenv(std::string(name).c_str());
        return v ? std::string(v) : std::string();
    };
}

std::string locale_name_from_value(std::string_view value) {
    std::string_view name = value.substr(0, value.find_first_of(".@"));
    // Compared after the cut, so "C.UTF-8" gives an empty name too.
    if (name == "C" || name == "POSIX") return {};
    return std::string(name);
}

std::string ui_language_name(const EnvLookup& env) {
    std::string_view list;
    const std::string language = env("LANGUAGE");
    // The view points into this string, which must outlive the loop.
    list = language;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        // The first non-empty entry decides even if it is "C": ":fr:en" gives "fr", and "C:fr"
        // gives an empty name.
        if (!entry.empty()) return locale_name_from_value(entry);
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return locale_name_from_value(first_set(env, {"LC_ALL", "LC_MESSAGES", "LANG"}));
}

std::string ui_language_name() { return ui_language_name(process_env()); }

std::string default_locale_name(const EnvLookup& env) {
    return locale_name_from_value(first_set(env, {"LC_ALL", "LC_CTYPE", "LANG"}));
}

std::string default_locale_name() { return default_locale_name(process_env()); }

}  // namespace elvarin
