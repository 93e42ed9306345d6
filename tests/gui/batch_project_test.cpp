// The batch window's style and project files: its list and settings saved as
// a project that elvarin-cli build makes, and opened again into a window;
// its settings saved as a style and loaded back onto rebuilt controls.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <filesystem>

#include "animated/effect_catalogue.h"
#include "gui/batch/batch_window.h"
#include "gui/gui_support.h"
#include "gui/widgets/value_slider.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using elvarin::testing::Harness;
using elvarin::testing::q;
using elvarin::testing::write_picture;
using elvarin::testing::wait_for_batch_workers;

// Cancels the window, lets the events already queued run and then waits for the batch workers.
// Each test calls it before its temporary folder and Harness are destroyed; the order matters, as
// the wait comes after the cancel has been handed out.
void close_window(QPointer<BatchWindow>& w) {
    w->cancel();
    QCoreApplication::processEvents();
    wait_for_batch_workers();
}

TEST(BatchProjectFiles, AListSavedAsAProjectBuildsAndOpensAgainWithItsSettings) {
    testing::TempDir set;
    fs::create_directories(set / "icons");
    const auto a = write_picture(set / "icons", "arrow.png", 16, 16);
    const auto b = write_picture(set / "icons", "ball.png", 20, 20);
    Harness h;
    // Tab 0 makes the batch an animated one, which is why anim() and the effect sliders hold its
    // settings below.
    h.win->tabs()->setCurrentIndex(0);
    QPointer<BatchWindow> w = open_batch_with_paths(*h.win, {a.string(), b.string()});
    w->on_effect_changed(q(effect_display_name("Etoiles")));
    w->ep1_slider()->move_to(9);
    EXPECT_EQ(w->project_save_button()->text(), "Save as project…");

    // Without an output folder inside the project's folder there is no project.
    h.choosers->saves.push_back(q((set / "icons.toml").string()));
    // The chooser's answer has to be queued before the click, because click() runs the whole save
    // before it returns. No output folder has been chosen yet, so the save is refused and leaves
    // no file behind.
    w->project_save_button()->click();
    EXPECT_TRUE(w->file_status()->text().startsWith("⚠ Project refused:")) << w->file_status()->text().toStdString();
    EXPECT_FALSE(fs::exists(set / "icons.toml"));

    w->prefix_edit()->setText("app_");
    fs::create_directories(set / "out");
    // The folder "out" lies beside icons.toml, which is what the refused save lacked. A second
    // answer for the save chooser is queued too, as each save asks again.
    h.choosers->folders.push_back(q((set / "out").string()));
    w->browse_output();
    h.choosers->saves.push_back(q((set / "icons.toml").string()));
    w->project_save_button()->click();
    ASSERT_TRUE(fs::exists(set / "icons.toml")) << w->file_status()->text().toStdString();
    EXPECT_EQ(w->file_status()->text(), "✓ Project saved: icons.toml");
    // Copied out now, since the window is about to be closed and a second one must be compared
    // with these values.
    const BatchAnimParams saved = w->anim();
    close_window(w);

    const std::string build = std::string(ELVARIN_CLI_PATH) + " build '" + (set / "icons.toml").string() +
                              "' --quiet >/dev/null";
    // The command must exit with 0. Its outputs show how a name is put together: prefix "app_",
    // stem "arrow", suffix "_Elvarin_Etoiles" and ".apng".
    ASSERT_EQ(std::system(build.c_str()), 0) << testing::read_file(set / "icons.toml");
    EXPECT_TRUE(fs::exists(set / "out" / "app_arrow_Elvarin_Etoiles.apng"));
    EXPECT_TRUE(fs::exists(set / "out" / "app_ball_Elvarin_Etoiles.apng"));

    // Opened with an empty list, so the two files found afterwards can only come from the project.
    QPointer<BatchWindow> again = open_batch_with_paths(*h.win, {});
    h.choosers->files.push_back({q((set / "icons.toml").string())});
    again->project_open_button()->click();
    EXPECT_EQ(again->file_status()->text(), "✓ Project opened: icons.toml");
    EXPECT_EQ(again->files(), (std::vector<std::string>{a.string(), b.string()}));
    EXPECT_EQ(again->output_folder(), (set / "out").string());
    EXPECT_EQ(again->anim(), saved);
    EXPECT_EQ(again->effect_combo()->currentText(), q(effect_display_name("Etoiles")));
    EXPECT_EQ(again->ep1_slider()->value_real(), 9);
    EXPECT_EQ(again->list()->count(), 2);
    EXPECT_EQ(again->prefix_edit()->text(), "app_");
    // The test never typed this suffix; it follows from the chosen effect.
    EXPECT_EQ(again->suffix_edit()->text(), "_Elvarin_Etoiles");
    close_window(again);
}

TEST(BatchProjectFiles, AStyleSavedAndLoadedGivesTheWindowItsSettingsAndAnotherModesIsRefused) {
    testing::TempDir dir;
    const auto a = write_picture(dir.path(), "arrow.png", 16, 16);
    Harness h;
    h.win->tabs()->setCurrentIndex(0);
    QPointer<BatchWindow> w = open_batch_with_paths(*h.win, {a.string()});
    w->on_effect_changed(q(effect_display_name("Fireworks")));
    w->ep2_slider()->move_to(16);
    const BatchAnimParams saved = w->anim();
    h.choosers->saves.push_back(q((dir / "fw").string()));
    w->style_save_button()->click();
    // The chooser answered "fw" alone, so the window adds ".elvarin-style.toml" to the name.
    ASSERT_TRUE(fs::exists(dir / "fw.elvarin-style.toml")) << w->file_status()->text().toStdString();

    // Moves the window away from the saved settings first. Without this change the checks after
    // loading would pass even if loading did nothing.
    w->on_effect_changed(q(effect_display_name("Halo")));
    h.choosers->files.push_back({q((dir / "fw.elvarin-style.toml").string())});
    w->style_load_button()->click();
    EXPECT_EQ(w->anim(), saved);
    EXPECT_EQ(w->effect_combo()->currentText(), q(effect_display_name("Fireworks")));
    EXPECT_EQ(w->ep2_slider()->value_real(), 16);
    EXPECT_EQ(w->suffix_edit()->text(), "_Elvarin_Fireworks");

    testing::write_file(dir / "fixed.elvarin-style.toml", "mode = \"fixed\"\n");
    h.choosers->files.push_back({q((dir / "fixed.elvarin-style.toml").string())});
    w->style_load_button()->click();
    // The mode stands on the first line of the style, hence ":1:" after the file name in the
    // message.
    EXPECT_NE(w->file_status()->text().toStdString().find("fixed.elvarin-style.toml:1: mode: this style is for mode fixed, not anim"),
              std::string::npos)
        << w->file_status()->text().toStdString();
    // A refused style changes nothing: the settings are still those of the style loaded before it.
    EXPECT_EQ(w->anim(), saved);
    close_window(w);
}

}  // namespace
}  // namespace elvarin
