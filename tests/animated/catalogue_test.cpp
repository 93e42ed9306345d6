/*
 * Checks the effect table and the text helpers around it: row lookup by name, value formatting,
 * tab labels, presets, and the translation of labels and names to display text and back. Several
 * tests walk EFFECTS or PRESETS, so a row added there is tested without a new case, while others
 * pin single rows by value. Lookups of unknown names are covered too, because they give a fallback
 * or the name itself instead of failing.
 */
#include <gtest/gtest.h>

#include <set>

#include "animated/effect_catalogue.h"

namespace elvarin {
namespace {

TEST(EffectCatalogue, EveryEffectHasOneRowKeyAndRenderer) {
    ASSERT_EQ(EFFECTS.size(), 10u);
    std::set<std::string_view> keys;
    for (std::size_t k = 0; k < EFFECTS.size(); ++k) {
        const auto& row = EFFECTS[k];
        // Comparing addresses proves that the lookup returns the table's own row. A second row
        // with the same name would fail here, as its lookup could not give both addresses.
        EXPECT_EQ(&effect_row(row.name), &row);
        EXPECT_TRUE(is_known_effect(row.name));
        EXPECT_NE(row.render, nullptr) << row.name;
        EXPECT_TRUE(keys.insert(row.key).second) << row.key;
        EXPECT_EQ(row.key.substr(0, 7), "effect_") << row.name;
        EXPECT_LE(row.ep1.min, row.ep1.def);
        EXPECT_LE(row.ep1.def, row.ep1.max);
        if (row.has_ep2()) {
            EXPECT_LE(row.ep2.min, row.ep2.def);
            EXPECT_LE(row.ep2.def, row.ep2.max);
        } else {
            EXPECT_EQ(row.ep2.def, 0);
        }
    }
    EXPECT_FALSE(is_known_effect("Spirale"));
    // An unknown name still gets a usable row, a plain 0 to 100 parameter starting at 50, so
    // callers need is_known_effect to tell the two apart.
    const auto& fb = effect_row("Spirale");
    EXPECT_EQ(fb.ep1.label, "Param");
    EXPECT_EQ(fb.ep1.min, 0);
    EXPECT_EQ(fb.ep1.max, 100);
    EXPECT_EQ(fb.ep1.def, 50);
    EXPECT_FALSE(fb.has_ep2());
}

TEST(EffectCatalogue, RowsOfTheTab) {
    const auto& fleche = effect_row("Fleche");
    EXPECT_EQ(format_param_value(fleche.ep1.def, fleche.ep1.format), "x1.0");
    EXPECT_EQ(fleche.ep1.min, 0.3);
    EXPECT_EQ(fleche.ep1.max, 3.0);
    EXPECT_EQ(format_param_value(fleche.ep2.def, fleche.ep2.format), "4 px");
    EXPECT_EQ(fleche.ep2.min, 2);
    EXPECT_EQ(fleche.ep2.max, 12);
    const auto& sparks = effect_row("Etincelles");
    EXPECT_EQ(format_param_value(sparks.ep2.def, sparks.ep2.format), "85%");
    const auto& flash = effect_row("Flash");
    EXPECT_EQ(format_param_value(flash.ep1.min, flash.ep1.format), "20%");
    EXPECT_FALSE(flash.has_ep2());
    const auto& halo = effect_row("Halo");
    EXPECT_EQ(format_param_value(halo.ep1.def, halo.ep1.format), "14 px");
}

TEST(EffectCatalogue, ValueFormatsRoundHalfToEven) {
    struct Case {
        double v;
        ValueFormat f;
        const char* text;
    };
    // Ties go to the even digit: 14.5 gives 14, 15.5 gives 16, and 0.125 is 12.5 percent, shown as
    // 12%. 2.95 is no real tie, since the nearest double lies slightly above it, hence x3.0.
    const Case cases[] = {
        {14, ValueFormat::px, "14 px"},      {14.5, ValueFormat::px, "14 px"},   {15.5, ValueFormat::px, "16 px"},
        {16, ValueFormat::count, "16"},      {2.7, ValueFormat::count, "3"},     {1.0, ValueFormat::factor, "x1.0"},
        {0.25, ValueFormat::factor, "x0.2"}, {2.95, ValueFormat::factor, "x3.0"}, {0.85, ValueFormat::percent, "85%"},
        {0.2, ValueFormat::percent, "20%"},  {0.125, ValueFormat::percent, "12%"}, {50, ValueFormat::plain, "50"},
        {12.5, ValueFormat::plain, "12.5"},  {3, ValueFormat::none, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(format_param_value(c.v, c.f), c.text) << c.v;
}

TEST(EffectCatalogue, TabValueLabels) {
    EXPECT_EQ(delay_value_label(80), "80 ms · 12.5 fps");
    EXPECT_EQ(delay_value_label(20), "20 ms · 50.0 fps");
    EXPECT_EQ(delay_value_label(400), "400 ms · 2.5 fps");
    // The delay is cut to whole milliseconds before the rate is worked out: 1000 / 33 is 30.3,
    // whereas 1000 / 33.9 would show 29.5.
    EXPECT_EQ(delay_value_label(33.9), "33 ms · 30.3 fps");
    EXPECT_EQ(thickness_value_label(4.99), "4 px");
    EXPECT_EQ(opacity_value_label(99.9), "99%");
}

TEST(EffectCatalogue, StylesAndLabelsTables) {
    ASSERT_NE(find_preset("Neon"), nullptr);
    EXPECT_EQ(find_preset("Neon")->glow, 1.8);
    EXPECT_EQ(find_preset("Doux")->lw, 0.8);
    EXPECT_EQ(find_preset("neon"), nullptr);
    for (const auto& p : PRESETS) EXPECT_NE(t(p.key), p.key) << p.name;
    // Every raw label of the effect rows has a text of its own.
    for (const auto& row : EFFECTS) {
        EXPECT_NE(t(param_label_key(row.ep1.label)), param_label_key(row.ep1.label)) << row.ep1.label;
        if (row.has_ep2()) {
            EXPECT_NE(t(param_label_key(row.ep2.label)), param_label_key(row.ep2.label)) << row.ep2.label;
        }
    }
    EXPECT_EQ(param_label_key("Vitesse expans."), "param_vitesse_expans");
    EXPECT_EQ(param_label_key("Epais. anneau"), "param_epais_anneau");
}

TEST(EffectCatalogue, DisplayNamesRoundTrip) {
    for (const auto& row : EFFECTS) {
        const std::string disp = effect_display_name(row.name);
        EXPECT_FALSE(disp.empty());
        // This also requires distinct display names: if two effects shared one, the way back could
        // return only one of them.
        EXPECT_EQ(effect_from_display_name(disp), row.name);
    }
    for (const auto& p : PRESETS) EXPECT_EQ(style_from_display_name(style_display_name(p.name)), p.name);
    EXPECT_EQ(effect_from_display_name("Spirale"), "Spirale");
    EXPECT_EQ(effect_display_name("Spirale"), "Spirale");
    EXPECT_EQ(param_label(""), "");
    EXPECT_EQ(param_label("Sans clef"), "Sans clef");
    EXPECT_NE(param_label("Nb fusees"), "");
}

}  // namespace
}  // namespace elvarin
