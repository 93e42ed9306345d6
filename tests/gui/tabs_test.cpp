// Each control of both tabs changes what it should in the parameter sets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "gui/animated/animations_tab.h"
#include "animated/effect_catalogue.h"
#include "gui/widgets/widget_style.h"
#include "gui/fixed/fixed_tab.h"
#include "fixed/frame_catalogue.h"
#include "gui/gui_support.h"
#include "i18n/lang.h"
#include "i18n/messages.h"

namespace elvarin {
namespace {

using elvarin::testing::Harness;
using elvarin::testing::q;

// The tests call a tab's handlers or work its widgets, then read the outcome from the window's
// state, from label texts and slider ranges, and from the "colour" property of the colour buttons,
// which colour_of returns. References to the state are taken at the start and stay live, so each
// expectation sees the value left by the last action. Every test builds its own Harness and starts
// from the default settings, but steps inside a test build on each other. A colour choice must be
// queued in h.choosers before the pick that uses it.
QString colour_of(QPushButton* b) { return b->property("colour").toString(); }

TEST(AnimationsTab, StartsOnHaloIntense) {
    Harness h;
    AnimationsTab& tab = *h.win->animations_tab();
    EXPECT_EQ(tab.effect_combo()->count(), 10);
    EXPECT_EQ(tab.effect_combo()->currentText(), q(effect_display_name("Halo")));
    EXPECT_EQ(tab.style_combo()->count(), 3);
    EXPECT_EQ(tab.style_combo()->currentText(), q(style_display_name("Intense")));
    EXPECT_EQ(tab.ep1_label()->text(), q(param_label("Epaisseur")));
    EXPECT_EQ(tab.ep1_value()->text(), "14 px");
    EXPECT_EQ(tab.ep1_slider()->lo(), 2);
    EXPECT_EQ(tab.ep1_slider()->hi(), 50);
    // isHidden reads the row's own hidden flag, so it tells a row the tab has put away from one
    // that merely sits on a page not being shown.
    EXPECT_TRUE(tab.ep2_row()->isHidden());
    // The rate is 1000 divided by the delay: 1000 / 80 = 12.5.
    EXPECT_EQ(tab.speed_value()->text(), QString::fromUtf8("80 ms · 12.5 fps"));
    EXPECT_EQ(tab.thickness_value()->text(), "4 px");
    EXPECT_EQ(tab.opacity_value()->text(), "100%");
    EXPECT_TRUE(tab.castrelle_box()->isChecked());
    EXPECT_FALSE(tab.keep_frames_box()->isChecked());
    EXPECT_EQ(tab.castrelle_box()->text(), q(t("checkbox_castrelle_size")));
    // Swatches stand in the order of QUICK_COLOURS, which the colour card test relies on when it
    // clicks index 3 and expects colour 3.
    for (std::size_t i = 0; i < QUICK_COLOURS.size(); ++i) EXPECT_EQ(colour_of(tab.swatches()[i]), QUICK_COLOURS[i]);
}

TEST(AnimationsTab, EffectChoiceResetsBothParameters) {
    Harness h;
    AnimationsTab& tab = *h.win->animations_tab();
    AnimParams& p = h.win->state().anim.params;

    // Fleche has two parameters, so this one choice must replace the label, range, value and
    // number format of the first row and also bring out the second.
    tab.on_effect_display_change(q(effect_display_name("Fleche")));
    EXPECT_EQ(p.effect, "Fleche");
    EXPECT_EQ(tab.ep1_label()->text(), "Speed");
    EXPECT_EQ(p.ep1, 1.0);
    EXPECT_EQ(tab.ep1_value()->text(), "x1.0");
    // 0.3 has no exact binary form, so these bounds are compared with a few units of rounding
    // allowed; the whole-number bounds of the second slider are compared exactly.
    EXPECT_DOUBLE_EQ(tab.ep1_slider()->lo(), 0.3);
    EXPECT_DOUBLE_EQ(tab.ep1_slider()->hi(), 3.0);
    EXPECT_FALSE(tab.ep2_row()->isHidden());
    EXPECT_EQ(tab.ep2_label()->text(), "Thickness");
    EXPECT_EQ(p.ep2, 4.0);
    EXPECT_EQ(tab.ep2_value()->text(), "4 px");
    EXPECT_EQ(tab.ep2_slider()->lo(), 2);
    EXPECT_EQ(tab.ep2_slider()->hi(), 12);
    // Choosing an effect leaves a refresh request in the state, which is what gets the preview
    // redrawn with the new values.
    EXPECT_TRUE(h.win->state().refresh_pending);

    // A moved slider rewrites its label; choosing the same effect again resets it.
    tab.ep2_slider()->move_to(10);
    EXPECT_EQ(tab.ep2_value()->text(), "10 px");
    // The handler must not skip a name that is already current: ep2 goes from 10 back to the
    // default 4.
    tab.on_effect_display_change(q(effect_display_name("Fleche")));
    EXPECT_EQ(p.ep2, 4.0);

    tab.on_effect_display_change(q(effect_display_name("Flash")));
    EXPECT_EQ(p.effect, "Flash");
    EXPECT_TRUE(tab.ep2_row()->isHidden());
    // With a single-parameter effect the unused value is cleared to 0 and does not keep the 4 left
    // by Fleche.
    EXPECT_EQ(p.ep2, 0.0);
    EXPECT_EQ(tab.ep1_label()->text(), "Max opacity");
    EXPECT_EQ(tab.ep1_value()->text(), "80%");
    // This parameter is a fraction shown as a percentage: 0.2 reads "20%".
    tab.ep1_slider()->move_to(0.2);
    EXPECT_EQ(tab.ep1_value()->text(), "20%");

    tab.on_effect_display_change(q(effect_display_name("Etincelles")));
    EXPECT_EQ(tab.ep2_value()->text(), "85%");

    // A text outside the list is taken as the canonical name and gets the fallback row.
    tab.on_effect_display_change("Mystery");
    EXPECT_EQ(p.effect, "Mystery");
    // An unknown effect has no parameter row of its own, so it gets a first value of 50 and no
    // second row; the handler neither rejects the name nor keeps the values of Etincelles.
    EXPECT_EQ(p.ep1, 50.0);
    EXPECT_TRUE(tab.ep2_row()->isHidden());
}

TEST(AnimationsTab, SlidersAndBoxesSetTheirFields) {
    Harness h;
    AnimationsTab& tab = *h.win->animations_tab();
    AnimTabState& a = h.win->state().anim;

    // The handler takes the text shown in the list and stores the canonical name, which is why the
    // expectation below is the bare "Neon".
    tab.on_preset_display_change(q(style_display_name("Neon")));
    EXPECT_EQ(a.params.preset, "Neon");
    tab.margin_slider()->move_to(60);
    EXPECT_EQ(a.params.margin, 60.0);
    tab.thickness_slider()->move_to(20);
    EXPECT_EQ(a.params.thickness, 20.0);
    EXPECT_EQ(tab.thickness_value()->text(), "20 px");
    tab.opacity_slider()->move_to(10);
    EXPECT_EQ(a.params.opacity, 10.0);
    EXPECT_EQ(tab.opacity_value()->text(), "10%");
    // Labels cut the fraction off and do not round: 4.99 reads "4 px", and 99.9 below reads "99%".
    tab.set_thickness(4.99);
    EXPECT_EQ(tab.thickness_value()->text(), "4 px");
    tab.set_opacity(99.9);
    EXPECT_EQ(tab.opacity_value()->text(), "99%");
    tab.speed_slider()->move_to(400);
    EXPECT_EQ(a.params.delay, 400.0);
    // 1000 / 400 = 2.5, and at 20 ms 1000 / 20 = 50.0: one decimal is kept even for a whole rate.
    EXPECT_EQ(tab.speed_value()->text(), QString::fromUtf8("400 ms · 2.5 fps"));
    tab.speed_slider()->move_to(20);
    EXPECT_EQ(tab.speed_value()->text(), QString::fromUtf8("20 ms · 50.0 fps"));

    tab.effect_on_box()->setChecked(false);
    EXPECT_FALSE(a.params.effect_on);
    tab.tint_box()->setChecked(true);
    EXPECT_TRUE(a.params.tint_icon);
    // These four boxes write to AnimTabState itself, not to its params, so comparing or copying
    // params alone leaves them out.
    tab.keep_frames_box()->setChecked(true);
    tab.castrelle_box()->setChecked(false);
    tab.directions_box()->setChecked(true);
    tab.variants_box()->setChecked(true);
    EXPECT_TRUE(a.keep_frames);
    EXPECT_FALSE(a.castrelle_size);
    EXPECT_TRUE(a.directions);
    EXPECT_TRUE(a.variants);
    // apng_options() has to carry the current boxes. Both values are the reverse of the starting
    // ones, where castrelle_size is on and keep_frames off, so options left at the tab's defaults
    // would fail.
    EXPECT_FALSE(a.apng_options().castrelle_size);
    EXPECT_TRUE(a.apng_options().keep_frames);
}

TEST(AnimationsTab, ColourSyncQuickColoursAndChooser) {
    Harness h;
    AnimationsTab& tab = *h.win->animations_tab();
    AnimTabState& a = h.win->state().anim;

    // With the sync off, a quick colour reaches the effect only and the icon stays white.
    tab.apply_quick_colour("#ff6600");
    EXPECT_EQ(a.params.fx_hex, "#ff6600");
    EXPECT_EQ(a.params.icon_hex, "#ffffff");
    EXPECT_EQ(colour_of(tab.fx_colour_button()), "#ff6600");

    // Turning the sync on copies the icon colour to the effect, never the other way: #ff6600 is
    // replaced by the icon's #ffffff.
    tab.toggle_colour_sync();
    EXPECT_TRUE(a.colour_sync);
    EXPECT_EQ(a.params.fx_hex, "#ffffff");
    EXPECT_EQ(tab.sync_label()->text(), q(t("sync_lbl_effect_eq_icon")));

    // Under sync, a quick colour on this tab writes both colours and leaves the sync on.
    tab.apply_quick_colour("#8844ff");
    EXPECT_EQ(a.params.fx_hex, "#8844ff");
    EXPECT_EQ(a.params.icon_hex, "#8844ff");
    EXPECT_TRUE(a.colour_sync);

    h.choosers->colours.push_back(QColor("#123456"));
    tab.pick_colour(ColourTarget::icon);
    EXPECT_EQ(h.choosers->last_title, q(t("colorpicker_icon_title")));
    // The chooser opens on the icon's current colour, here the #8844ff set by the quick colour
    // above.
    EXPECT_EQ(h.choosers->last_initial, QColor("#8844ff"));
    EXPECT_EQ(a.params.icon_hex, "#123456");
    EXPECT_EQ(a.params.fx_hex, "#123456");

    h.choosers->colours.push_back(QColor("#abcdef"));
    // Picking the effect's own colour ends the sync, since the two colours now differ: the icon
    // keeps #123456 and the sync label empties.
    tab.pick_colour(ColourTarget::second);
    EXPECT_EQ(h.choosers->last_title, q(t("colorpicker_effect_title")));
    EXPECT_FALSE(a.colour_sync);
    EXPECT_TRUE(tab.sync_label()->text().isEmpty());
    EXPECT_EQ(a.params.fx_hex, "#abcdef");
    EXPECT_EQ(a.params.icon_hex, "#123456");

    // A cancelled chooser changes nothing and asks for no refresh.
    h.win->state().refresh_pending = false;
    // An empty optional stands for a cancelled chooser. The flag is cleared just before, so that a
    // request left by the earlier picks cannot be taken for one made here.
    h.choosers->colours.push_back(std::nullopt);
    tab.pick_colour(ColourTarget::second);
    EXPECT_EQ(a.params.fx_hex, "#abcdef");
    EXPECT_FALSE(h.win->state().refresh_pending);
}

TEST(AnimationsTab, FrenchListsShowAccentsButStoreCanonicalNames) {
    // The language is set before the Harness is built, so the lists are filled with French names
    // from the start.
    set_lang("fr");
    {
        Harness h;
        AnimationsTab& tab = *h.win->animations_tab();
        EXPECT_EQ(tab.effect_combo()->itemText(1), QString::fromUtf8("Étoiles"));
        EXPECT_EQ(tab.effect_combo()->itemText(7), QString::fromUtf8("Flèche"));
        // The accented text is passed on just as the list shows it; the state must still get the
        // plain "Fleche", the name used whatever the language.
        tab.on_effect_display_change(tab.effect_combo()->itemText(7));
        EXPECT_EQ(h.win->state().anim.params.effect, "Fleche");
        tab.on_effect_display_change(tab.effect_combo()->itemText(1));
        EXPECT_EQ(h.win->state().anim.params.effect, "Etoiles");
    }
    // The language is shared by the whole process and other tests expect English texts such as
    // "Speed". The checks above are EXPECT, not ASSERT, so a failed one does not return before
    // this line.
    set_lang("en");
}

TEST(FixedTab, StartsOnTheHaloClassiqueRow) {
    Harness h;
    FixedTab& tab = *h.win->fixed_tab();
    const FixedParams& p = h.win->state().fixed.params;
    EXPECT_EQ(tab.frame_type_combo()->count(), 7);
    EXPECT_EQ(tab.frame_type_combo()->currentText(), q(frame_type_display_name("Halo classique")));
    EXPECT_EQ(tab.fp1_label()->text(), q(param_label("Epaisseur halo")));
    // The opening type brings its own ranges and defaults: 3 within 1 to 12 for fp1, and 4 with an
    // upper end of 10 for fp2.
    EXPECT_EQ(tab.fp1_slider()->lo(), 1);
    EXPECT_EQ(tab.fp1_slider()->hi(), 12);
    EXPECT_EQ(p.fp1, 3.0);
    EXPECT_EQ(tab.fp1_value()->text(), "3 px");
    EXPECT_EQ(tab.fp2_label()->text(), q(param_label("Flou halo")));
    EXPECT_EQ(tab.fp2_slider()->hi(), 10);
    EXPECT_EQ(p.fp2, 4.0);
    EXPECT_EQ(tab.fp2_value()->text(), "4 px");
    EXPECT_EQ(tab.fp3_value()->text(), "4 px");
    EXPECT_FALSE(tab.fp2_row()->isHidden());
}

TEST(FixedTab, TypeChoiceAndFrameSwitchShowTheRightRows) {
    Harness h;
    FixedTab& tab = *h.win->fixed_tab();
    FixedParams& p = h.win->state().fixed.params;

    tab.on_frame_type_display_change(q(frame_type_display_name("Pin localisation")));
    EXPECT_EQ(p.frame_type, "Pin localisation");
    EXPECT_TRUE(tab.fp2_row()->isHidden());
    EXPECT_EQ(p.fp1, 18.0);
    // A hidden fp2 still gets a value from the type, here 2, and only its label is emptied. The
    // animations tab differs: there a hidden second parameter becomes 0.
    EXPECT_EQ(p.fp2, 2.0);
    EXPECT_TRUE(tab.fp2_value()->text().isEmpty());

    // Double cercle also sets up the frame switch below: it uses fp2, whereas Pin localisation
    // keeps that row hidden even with the frame on.
    tab.on_frame_type_display_change(q(frame_type_display_name("Double cercle")));
    EXPECT_FALSE(tab.fp2_row()->isHidden());
    EXPECT_EQ(p.fp1, 8.0);
    EXPECT_EQ(tab.fp2_label()->text(), q(param_label("Epaisseur")));

    tab.fp1_slider()->move_to(12);
    EXPECT_EQ(tab.fp1_value()->text(), "12 px");
    tab.fp3_slider()->move_to(9.7);
    EXPECT_EQ(tab.fp3_value()->text(), "9 px");
    // Read back from the state and not written as 9.7, so the later check does not depend on how
    // the slider stores the value. The label's "9 px" is only a cut-off display.
    const double fp3 = p.fp3;

    tab.frame_on_box()->setChecked(false);
    EXPECT_FALSE(p.frame_on);
    for (QWidget* r : {tab.type_row(), tab.fp1_row(), tab.fp2_row(), tab.fp3_row()}) EXPECT_TRUE(r->isHidden());
    // Turning the frame on again applies the type afresh, so the 12 set by hand for fp1 is lost.
    tab.frame_on_box()->setChecked(true);
    EXPECT_TRUE(p.frame_on);
    for (QWidget* r : {tab.type_row(), tab.fp1_row(), tab.fp2_row(), tab.fp3_row()}) EXPECT_FALSE(r->isHidden());
    EXPECT_EQ(p.fp1, 8.0);  // back to the type's default
    EXPECT_EQ(p.fp3, fp3);  // the gap stays

    tab.tint_box()->setChecked(true);
    EXPECT_TRUE(p.tint);
    tab.variants_box()->setChecked(true);
    tab.directions_box()->setChecked(true);
    // On this tab variants and rotate are part of the params, unlike the variants and directions
    // flags of the animations tab.
    EXPECT_TRUE(p.variants);
    EXPECT_TRUE(p.rotate);
    // The fixed tab has a refresh flag of its own, separate from the refresh_pending that the
    // animations tab sets.
    EXPECT_TRUE(h.win->state().fixed_refresh_pending);
}

TEST(FixedTab, ColourSyncQuickColoursAndChooser) {
    Harness h;
    FixedTab& tab = *h.win->fixed_tab();
    FixedTabState& f = h.win->state().fixed;

    tab.toggle_colour_sync();
    EXPECT_TRUE(f.colour_sync);
    EXPECT_EQ(f.params.color_hex, "#ffffff");
    EXPECT_EQ(tab.sync_label()->text(), q(t("sync_lbl_frame_eq_icon")));

    // A swatch changes only the frame colour, and the sync stays on.
    tab.apply_quick_colour("#00ff88");
    // The same call under sync on the animations tab would also have changed the icon.
    EXPECT_EQ(f.params.color_hex, "#00ff88");
    EXPECT_EQ(f.params.icon_hex, "#ffffff");
    EXPECT_TRUE(f.colour_sync);

    h.choosers->colours.push_back(QColor("#102030"));
    // Picking the icon under sync carries the frame along, so the #00ff88 from the swatch is
    // overwritten and the two colours match again.
    tab.pick_colour(ColourTarget::icon);
    EXPECT_EQ(f.params.icon_hex, "#102030");
    EXPECT_EQ(f.params.color_hex, "#102030");

    h.choosers->colours.push_back(QColor("#ff3366"));
    // As on the animations tab, choosing the second colour by itself releases the sync; the
    // button's stored colour must follow the state.
    tab.pick_colour(ColourTarget::second);
    EXPECT_EQ(h.choosers->last_title, q(t("colorpicker_frame_title")));
    EXPECT_FALSE(f.colour_sync);
    EXPECT_EQ(f.params.color_hex, "#ff3366");
    EXPECT_EQ(colour_of(tab.frame_colour_button()), "#ff3366");

    h.choosers->colours.push_back(std::nullopt);
    tab.pick_colour(ColourTarget::icon);
    EXPECT_EQ(f.params.icon_hex, "#102030");
}

// Both tabs build their Colors card from one builder; each of its controls,
// clicked as a user would, must reach that tab's own action and state.
TEST(ColourCard, EveryControlOfBothTabsReachesItsAction) {
    Harness h;
    AnimationsTab& at = *h.win->animations_tab();
    FixedTab& ft = *h.win->fixed_tab();
    AnimTabState& a = h.win->state().anim;
    FixedTabState& f = h.win->state().fixed;
    // The reference members are bound to the live state, so c.second_hex or c.sync_on read after a
    // click gives the new value; plain copies would stay as they were when the table was built.
    // The Harness has to outlive the table for the same reason.
    struct Case {
        const char* name;
        QCheckBox* tint;
        QPushButton* icon;
        QPushButton* second;
        QPushButton* sync;
        const std::array<QPushButton*, 8>& swatches;
        bool& tint_on;
        std::string& icon_hex;
        std::string& second_hex;
        bool& sync_on;
        const char* second_title;
    };
    // "Second" is the effect colour on one tab and the frame colour on the other. Each row pairs a
    // tab's buttons with that tab's own fields, so a control wired to the other tab's state fails
    // here.
    const Case cases[] = {
        {"anim", at.tint_box(), at.icon_colour_button(), at.fx_colour_button(), at.sync_btn(), at.swatches(),
         a.params.tint_icon, a.params.icon_hex, a.params.fx_hex, a.colour_sync, "colorpicker_effect_title"},
        {"fixed", ft.tint_box(), ft.icon_colour_button(), ft.frame_colour_button(), ft.sync_btn(), ft.swatches(),
         f.params.tint, f.params.icon_hex, f.params.color_hex, f.colour_sync, "colorpicker_frame_title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tint->text(), q(t("checkbox_colorize_icon")));
        // click() toggles the box and goes through its signals, whereas calling a handler directly
        // would not prove that the control is connected. The box starts clear, so one click turns
        // it on.
        c.tint->click();
        EXPECT_TRUE(c.tint_on);

        c.swatches[3]->click();
        EXPECT_EQ(c.second_hex, QUICK_COLOURS[3]);
        EXPECT_EQ(colour_of(c.second), QUICK_COLOURS[3]);

        c.sync->click();
        EXPECT_TRUE(c.sync_on);
        // Turning the sync on replaces the swatch colour just chosen with the icon's.
        EXPECT_EQ(c.second_hex, c.icon_hex);
        // The sync is released again so that each pick below reaches one colour only.
        c.sync->click();
        EXPECT_FALSE(c.sync_on);

        h.choosers->colours.push_back(QColor("#123456"));
        c.icon->click();
        EXPECT_EQ(h.choosers->last_title, q(t("colorpicker_icon_title")));
        EXPECT_EQ(c.icon_hex, "#123456");
        EXPECT_EQ(colour_of(c.icon), "#123456");

        h.choosers->colours.push_back(QColor("#654321"));
        c.second->click();
        EXPECT_EQ(h.choosers->last_title, q(t(c.second_title)));
        EXPECT_EQ(c.second_hex, "#654321");
        // The second pick must leave the icon at the colour chosen just before.
        EXPECT_EQ(c.icon_hex, "#123456");
    }
}

TEST(FixedTab, FramelessRenderIsTheLargerCentredPicture) {
    Harness h;
    FixedTab& tab = *h.win->fixed_tab();
    // render_icon follows the tab's current settings, so the frame has to be switched off before
    // the calls below.
    tab.frame_on_box()->setChecked(false);
    // A fully opaque picture lets alpha alone tell the picture (255) from the empty margin (0).
    const Image pic(10, 10, {255, 0, 0, 255});
    const Image small = tab.render_icon(pic);
    // Without a size argument the result is 128 wide; this is asserted first because the pixel
    // positions below only make sense at that width.
    ASSERT_EQ(small.width(), 128);
    // Pixels 17 to 109 are the picture, 93 across. That leaves 35 of 128 for the margins, split as
    // 17 before and 18 after.
    EXPECT_EQ(small.pixel(17, 17).a, 255);
    EXPECT_EQ(small.pixel(16, 16).a, 0);
    EXPECT_EQ(small.pixel(109, 109).a, 255);
    EXPECT_EQ(small.pixel(110, 110).a, 0);
    const Image big = tab.render_icon(pic, {}, {}, 512);
    ASSERT_EQ(big.width(), 512);
    // The margin is worked out afresh at this size and not scaled up: 4 × 93 = 372, and (512 -
    // 372) / 2 = 70, whereas 4 × 17 would give 68.
    EXPECT_EQ(big.pixel(70, 70).a, 255);
    EXPECT_EQ(big.pixel(69, 69).a, 0);
}

}  // namespace
}  // namespace elvarin
