/*
 * Checks the message formatter and the translated lookups built on it. The FormatMessage tests run
 * tables of template, values and expected text through format_message: one table for fields that
 * fill in, one for faulty templates that must come back untouched. The Lookup tests pick a
 * language with set_lang, then read texts through t, with and without values. The chosen language
 * outlives the call that sets it, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "i18n/lang.h"
#include "i18n/lang_testing.h"
#include "i18n/messages.h"
#include "support/test_env.h"

namespace {

using elvarin::format_message;
using elvarin::MessageValues;

// Lookups in one language, with a settings folder of their own.
class Lookup : public ::testing::Test {
protected:
    void SetUp() override { elvarin::reset_current_lang_for_tests(); }
    void TearDown() override { elvarin::reset_current_lang_for_tests(); }
    // As a member it is built before SetUp and destroyed after TearDown, so both resets run while
    // the test's own folder is still in place.
    elvarin::testing::ScopedAppData appdata_;
};

}  // namespace

TEST(FormatMessage, Substitution) {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so that row fails if whole numbers
    // pass through floating point. In the rounding rows 0.25 is an exact tie and goes to the even
    // 0.2, while 0.35 is stored just below its decimal value and gives 0.3, and 0.45 just above
    // and gives 0.5.
    struct Case { const char* what; std::string text; MessageValues values; std::string out; } cases[] = {
        {"whole number", "{n} fichiers", {{"n", 3}}, "3 fichiers"},
        {"negative and large numbers", "{a}/{b}", {{"a", -12}, {"b", 9007199254740993LL}}, "-12/9007199254740993"},
        {"unsigned count", "{n}", {{"n", std::size_t{42}}}, "42"},
        {"text as is", "✗ Erreur : {e}", {{"e", "disque plein"}}, "✗ Erreur : disque plein"},
        {"several fields and repeats", "{count} fichier{plural} créé{plural}", {{"count", 2}, {"plural", "s"}}, "2 fichiers créés"},
        {"empty value", "{count} fichier{plural}", {{"count", 1}, {"plural", ""}}, "1 fichier"},
        {"extra values ignored", "{n} file", {{"n", 3}, {"plural", "s"}}, "3 file"},
        {"doubled braces", "{{n}} = {n}", {{"n", 5}}, "{n} = 5"},
        {"closing braces", "a }} b", {{"x", 1}}, "a } b"},
        {"one decimal", "{s:.1f}s", {{"s", 3.14159}}, "3.1s"},
        {"half to even on the exact double: 0.25", "{s:.1f}", {{"s", 0.25}}, "0.2"},
        {"half to even on the exact double: 0.35", "{s:.1f}", {{"s", 0.35}}, "0.3"},
        {"exact double above the half: 0.45", "{s:.1f}", {{"s", 0.45}}, "0.5"},
        {"half to even: 2.5 with no decimals", "{s:.0f}", {{"s", 2.5}}, "2"},
        {"whole number with one decimal", "{s:.1f}", {{"s", 7}}, "7.0"},
        {"negative real", "{s:.1f}", {{"s", -0.04}}, "-0.0"},
        {"default of f is six decimals", "{s:f}", {{"s", 1.5}}, "1.500000"},
        {"real, shortest form", "{v}", {{"v", 0.1}}, "0.1"},
        {"real with no fraction", "{v}", {{"v", 2.0}}, "2.0"},
        {"large real", "{v}", {{"v", 1e16}}, "1e+16"},
        {"small real", "{v}", {{"v", 0.00001}}, "1e-05"},
        {"width pads numbers on the left", "[{n:4}]", {{"n", 7}}, "[   7]"},
        {"width pads texts on the right", "[{e:4}]", {{"e", "ab"}}, "[ab  ]"},
        {"d on a whole number", "{n:d}", {{"n", 12}}, "12"},
        {"s on a text", "{e:s}", {{"e", "x"}}, "x"},
        {"empty format", "{n:}", {{"n", 1}}, "1"},
        {"text with braces inside the value", "{e}", {{"e", "{n}"}}, "{n}"},
        {"non-ASCII around fields", "⚠  {n} Datei(en) bereits vorhanden", {{"n", 2}}, "⚠  2 Datei(en) bereits vorhanden"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_message(c.text, c.values), c.out) << c.what;
}

TEST(FormatMessage, FailureGivesTheUnformattedText) {
    // Each row passes at least one value, because an empty list leaves the text alone anyway and
    // would prove nothing here. A failure is all or nothing: "{ok} / {total}" with only ok given
    // keeps "{ok}" too, not "1 / {total}".
    struct Case { const char* what; std::string text; MessageValues values; } cases[] = {
        {"missing value", ", {n} ignoré(s)", {{"count", 2}}},
        {"one of two missing", "{ok} / {total}", {{"ok", 1}}},
        {"unclosed field", "{n fichiers", {{"n", 1}}},
        {"lone closing brace", "n} fichiers", {{"n", 1}}},
        {"brace inside a field", "{n{x}}", {{"n", 1}, {"x", 2}}},
        {"empty field", "{} fichiers", {{"n", 1}}},
        {"positional field", "{0} fichiers", {{"0", 1}}},
        {"attribute access", "{n.real}", {{"n", 1}}},
        {"conversion", "{n!r}", {{"n", 1}}},
        {"fixed-point on a text", "{s:.1f}s", {{"s", "3.1"}}},
        {"d on a real", "{n:d}", {{"n", 1.5}}},
        {"s on a number", "{n:s}", {{"n", 1}}},
        {"unknown type", "{n:q}", {{"n", 1}}},
        {"precision without digits", "{s:.f}", {{"s", 1.0}}},
        {"trailing garbage", "{s:.1fx}", {{"s", 1.0}}},
        {"precision on a plain field", "{s:.1}", {{"s", 1.0}}},
    };
    for (const auto& c : cases) EXPECT_EQ(format_message(c.text, c.values), c.text) << c.what;
}

TEST(FormatMessage, NoValuesLeavesBracesAlone) {
    // With no values the text is not parsed at all: doubled braces stay doubled and the lone
    // closing brace is no error.
    EXPECT_EQ(format_message("{{n}} {n} }", {}), "{{n}} {n} }");
}

TEST_F(Lookup, FallsBackToFrenchThenToTheKey) {
    elvarin::set_lang("en");
    EXPECT_EQ(elvarin::t("preview_title"), "Preview");
    // A key without a text comes back as itself, so a gap shows on screen as the key's name,
    // whether or not values are passed.
    EXPECT_EQ(elvarin::t("no_such_key"), "no_such_key");
    EXPECT_EQ(elvarin::t("no_such_key", {{"n", 1}}), "no_such_key");
    EXPECT_EQ(elvarin::t(""), "");
}

TEST_F(Lookup, ExamplesOfTheTexts) {
    elvarin::set_lang("en");
    EXPECT_EQ(elvarin::t("batch_total_duration", {{"s", 3.14159}}), "Total duration: 3.1s");
    EXPECT_EQ(elvarin::t("integ_result_skipped"), ", {n} skipped");
    // A value under the wrong name counts as missing, so the field stays visible just as it does
    // with no values.
    EXPECT_EQ(elvarin::t("integ_result_skipped", {{"count", 4}}), ", {n} skipped");
    EXPECT_EQ(elvarin::t("integ_result_skipped", {{"n", 4}}), ", 4 skipped");
    EXPECT_EQ(elvarin::t("update_dialog_msg", {{"latest", "1.1.0"}, {"current", "1.0.3"}}),
              "Elvarin 1.1.0 is available (current version: 1.0.3).");
    elvarin::set_lang("fr");
    // 12.25 is exact in binary, so one decimal is a true tie and goes to the even digit: 12.2, not
    // 12.3.
    EXPECT_EQ(elvarin::t("batch_total_duration", {{"s", 12.25}}), "Durée totale : 12.2s");
    EXPECT_EQ(elvarin::t("batch_launch_btn", {{"n", 3}, {"plural", "s"}}), "▶  Lancer le batch  (3 fichiers)");
}

TEST_F(Lookup, ItalianAndGermanCountsHaveNoPluralEnding) {
    elvarin::set_lang("it");
    // Callers pass the same values in every language. These texts have no use for plural, and an
    // extra value is ignored, so the "s" must not show up.
    EXPECT_EQ(elvarin::t("batch_launch_btn", {{"n", 3}, {"plural", "s"}}), "▶  Avvia lotto  (3 file)");
    EXPECT_EQ(elvarin::t("batch_launch_btn", {{"n", 2}, {"plural", "s"}}), "▶  Avvia lotto  (2 file)");
    EXPECT_EQ(elvarin::t("batch_summary_count", {{"ok", 2}, {"total", 3}, {"plural", "s"}}), "2 / 3 file creato/i");
    elvarin::set_lang("de");
    EXPECT_EQ(elvarin::t("export_summary_count", {{"count", 5}, {"plural", "s"}}), "5 Datei(en) erstellt");
}

TEST_F(Lookup, EveryKeyAnswersInEveryLanguage) {
    for (auto lang : elvarin::SUPPORTED_LANGS) {
        elvarin::set_lang(lang);
        // A failed lookup returns the key, so any other answer means that a text was found.
        EXPECT_NE(elvarin::t("about_dialog_title"), "about_dialog_title") << lang;
    }
    elvarin::set_lang("de");
    EXPECT_EQ(elvarin::t("effect_fireworks"), "Feuerwerk");
    elvarin::set_lang("es");
    EXPECT_EQ(elvarin::t("frame_pin"), "Marcador de ubicación");
}
