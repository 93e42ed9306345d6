/*
 * Finds the registry name a user meant by comparing normalised keys instead of the texts
 * themselves. name_key builds the key for both sides, match_name compares it with canonical names,
 * and match_name_in_any_language falls back to the translated texts.
 */
#include "engine/name_match.h"

#include "i18n/lang.h"
#include "i18n/strip_accents.h"
#include "i18n/translations.h"

namespace elvarin {

std::string name_key(std::string_view name) {
    const std::string plain = strip_accents(name);
    std::string key;
    bool gap = false;
    for (char c : plain) {
        const auto u = static_cast<unsigned char>(c);
        const bool word = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80;
        if (!word) {
            // A gap is only remembered here and written before the next word character, so none
            // appears at either end: "+ Pulse  Sonar!" gives "pulse_sonar".
            gap = !key.empty();
            continue;
        }
        if (gap) key += '_';
        gap = false;
        key += (u >= 'A' && u <= 'Z') ? static_cast<char>(u - 'A' + 'a') : c;
    }
    return key;
}

std::optional<std::string> match_name(std::string_view given, const std::vector<std::string_view>& names) {
    const std::string key = name_key(given);
    // Input of punctuation alone has an empty key and must not match a name whose key is empty
    // too.
    if (key.empty()) return std::nullopt;
    for (std::string_view n : names)
        if (name_key(n) == key) return std::string(n);
    return std::nullopt;
}

std::optional<std::string> match_name_in_any_language(std::string_view given, const std::vector<NameKey>& entries) {
    std::vector<std::string_view> canonical;
    for (const NameKey& e : entries) canonical.push_back(e.name);
    if (auto name = match_name(given, canonical)) return name;
    const std::string key = name_key(given);
    if (key.empty()) return std::nullopt;
    // Rows are the outer loop: a text shared by two rows, even in different languages, goes to the
    // earlier row.
    for (const NameKey& e : entries)
        for (std::string_view lang : SUPPORTED_LANGS)
            if (auto text = translation_text(lang, e.key); text && name_key(*text) == key) return std::string(e.name);
    return std::nullopt;
}

}  // namespace elvarin
