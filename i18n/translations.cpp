/*
 * Serves the message texts of five languages from tables built into the program. The first call of
 * any lookup builds one Catalogue, which holds the tables and a hash index per language. Listing
 * functions hand out the tables in their own order, while single texts go through the index.
 */
#include "i18n/translations.h"

#include <array>
#include <string>
#include <unordered_map>

#include "i18n/translations_p.h"

namespace elvarin {

namespace {

using KeyIndex = std::unordered_map<std::string_view, std::string_view>;

struct Catalogue {
    std::array<LanguageTable, 5> tables;
    std::array<KeyIndex, 5> index;

    Catalogue()
        : tables{{{"fr", detail::translations_fr()},
                  {"en", detail::translations_en()},
                  {"es", detail::translations_es()},
                  {"it", detail::translations_it()},
                  {"de", detail::translations_de()}}} {
        for (std::size_t i = 0; i < tables.size(); ++i) {
            index[i].reserve(tables[i].entries.size());
            // emplace keeps the existing entry, so the first text wins if a table repeats a key.
            // The index holds views into the table's characters and copies none.
            for (const auto& e : tables[i].entries) index[i].emplace(e.key, e.text);
        }
    }

    const KeyIndex* find(std::string_view lang) const {
        for (std::size_t i = 0; i < tables.size(); ++i)
            if (tables[i].lang == lang) return &index[i];
        return nullptr;
    }
};

// Built on first use, so lookups from static initialisers of other files are safe.
const Catalogue& catalogue() {
    // A local static is built once even when several threads arrive together, and is only read
    // afterwards, so lookups need no lock.
    static const Catalogue c;
    return c;
}

}  // namespace

std::span<const LanguageTable> TRANSLATIONS() { return catalogue().tables; }

std::span<const MessageEntry> translation_table(std::string_view lang) {
    for (const auto& t : catalogue().tables)
        if (t.lang == lang) return t.entries;
    return {};
}

// An unknown language and a missing key both give nullopt; a key whose text is empty gives an
// empty view instead.
std::optional<std::string_view> translation_text(std::string_view lang, std::string_view key) {
    const KeyIndex* idx = catalogue().find(lang);
    if (!idx) return std::nullopt;
    auto it = idx->find(key);
    if (it == idx->end()) return std::nullopt;
    return it->second;
}

}  // namespace elvarin
