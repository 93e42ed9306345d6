// The frame type catalogue: table order, parameter rows and display names.
#include <gtest/gtest.h>

#include "fixed/frame_catalogue.h"
#include "i18n/lang.h"
#include "support/test_env.h"

using namespace elvarin;

TEST(FrameCatalogue, EveryDesignHasOneRowWithRangesAndADrawing) {
    for (const auto& row : FRAME_DESIGNS) {
        // Compares addresses: the lookup must return the table's own row, not a copy. Two rows
        // sharing a name would fail here too, since one lookup cannot return both addresses.
        EXPECT_EQ(frame_row(row.name), &row);
        EXPECT_NE(row.draw, nullptr) << row.name;
        for (const ParamSpec& param : {row.fp1, row.fp2}) {
            if (param.present()) {
                // A text equal to its own key counts as a missing translation.
                EXPECT_NE(t(param_label_key(param.label)), param_label_key(param.label)) << param.label;
            }
        }
        // These checks sit outside the present() test, so a parameter without a control still
        // needs an ordered range and the px format.
        EXPECT_LE(row.fp1.min, row.fp1.def);
        EXPECT_LE(row.fp1.def, row.fp1.max);
        EXPECT_LE(row.fp2.min, row.fp2.def);
        EXPECT_LE(row.fp2.def, row.fp2.max);
        EXPECT_EQ(row.fp1.format, ValueFormat::px);
        EXPECT_EQ(row.fp2.format, ValueFormat::px);
    }
    // An unknown name gives a null pointer, so the result needs a check before use when the name
    // may not be in the table.
    EXPECT_EQ(frame_row("Etoile"), nullptr);
    // Only the pin lacks a second control, and only the two badge types are marked.
    for (const auto& row : FRAME_DESIGNS) {
        EXPECT_EQ(row.has_fp2(), row.name != "Pin localisation") << row.name;
        EXPECT_EQ(row.badge, row.name == "Masque circulaire + badge" || row.name == "Carre arrondi + badge")
            << row.name;
    }
    // The pin has no second control, yet its row still carries usable numbers, 1 to 6 with 2 as
    // the default.
    const FrameRow* pin = frame_row("Pin localisation");
    EXPECT_EQ(pin->fp2.min, 1);
    EXPECT_EQ(pin->fp2.max, 6);
    EXPECT_EQ(pin->fp2.def, 2);
    const FrameRow* halo = frame_row("Halo classique");
    EXPECT_EQ(halo->fp1.label, "Epaisseur halo");
    EXPECT_EQ(halo->fp1.max, 12);
    EXPECT_EQ(halo->fp2.label, "Flou halo");
    EXPECT_EQ(FRAME_FP3.min, 0);
    EXPECT_EQ(FRAME_FP3.max, 20);
    EXPECT_EQ(FRAME_FP3.def, 4);
    EXPECT_EQ(fp3_value_label(4), "4 px");
    EXPECT_EQ(fp3_value_label(7.9), "7 px");  // the integer part, not the rounded value
}

TEST(FrameCatalogue, DisplayNamesBothWays) {
    elvarin::testing::ScopedAppData appdata;
    set_lang("en");
    const std::pair<const char*, const char*> names[] = {
        {"Masque circulaire + badge", "Circular mask + badge"}, {"Halo classique", "Classic halo"},
        {"Pin localisation", "Location pin"},                   {"Double cercle", "Double circle"},
        {"Carre arrondi", "Rounded square"},                    {"Hexagone", "Hexagon"},
        {"Carre arrondi + badge", "Rounded square + badge"},
    };
    // Each pair is checked in both directions, so two designs cannot share one English display
    // name: the way back could return only one of them.
    for (auto [canon, disp] : names) {
        EXPECT_EQ(frame_type_display_name(canon), disp);
        EXPECT_EQ(frame_type_from_display_name(disp), canon);
    }
    // A name the catalogue does not know comes back unchanged, in either direction.
    EXPECT_EQ(frame_type_display_name("Etoile"), "Etoile");
    EXPECT_EQ(frame_type_from_display_name("Something else"), "Something else");
    set_lang("fr");
    EXPECT_EQ(frame_type_display_name("Pin localisation"), "Pin localisation");
    // The way back follows the current language. In French "Location pin" is no display name, so
    // it passes through like any unknown text instead of becoming "Pin localisation".
    EXPECT_EQ(frame_type_from_display_name("Location pin"), "Location pin");
}

TEST(FrameCatalogue, ParameterRowsAndKeysAsPublished) {
    struct Row {
        const char* type;
        const char* key;
        const char* fp1_label;
        double fp1_min, fp1_max, fp1_def;
        const char* fp2_label;
        double fp2_min, fp2_max, fp2_def;
        bool badge;
    };
    // The values are written out here rather than derived from the catalogue, so any edit to a
    // name, key, range or default must be made in both places. Order counts as well, because rows
    // are compared by index. The pin's empty fp2 label goes with its absent second control.
    const Row rows[] = {
        {"Masque circulaire + badge", "frame_masque_badge", "Epaisseur anneau", 1, 8, 3, "Rayon badge", 6, 18, 11, true},
        {"Halo classique", "frame_halo_classique", "Epaisseur halo", 1, 12, 3, "Flou halo", 1, 10, 4, false},
        {"Pin localisation", "frame_pin", "Taille pin", 8, 28, 18, "", 1, 6, 2, false},
        {"Double cercle", "frame_double_cercle", "Ecart anneaux", 4, 20, 8, "Epaisseur", 1, 6, 2, false},
        {"Carre arrondi", "frame_carre_arrondi", "Rayon coins", 4, 32, 14, "Epaisseur", 1, 6, 2, false},
        {"Hexagone", "frame_hexagone", "Taille pad", 4, 20, 10, "Epaisseur", 1, 6, 2, false},
        {"Carre arrondi + badge", "frame_carre_arrondi_badge", "Rayon coins", 4, 32, 14, "Rayon badge", 6, 18, 11, true},
    };
    // Stops the test on a mismatch, because the loop below indexes FRAME_DESIGNS by the length of
    // this table and would read past the end of a shorter catalogue.
    ASSERT_EQ(std::size(rows), FRAME_DESIGNS.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& want = rows[i];
        const FrameRow& got = FRAME_DESIGNS[i];
        SCOPED_TRACE(want.type);
        EXPECT_EQ(got.name, want.type);
        EXPECT_EQ(got.key, want.key);
        EXPECT_EQ(got.fp1.label, want.fp1_label);
        EXPECT_EQ(got.fp1.min, want.fp1_min);
        EXPECT_EQ(got.fp1.max, want.fp1_max);
        EXPECT_EQ(got.fp1.def, want.fp1_def);
        EXPECT_EQ(got.fp2.label, want.fp2_label);
        EXPECT_EQ(got.fp2.min, want.fp2_min);
        EXPECT_EQ(got.fp2.max, want.fp2_max);
        EXPECT_EQ(got.fp2.def, want.fp2_def);
        EXPECT_EQ(got.badge, want.badge);
    }
}
