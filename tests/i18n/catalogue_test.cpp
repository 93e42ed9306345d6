/*
 * Compares the translation tables with the lists in catalogue_expected.h and with one another,
 * taking French as the reference. keys_of and text_of turn table rows and lookups into plain
 * strings. placeholders and shape_of reduce a text to what a translation has to preserve, so texts
 * in different languages can be compared without looking at their words. The tests read the shared
 * tables and change nothing, so they do not depend on the order they run in.
 */
#include <gtest/gtest.h>

#include <utf8proc.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "i18n/lang.h"
#include "i18n/translations.h"
#include "i18n/catalogue_expected.h"

namespace {

using elvarin::translation_text;
using elvarin::translation_table;

// Keeps table order and repeated keys, so comparing two results also checks order and duplicates;
// a caller that wants neither builds a set.
std::vector<std::string> keys_of(std::string_view lang) {
    std::vector<std::string> keys;
    for (const auto& e : translation_table(lang)) keys.emplace_back(e.key);
    return keys;
}

// A failed lookup becomes a marker text, so it shows up as an ordinary mismatch in the test output
// and callers need no check for an empty optional.
std::string text_of(std::string_view lang, std::string_view key) {
    auto t = translation_text(lang, key);
    return t ? std::string(*t) : std::string("<missing>");
}

// Placeholder names in a text, as the lookup reads them ("{{" is a brace).
std::set<std::string> placeholders(const std::string& text) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') continue;
        // This step and the loop's own pass both braces, so "{{n}" yields no name; a lone '}' is
        // ignored anyway.
        if (i + 1 < text.size() && text[i + 1] == '{') {
            ++i;
            continue;
        }
        const std::size_t close = text.find('}', i);
        if (close == std::string::npos) {
            names.insert("<unclosed>");
            break;
        }
        const std::string field = text.substr(i + 1, close - i - 1);
        // The format after a colon may differ between languages: "{s:.1f}" and "{s}" both give
        // "s". Without a colon find returns npos and the whole field is kept.
        names.insert(field.substr(0, field.find(':')));
        i = close;
    }
    return names;
}

// One bad sequence discards what was decoded so far and returns the single value -1, which valid
// text cannot produce because code points are not negative. An empty text gives an empty vector,
// so the two outcomes stay distinct.
std::vector<utf8proc_int32_t> code_points(const std::string& s) {
    std::vector<utf8proc_int32_t> out;
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(s.size());
    while (left > 0) {
        utf8proc_int32_t cp = -1;
        const utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        if (n <= 0) return {-1};
        out.push_back(cp);
        p += n;
        left -= n;
    }
    return out;
}

// Unicode's math, currency, modifier and other symbols. Punctuation is left out, so a translation
// may punctuate differently, but '+' or '<' has to be kept.
bool is_symbol(utf8proc_int32_t cp) {
    const auto c = utf8proc_category(cp);
    return c == UTF8PROC_CATEGORY_SM || c == UTF8PROC_CATEGORY_SC || c == UTF8PROC_CATEGORY_SK ||
           c == UTF8PROC_CATEGORY_SO;
}

bool is_decoration(utf8proc_int32_t cp) { return cp == ' ' || is_symbol(cp); }

// What a translation must keep from the reference text: the symbols and
// spaces that open and close it, its symbols, its line breaks and its double spaces.
struct Shape {
    std::vector<utf8proc_int32_t> lead, trail;
    // Order is free, since words may move around a symbol, but the count of each has to match.
    std::multiset<utf8proc_int32_t> symbols;
    long line_breaks = 0, double_spaces = 0;
    bool operator==(const Shape&) const = default;
};

Shape shape_of(const std::string& text) {
    Shape s;
    const auto cps = code_points(text);
    // For "▶  Go  " lead takes the triangle and two spaces, a stops at 3, b comes down from 7 to
    // 5, and trail gets the last two spaces.
    std::size_t a = 0;
    while (a < cps.size() && is_decoration(cps[a])) s.lead.push_back(cps[a++]);
    // Stopping at a keeps a text made of decoration alone from being counted twice: it all goes to
    // lead and trail stays empty.
    std::size_t b = cps.size();
    while (b > a && is_decoration(cps[b - 1])) --b;
    s.trail.assign(cps.begin() + static_cast<long>(b), cps.end());
    for (auto cp : cps)
        if (is_symbol(cp)) s.symbols.insert(cp);
    s.line_breaks = std::count(text.begin(), text.end(), '\n');
    // Pairs do not overlap, so three spaces in a row count once and four count twice.
    for (std::size_t i = 0; (i = text.find("  ", i)) != std::string::npos; i += 2) ++s.double_spaces;
    return s;
}

// Prints sizes, not contents, so two unequal shapes can read the same; the failing test therefore
// prints the text as well.
std::string describe(const Shape& s) {
    std::string out = "lead=" + std::to_string(s.lead.size()) + " trail=" + std::to_string(s.trail.size()) +
                      " symbols=" + std::to_string(s.symbols.size()) + " breaks=" + std::to_string(s.line_breaks) +
                      " doubles=" + std::to_string(s.double_spaces);
    return out;
}

}  // namespace

TEST(Catalogue, FrenchHoldsExactlyTheKeysOfTheProduct) {
    // The sum, 238, checks the expected list itself, so a key lost from both list and table is
    // still noticed.
    EXPECT_EQ(elvarin::expected::EXPECTED_KEYS.size(), 199u + 12u + 5u + 8u + 7u + 5u + 2u);
    EXPECT_EQ(keys_of("fr"), elvarin::expected::EXPECTED_KEYS);
}

TEST(Catalogue, EveryLanguageHasTheSameKeysOnceEach) {
    const auto fr = keys_of("fr");
    const std::set<std::string> fr_set(fr.begin(), fr.end());
    ASSERT_EQ(fr_set.size(), fr.size()) << "a French key appears twice";
    ASSERT_EQ(elvarin::TRANSLATIONS().size(), elvarin::SUPPORTED_LANGS.size());
    for (std::size_t i = 0; i < elvarin::SUPPORTED_LANGS.size(); ++i) {
        const auto lang = elvarin::SUPPORTED_LANGS[i];
        EXPECT_EQ(elvarin::TRANSLATIONS()[i].lang, lang);
        const auto keys = keys_of(lang);
        // French has no repeats, so an equal size together with an equal set rules out repeats
        // here too.
        EXPECT_EQ(keys.size(), fr.size()) << lang;
        EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), fr_set) << lang;
        for (const auto& e : translation_table(lang)) EXPECT_FALSE(e.text.empty()) << lang << " " << e.key;
    }
    // A language without a table gives an empty one, not a fallback to another language.
    EXPECT_TRUE(translation_table("pt").empty());
}

TEST(Catalogue, FixedTextsAreWordForWord) {
    for (const auto& e : elvarin::expected::FIXED_IN_ALL_LANGUAGES)
        EXPECT_EQ(text_of(e.lang, e.key), e.text) << e.lang << " " << e.key;
    for (const auto& e : elvarin::expected::FIXED_FR_EN)
        EXPECT_EQ(text_of(e.lang, e.key), e.text) << e.lang << " " << e.key;
}

TEST(Catalogue, PaddingAndLineBreaksAreKept) {
    struct Case { const char* lang; const char* key; const char* text; } cases[] = {
        {"fr", "tab_animations", "  \u2B9E Animations  "},
        {"en", "tab_fixed", "  \u2B1C Fixed icons  "},
        {"fr", "batch_close", "  Fermer  "},
        {"en", "dropzone_text", "  Drag your PNG / JPG / SVG here\n  or click to browse"},
        {"fr", "batch_launch_btn", "\u25B6  Lancer le batch  ({n} fichier{plural})"},
        {"it", "batch_launch_btn", "\u25B6  Avvia lotto  ({n} file)"},
        {"en", "sync_lbl_effect_eq_icon", "  Effect color = icon color"},
    };
    for (const auto& c : cases) EXPECT_EQ(text_of(c.lang, c.key), c.text) << c.lang << " " << c.key;
}

TEST(Catalogue, PlaceholdersAgreeAcrossLanguagesExceptFixedPlurals) {
    const std::set<std::pair<std::string, std::string>> without_plural = {
        {"it", "export_summary_count"}, {"it", "batch_summary_count"}, {"it", "batch_launch_btn"},
        {"de", "export_summary_count"}, {"de", "batch_summary_count"}, {"de", "batch_launch_btn"},
    };
    for (const auto& e : translation_table("fr")) {
        const std::string key(e.key);
        const auto reference = placeholders(std::string(e.text));
        for (auto lang : elvarin::SUPPORTED_LANGS) {
            auto expected = reference;
            if (without_plural.count({std::string(lang), key})) {
                // erase returns 1 if the French text has the placeholder, so an exception that no
                // longer applies fails.
                ASSERT_EQ(expected.erase("plural"), 1u) << key;
            }
            EXPECT_EQ(placeholders(text_of(lang, key)), expected) << lang << " " << key;
        }
    }
    // Literal sets test the parser itself, with two names and with one, where the loop only
    // compares its results with each other.
    EXPECT_EQ(placeholders(text_of("fr", "update_dialog_msg")), (std::set<std::string>{"latest", "current"}));
    EXPECT_EQ(placeholders(text_of("de", "batch_total_duration")), (std::set<std::string>{"s"}));
}

TEST(Catalogue, TranslationsKeepSymbolsAndSpacing) {
    for (const auto& e : translation_table("fr")) {
        const Shape reference = shape_of(std::string(e.text));
        for (auto lang : elvarin::SUPPORTED_LANGS) {
            const Shape s = shape_of(text_of(lang, e.key));
            EXPECT_TRUE(s == reference) << lang << " " << e.key << ": " << describe(s) << " vs fr " << describe(reference)
                                        << " \"" << text_of(lang, e.key) << "\"";
        }
    }
}

TEST(Catalogue, NamesInAListAreDistinctWithinALanguage) {
    const char* groups[] = {"effect_", "style_", "frame_"};
    const std::size_t sizes[] = {10, 3, 7};
    for (auto lang : elvarin::SUPPORTED_LANGS) {
        for (std::size_t g = 0; g < 3; ++g) {
            std::set<std::string_view> names;
            std::size_t count = 0;
            for (const auto& e : translation_table(lang)) {
                if (!e.key.starts_with(groups[g])) continue;
                ++count;
                EXPECT_TRUE(names.insert(e.text).second) << lang << " " << e.key << " repeats \"" << e.text << "\"";
            }
            // Fixed counts keep the test from passing with nothing compared when a prefix matches
            // no key.
            EXPECT_EQ(count, sizes[g]) << lang << " " << groups[g];
        }
    }
}

TEST(Catalogue, ProductNamesAppearWhereTheTextsNameThem) {
    const char* elvarin_keys[] = {"about_dialog_title", "about_update_uptodate", "update_dialog_msg", "about_copyright"};
    const char* castrelle_keys[] = {"integ_win_title", "integ_root_folder", "integ_root_dialog_title", "integ_err_root",
                                    "checkbox_castrelle_size", "batch_summary_integrate", "app_subtitle"};
    for (auto lang : elvarin::SUPPORTED_LANGS) {
        for (const char* k : elvarin_keys) EXPECT_NE(text_of(lang, k).find("Elvarin"), std::string::npos) << lang << " " << k;
        for (const char* k : castrelle_keys) EXPECT_NE(text_of(lang, k).find("Castrelle"), std::string::npos) << lang << " " << k;
        EXPECT_NE(text_of(lang, "about_copyright").find("\u00A9"), std::string::npos) << lang;
    }
}

TEST(Catalogue, SpanishItalianAndGermanAreNotEnglishCopies) {
    // Texts that are the same in those languages: product names, a technical
    // abbreviation, and German words borrowed from English.
    const std::set<std::string> same_everywhere = {"app_subtitle", "btn_debug", "batch_config_title"};
    const std::map<std::string, std::set<std::string>> same_in = {
        {"de", {"card_animation", "card_export", "batch_suffix", "about_lbl_support"}},
    };
    std::set<std::string> given;  // word for word in the product's own tables
    for (const auto& e : elvarin::expected::FIXED_IN_ALL_LANGUAGES) given.insert(e.key);
    for (const char* lang : {"es", "it", "de"}) {
        for (const auto& e : translation_table("en")) {
            const std::string key(e.key);
            // given holds keys without a language, so a match skips the key in all three.
            if (given.count(key) || same_everywhere.count(key)) continue;
            if (auto it = same_in.find(lang); it != same_in.end() && it->second.count(key)) continue;
            // A missing key would pass, as its marker differs from the English; the test for equal
            // key sets covers that.
            EXPECT_NE(text_of(lang, key), std::string(e.text)) << lang << " " << key << " is the English text";
        }
    }
}

TEST(Catalogue, TextsAreValidUtf8) {
    for (const auto& table : elvarin::TRANSLATIONS())
        for (const auto& e : table.entries) {
            const auto cps = code_points(std::string(e.text));
            EXPECT_FALSE(!cps.empty() && cps.front() == -1) << table.lang << " " << e.key;
        }
}

// An unknown code comes back unchanged, as the last case shows with "pt".
TEST(LangNames, FiveDisplayNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"fr", "Français"}, {"en", "English"}, {"es", "Español"}, {"it", "Italiano"}, {"de", "Deutsch"}, {"pt", "pt"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(elvarin::lang_name(code), name) << code;
}
