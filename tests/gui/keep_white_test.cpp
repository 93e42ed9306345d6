// The "keep white details" switch: in both tabs (one switch, the picture
// loaded again), in the batch window (its own copy, reaching the run and the
// preview), and remembered in the settings file without disturbing other keys.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPointer>
#include <QSignalSpy>
#include <nlohmann/json.hpp>

#include "gui/animated/animations_tab.h"
#include "gui/batch/batch_window.h"
#include "gui/fixed/fixed_tab.h"
#include "gui/gui_support.h"
#include "i18n/messages.h"
#include "platform/settings_file.h"
#include "imaging/codec.h"
#include "imaging/composite.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

using elvarin::testing::Harness;
using elvarin::testing::q;

// A white page with a dark border, as icon themes draw documents.
Image white_page() {
    Image img(40, 40);
    for (int y = 4; y < 36; ++y)
        for (int x = 8; x < 32; ++x) {
            const bool edge = x < 10 || x >= 30 || y < 6 || y >= 34;
            img.set_pixel(x, y, edge ? Rgba{40, 40, 40, 255} : Rgba{250, 250, 250, 255});
        }
    return img;
}

nlohmann::json saved_settings() { return nlohmann::json::parse(testing::read_file(settings_file_path())); }

TEST(KeepWhite, BothTabsShareOneSwitchThatReloadsThePictureAndIsRemembered) {
    testing::ScopedAppData appdata;
    testing::write_file(settings_file_path(), "{\"lang\": \"en\", \"show_batch_logs\": true}");
    testing::TempDir dir;
    write_png_file(white_page(), dir / "page.png");
    {
        Harness h;
        AnimationsTab& anim = *h.win->animations_tab();
        FixedTab& fixed = *h.win->fixed_tab();
        EXPECT_EQ(anim.keep_white_box()->text(), q(t("checkbox_keep_white")));
        EXPECT_FALSE(anim.keep_white_box()->isChecked());
        EXPECT_FALSE(fixed.keep_white_box()->isChecked());
        h.load(dir / "page.png");
        EXPECT_EQ(h.win->state().source.pixel(20, 20).a, 0);  // cleaned: the page is a hole

        QSignalSpy loaded(h.win.get(), &MainWindow::picture_loaded);
        anim.keep_white_box()->click();
        ASSERT_TRUE(loaded.wait(10000));
        EXPECT_TRUE(h.win->state().keep_white);
        EXPECT_TRUE(fixed.keep_white_box()->isChecked());
        EXPECT_EQ(h.win->state().source, white_page());
        const auto s = saved_settings();
        EXPECT_EQ(s["keep_white_details"], true);
        EXPECT_EQ(s["show_batch_logs"], true);
        EXPECT_EQ(s["lang"], "en");
        h.settle();
    }
    {
        // The next start remembers it; the other tab's box turns it off again.
        Harness h;
        EXPECT_TRUE(h.win->state().keep_white);
        EXPECT_TRUE(h.win->animations_tab()->keep_white_box()->isChecked());
        EXPECT_TRUE(h.win->fixed_tab()->keep_white_box()->isChecked());
        h.load(dir / "page.png");
        EXPECT_EQ(h.win->state().source, white_page());
        QSignalSpy loaded(h.win.get(), &MainWindow::picture_loaded);
        h.win->fixed_tab()->keep_white_box()->click();
        ASSERT_TRUE(loaded.wait(10000));
        EXPECT_FALSE(h.win->animations_tab()->keep_white_box()->isChecked());
        EXPECT_EQ(h.win->state().source.pixel(20, 20).a, 0);
        EXPECT_EQ(saved_settings()["keep_white_details"], false);
        h.settle();
    }
}

TEST(KeepWhite, TheBatchWindowHasItsOwnCopyThatReachesTheRun) {
    testing::ScopedAppData appdata;
    testing::TempDir dir;
    write_png_file(white_page(), dir / "page.png");
    Harness h;
    h.win->set_keep_white(true);
    for (int tab = 0; tab < 2; ++tab) {
        h.win->tabs()->setCurrentIndex(tab);
        QPointer<BatchWindow> w = open_batch_with_paths(*h.win, {(dir / "page.png").string()});
        ASSERT_NE(w->keep_white_box(), nullptr);
        EXPECT_EQ(w->keep_white_box()->text(), q(t("checkbox_keep_white")));
        EXPECT_TRUE(w->keep_white_box()->isChecked());
        EXPECT_EQ(w->current_job().white_detail, WhiteDetail::keep);
        w->keep_white_box()->click();
        EXPECT_EQ(w->current_job().white_detail, WhiteDetail::clean);
        // The main window keeps its own; the file keeps the last choice.
        EXPECT_TRUE(h.win->state().keep_white);
        EXPECT_EQ(saved_settings()["keep_white_details"], false);
        w->keep_white_box()->click();
        EXPECT_EQ(saved_settings()["keep_white_details"], true);
        w->close();
        testing::wait_for_batch_workers();
    }
}

}  // namespace
}  // namespace elvarin
