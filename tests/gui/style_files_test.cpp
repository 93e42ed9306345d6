// "Enregistrer le style…" / "Charger un style…" in both tabs: a saved style
// loaded back gives the tab its settings and the controls show them, the
// command line reads the same file to the same bytes, and a refused style
// says why and changes nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <filesystem>

#include "animated/effect_catalogue.h"
#include "app/app_state.h"
#include "fixed/frame_catalogue.h"
#include "gui/animated/animations_tab.h"
#include "gui/fixed/fixed_tab.h"
#include "gui/gui_support.h"
#include "gui/widgets/value_slider.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using elvarin::testing::Harness;
using elvarin::testing::q;
using elvarin::testing::write_picture;

// Each test queues file choices in h.choosers before the save or load that needs them, then
// compares the tab's parameters and widgets with a copy taken when the style was saved. Between
// save and load the settings are changed, so equality has to come from the file. The animation
// test also exports from the window and runs the command line on the same picture and style.
// close_other_windows closes the visible top-level windows other than the main one, and is called
// after that export.
void close_other_windows(QWidget* main) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main && w->isVisible()) w->close();
}

TEST(StyleButtons, AnAnimationStyleSavedAndLoadedGivesTheTabItsSettingsAndTheCliTheSameBytes) {
    testing::TempDir pics, out;
    Harness h;
    const fs::path picture = write_picture(pics.path(), "logo.png", 24, 24);
    h.load(picture);
    AnimationsTab& tab = *h.win->animations_tab();
    EXPECT_EQ(tab.style_save_button()->text(), "Save style…");
    EXPECT_EQ(tab.style_load_button()->text(), "Load a style…");

    tab.on_effect_display_change(q(effect_display_name("Pulse Sonar")));
    tab.ep2_slider()->move_to(2.5);
    tab.margin_slider()->move_to(20);
    tab.on_preset_display_change(q(style_display_name("Neon")));
    tab.tint_box()->setChecked(true);
    tab.variants_box()->setChecked(true);
    h.settle();
    // A copy, where `loaded` further down is a reference: the edits and the load write to this
    // same state, and a reference here would end up compared with itself.
    const AnimTabState saved = h.win->state().anim;
    ASSERT_EQ(saved.params.effect, "Pulse Sonar");
    ASSERT_EQ(saved.params.ep2, 2.5);

    // The name is queued without a suffix, and the file is expected as mine.elvarin-style.toml.
    // The fixed test queues a name that already has the suffix and finds it under that same name,
    // not doubled.
    h.choosers->saves.push_back(q((out / "mine").string()));
    tab.style_save_button()->click();
    EXPECT_EQ(h.choosers->last_suffix, "elvarin-style.toml");
    const fs::path style = out / "mine.elvarin-style.toml";
    ASSERT_TRUE(fs::exists(style)) << tab.status().toStdString();
    EXPECT_EQ(tab.status(), "✓ Style saved: mine.elvarin-style.toml");

    // Everything changed, then the style loaded back.
    tab.on_effect_display_change(q(effect_display_name("Halo")));
    // These values are the opposite of the saved ones: margin 20 becomes 0 and both boxes go from
    // ticked to clear, so a load that skipped one of them would show.
    tab.margin_slider()->move_to(0);
    tab.tint_box()->setChecked(false);
    tab.variants_box()->setChecked(false);
    h.choosers->files.push_back({q(style.string())});
    tab.style_load_button()->click();
    h.settle();
    const AnimTabState& loaded = h.win->state().anim;
    EXPECT_EQ(loaded.params, saved.params);
    // variants sits beside params in AnimTabState, so the comparison of params does not cover it.
    EXPECT_EQ(loaded.variants, true);
    EXPECT_EQ(tab.effect_combo()->currentText(), q(effect_display_name("Pulse Sonar")));
    // Halo had hidden this row. isVisibleTo asks whether the row would show if the tab did, so the
    // answer does not depend on the tab being on screen.
    EXPECT_TRUE(tab.ep2_row()->isVisibleTo(&tab));
    EXPECT_EQ(tab.ep2_slider()->value_real(), 2.5);
    EXPECT_EQ(tab.margin_slider()->value_real(), 20);
    EXPECT_TRUE(tab.tint_box()->isChecked());
    EXPECT_EQ(tab.status(), "✓ Style loaded: mine.elvarin-style.toml");

    // The command line reads the file the window wrote, to the bytes the window exports.
    h.choosers->folders.push_back(q((out / "gui").string()));
    // Only the window's folder is made here; creating `cli` is left to the command.
    fs::create_directories(out / "gui");
    tab.create_apng();
    close_other_windows(h.win.get());
    // The paths stand in single quotes so that the shell keeps one with spaces in one piece.
    // Output is discarded, which leaves the exit status as the only sign of failure.
    const std::string cmd = std::string(ELVARIN_CLI_PATH) + " animate '" + picture.string() + "' --out '" +
                            (out / "cli").string() + "' --variants --style '" + style.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const auto gui_files = testing::files_in(out / "gui");
    // The count comes first because two empty folders would compare equal and the byte comparison
    // would then loop over nothing.
    ASSERT_EQ(gui_files.size(), 6u);
    EXPECT_EQ(testing::files_in(out / "cli"), gui_files);
    for (const auto& f : gui_files)
        EXPECT_EQ(testing::read_file(out / "cli" / f), testing::read_file(out / "gui" / f)) << f;
}

TEST(StyleButtons, AFixedStyleRoundTripsAndARefusedOneSaysWhyAndChangesNothing) {
    testing::TempDir pics, out;
    Harness h;
    h.load(write_picture(pics.path(), "logo.png", 24, 24));
    FixedTab& tab = *h.win->fixed_tab();
    FixedTabState& st = h.win->state().fixed;
    // The field is written directly, so the handler has to be called by hand for the tab to take
    // up the new type.
    st.params.frame_type = "Hexagone";
    tab.on_frame_type_change();
    tab.directions_box()->setChecked(true);
    h.settle();
    const FixedParams saved = st.params;

    h.choosers->saves.push_back(q((out / "hex.elvarin-style.toml").string()));
    tab.save_style();
    st.params.frame_type = "Pin localisation";
    tab.on_frame_type_change();
    tab.directions_box()->setChecked(false);
    h.choosers->files.push_back({q((out / "hex.elvarin-style.toml").string())});
    tab.load_style();
    EXPECT_EQ(st.params, saved);
    EXPECT_TRUE(tab.directions_box()->isChecked());

    // An animation style, and a style with a value out of range: refused with the file, line and key.
    testing::write_file(out / "anim.elvarin-style.toml", "mode = \"anim\"\n");
    testing::write_file(out / "wide.elvarin-style.toml", "frame = \"Hexagone\"\nfp3 = 99\n");
    const struct {
        const char* file;
        const char* said;
    } refused[] = {{"anim.elvarin-style.toml", "anim.elvarin-style.toml:1: mode: this style is for mode anim, not fixed"},
                   {"wide.elvarin-style.toml", "wide.elvarin-style.toml:2: fp3: must be between 0 and 20, not 99"}};
    for (const auto& r : refused) {
        h.choosers->files.push_back({q((out / r.file).string())});
        tab.load_style();
        EXPECT_NE(tab.status().toStdString().find(r.said), std::string::npos) << tab.status().toStdString();
        // The sign, two spaces, "Style" and "refused" make 1 + 2 + 5 + 7 = 15 characters. The
        // detailed reason is searched for separately because it stands further on in the same
        // status.
        EXPECT_EQ(tab.status().left(15), "⚠ Style refused");
        // Checked after each refusal, so a partly applied style is caught at the file that caused
        // it.
        EXPECT_EQ(st.params, saved);
    }
}

}  // namespace
}  // namespace elvarin
