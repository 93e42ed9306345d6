// The main window: start-up look, picture intake, preview loop and debounce.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdlib>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QUrl>

#include "gui/animated/animations_tab.h"
#include "animated/frame_generator.h"
#include "platform/debug_log.h"
#include "gui/widgets/drop_zone.h"
#include "gui/widgets/widget_style.h"
#include "gui/fixed/fixed_tab.h"
#include "gui/gui_support.h"
#include "i18n/lang.h"
#include "i18n/messages.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

using elvarin::testing::Harness;
using elvarin::testing::q;
using elvarin::testing::AvailableAreaOverride;
using elvarin::testing::write_picture;

TEST(MainWindowStart, TitleWidthTabsAndHeader) {
    Harness h;
    MainWindow& w = *h.win;
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Elvarin  ·  Castrelle Bundle"));
    // The layout test below starts from this same width.
    EXPECT_EQ(w.width(), 800);
    ASSERT_EQ(w.tabs()->count(), 2);
    EXPECT_EQ(w.tabs()->tabText(0), q(t("tab_animations")));
    EXPECT_EQ(w.tabs()->tabText(1), q(t("tab_fixed")));
    EXPECT_EQ(w.tabs()->currentIndex(), 0);
    EXPECT_EQ(w.active_tab(), Tab::animations);
    w.tabs()->setCurrentIndex(1);
    // The active tab follows the tab bar's index without any further call.
    EXPECT_EQ(w.active_tab(), Tab::fixed);
    EXPECT_EQ(w.debug_button(), nullptr);  // debug mode is off
    EXPECT_EQ(w.animations_tab()->preview_area()->text(), q(t("preview_placeholder")));
    EXPECT_EQ(w.animations_tab()->drop_zone()->message(), q(t("dropzone_text")));
}

// Both tabs at the window's 800 px: the two command buttons share the panel's
// width equally, the 300 px preview and every card row are shown whole; with
// room to spare the cards and the panel share the width 2 : 3.
TEST(MainWindowStart, TabBodiesFitAt800AndShareTheWidthTwoToThree) {
    // An ordinary desktop: the offscreen screen is only 800 px wide.
    const AvailableAreaOverride desktop(QRect(0, 0, 1920, 1040));
    for (const char* lang : {"en", "fr", "de"}) {
        SCOPED_TRACE(lang);
        // The language is set before the harness builds the window, so the widgets are created
        // with its texts and take their widths from them.
        set_lang(lang);
        Harness h;
        MainWindow& w = *h.win;
        w.show();
        for (int tab = 0; tab < 2; ++tab) {
            SCOPED_TRACE(tab);
            // The previous pass left the window at 1600 px, so each tab starts again from 800.
            w.resize(800, w.height());
            w.tabs()->setCurrentIndex(tab);
            QApplication::processEvents();
            QWidget* page = w.tabs()->widget(tab);
            auto* panel = page->findChild<QFrame*>("rightpanel");
            auto* scroll = page->findChild<QScrollArea*>("cardscroll");
            ASSERT_NE(panel, nullptr);
            ASSERT_NE(scroll, nullptr);
            // Qt does not shrink a window below its minimum size, so a width that is still 800
            // shows that the content of this tab fits in it.
            EXPECT_EQ(w.width(), 800);
            QPushButton* main_btn = tab == 0 ? w.animations_tab()->create_button() : w.fixed_tab()->export_button();
            QPushButton* second = tab == 0 ? w.animations_tab()->batch_button() : w.fixed_tab()->batch_button();
            // Equal halves unless a translation needs more than half to be read whole.
            const int half = (main_btn->width() + second->width()) / 2;
            if (std::max(main_btn->minimumWidth(), second->minimumWidth()) <= half) {
                // One pixel of difference is allowed for an odd total: 301 px can only be split
                // into 150 and 151.
                EXPECT_LE(std::abs(main_btn->width() - second->width()), 1);
            }
            for (QPushButton* b : {main_btn, second})
                EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()));
            QLabel* preview = tab == 0 ? w.animations_tab()->preview_area() : w.fixed_tab()->preview_area();
            EXPECT_EQ(preview->size(), QSize(300, 300));
            // The preview's corner is mapped into the panel's coordinates, as the preview need not
            // be a direct child of the panel.
            EXPECT_TRUE(panel->rect().contains(QRect(preview->mapTo(panel, QPoint(0, 0)), preview->size())));
            // A viewport at least as wide as the content's minimum means that no card row is cut
            // at the side.
            EXPECT_GE(scroll->viewport()->width(), scroll->widget()->minimumSizeHint().width());

            w.resize(1600, w.height());
            QApplication::processEvents();
            // The ratio 2 : 3 is checked by cross-multiplying: 600 and 900 px both give 1800. The
            // tolerance of 12 equals 4 px of the cards or 6 px of the panel, which leaves room for
            // spacing and rounding.
            EXPECT_NEAR(scroll->width() * 3.0, panel->width() * 2.0, 12.0);
        }
    }
    // The language is global state, so it goes back to the one main() set for the other tests.
    set_lang("en");
}

TEST(MainWindowStart, DebugModeShowsTheDebugButton) {
    // The mode is global and must be on while the window is built. It is switched off straight
    // after, before the first assertion, so that a failure here cannot leave it on for later
    // tests.
    set_debug_mode(true);
    int opened = 0;
    // The console is replaced by a counter. The lambda holds a reference to it, so the counter is
    // declared before the harness and outlives it.
    Harness h([&](Services& s) { s.open_debug_console = [&](MainWindow&) { ++opened; }; });
    set_debug_mode(false);
    ASSERT_NE(h.win->debug_button(), nullptr);
    EXPECT_EQ(h.win->debug_button()->text(), q(t("btn_debug")));
    h.win->debug_button()->click();
    EXPECT_EQ(opened, 1);
}

// One load must reach everything that shows the picture: the state, the frames, the running timer,
// and the status line, drop zone and preview of both tabs.
TEST(Intake, LoadingBuilds24PreviewFramesAndShowsThem) {
    testing::TempDir dir;
    const auto pic = write_picture(dir.path(), "logo.png", 64, 48);
    Harness h;
    h.load(pic);
    const AppState& s = h.win->state();
    EXPECT_EQ(s.picture_path, pic);
    EXPECT_EQ(s.source.width(), 64);
    EXPECT_EQ(s.preview_frames.size(), 24u);
    EXPECT_TRUE(s.preview_running);
    EXPECT_TRUE(h.win->preview_timer_active());
    EXPECT_EQ(h.win->animations_tab()->status(), q(t("status_preview_updated")));
    EXPECT_EQ(h.win->fixed_tab()->status(), q(t("status_preview_updated")));
    EXPECT_EQ(h.win->animations_tab()->drop_zone()->message(), QString::fromUtf8("  ✓  logo.png"));
    EXPECT_EQ(h.win->fixed_tab()->drop_zone()->message(), QString::fromUtf8("  ✓  logo.png"));
    EXPECT_EQ(h.win->animations_tab()->file_info()->text(), QString::fromUtf8("logo.png\n64×48px"));
    // Both previews replaced their placeholder with a 300 px picture.
    EXPECT_FALSE(h.win->animations_tab()->preview_area()->pixmap().isNull());
    EXPECT_EQ(h.win->animations_tab()->preview_area()->pixmap().width(), 300);
    EXPECT_FALSE(h.win->fixed_tab()->preview_area()->pixmap().isNull());

    // The loop walks the frames at the speed it reads at each tick.
    QSignalSpy ticks(h.win.get(), &MainWindow::preview_ticked);
    // The tick comes from the running timer, not from a call in the test, so it proves that the
    // loop is alive.
    ASSERT_TRUE(ticks.wait(2000));
    // The delay is written straight into the state. The interval is a whole number of milliseconds
    // with the fraction cut off, so 80.9 gives 80, and it has a floor, so 5 gives 20.
    h.win->state().anim.params.delay = 80.9;
    EXPECT_EQ(h.win->preview_interval_ms(), 80);
    h.win->state().anim.params.delay = 5;
    EXPECT_EQ(h.win->preview_interval_ms(), 20);
}

TEST(Intake, FailedLoadKeepsThePreviousPictureAndSaysWhy) {
    testing::TempDir dir;
    const auto good = write_picture(dir.path(), "good.png", 40, 40);
    const auto bad = dir / "broken.png";
    testing::write_file(bad, "this is not a picture");
    Harness h;
    h.load(good);
    // The picture and its frames are copied here, so that later comparisons are made with the
    // values from before the failures.
    const Image before = h.win->state().source;
    const auto frames_before = h.win->state().preview_frames;

    // The reason speaks the interface language, as every other line does.
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {bad, "  ⚠  Loading error: Unable to read the picture broken.png: unrecognised picture format"},
        {dir / "vanished.png", "  ⚠  Loading error: Unable to read the picture vanished.png: file not found"},
        {dir.path(), "  ⚠  Loading error: Unable to read the picture "},
    };
    // The three failures run one after another in the same window, so each also shows that the one
    // before left the good picture in place. Only the start of the line is compared: the folder's
    // expected text stops before its name and reason.
    for (const auto& [path, expected] : cases) {
        QSignalSpy failed(h.win.get(), &MainWindow::load_failed);
        // The load finishes later and reports through the event loop. The spy is made before the
        // call, and its wait() counts only signals that arrive while it waits.
        h.win->load_picture(q(path.string()));
        ASSERT_TRUE(failed.wait(5000));
        const QString line = h.win->animations_tab()->drop_zone()->message();
        EXPECT_TRUE(line.startsWith(QString::fromUtf8(expected))) << line.toStdString();
        EXPECT_EQ(h.win->fixed_tab()->drop_zone()->message(), line);
        EXPECT_EQ(h.win->state().picture_path, good);
        EXPECT_EQ(h.win->state().source, before);
        EXPECT_EQ(h.win->state().preview_frames, frames_before);
    }
}

TEST(Intake, DropsOfUrlsAndOfBracedTextLoadOnePicture) {
    testing::TempDir dir;
    const auto spaced = write_picture(dir.path(), "my logo.png", 32, 32);
    Harness h;
    {
        QSignalSpy loaded(h.win.get(), &MainWindow::picture_loaded);
        // The braces hold a path with spaces together; without them "my logo.png" could be read as
        // two names.
        h.win->handle_drop_text(q("{" + spaced.string() + "}"));
        ASSERT_TRUE(loaded.wait(5000));
        EXPECT_EQ(h.win->state().picture_path, spaced);
    }
    // What the drop zone takes from a file manager's drop: URLs, else text.
    QMimeData urls;
    // The second URL names a file that was never written, so only the existing picture may come
    // back.
    urls.setUrls({QUrl::fromLocalFile(q(spaced.string())), QUrl::fromLocalFile(q((dir / "gone.png").string()))});
    EXPECT_EQ(DropZone::paths_of(urls), QStringList{q(spaced.string())});
    QMimeData text;
    text.setText(q("{" + spaced.string() + "} " + (dir / "missing.png").string()));
    EXPECT_EQ(DropZone::paths_of(text), QStringList{q(spaced.string())});
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(q(dir.path().string()))});
    // A folder is no picture, so it gives an empty list even though it exists.
    EXPECT_TRUE(DropZone::paths_of(folder).isEmpty());
}

TEST(Intake, SeveralFilesGoToTheBatchWindowAndClicksReopenIt) {
    testing::TempDir dir;
    const auto a = write_picture(dir.path(), "a.png", 16, 16);
    const auto b = write_picture(dir.path(), "b.png", 16, 16);
    // The replacement service writes into this list by reference, so it is declared before the
    // harness and outlives it.
    std::vector<std::vector<std::string>> opened;
    Harness h([&](Services& s) {
        s.open_batch = [&](MainWindow& w, const std::vector<std::string>& paths) {
            opened.push_back(paths);
            w.state().last_batch_list = paths;  // as the batch window does
        };
    });
    // Two paths in one drop go to the batch service, in the order they were dropped, instead of
    // being loaded as the picture.
    h.win->handle_drop({q(a.string()), q(b.string())});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::vector<std::string>{a.string(), b.string()}));
    EXPECT_EQ(h.win->animations_tab()->drop_zone()->message(), QString::fromUtf8("  ↻  Batch : 2 fichier(s)..."));

    // A click while the last batch list is filled reopens the batch window.
    h.win->open_file_dialog();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], opened[0]);
    // The same command can open the batch window or the file dialog, and a count of zero shows
    // that the filled list kept the dialog shut.
    EXPECT_EQ(h.choosers->open_calls, 0);

    // A single picture empties the list; the next click opens the file dialog.
    h.load(a);
    EXPECT_TRUE(h.win->state().last_batch_list.empty());
    // This queues the answer the replaced file dialog gives, so the next call acts as if the user
    // had picked b.png.
    h.choosers->files.push_back({q(b.string())});
    QSignalSpy loaded(h.win.get(), &MainWindow::picture_loaded);
    h.win->open_file_dialog();
    EXPECT_EQ(h.choosers->open_calls, 1);
    EXPECT_TRUE(h.choosers->last_filters.startsWith("Images (PNG, JPG, SVG) (*.png *.jpg *.jpeg *.webp *.svg)"));
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_EQ(h.win->state().picture_path, b);

    // Without a batch window the status line says so.
    Harness bare;
    // This harness gets no batch service of its own, so the drop has nowhere to go and must end in
    // a warning.
    bare.win->handle_drop({q(a.string()), q(b.string())});
    EXPECT_TRUE(bare.win->animations_tab()->status().startsWith(QString::fromUtf8("⚠")));
}

TEST(Refresh, ABurstOfChangesGivesOneRefresh) {
    testing::TempDir dir;
    Harness h;
    h.load(write_picture(dir.path(), "logo.png", 48, 48));
    // The load has work of its own to finish. Settling before the spies are made keeps that work
    // out of their counts.
    h.settle();
    AnimationsTab& tab = *h.win->animations_tab();
    QSignalSpy refreshes(h.win.get(), &MainWindow::refresh_ran);
    QSignalSpy previews(h.win.get(), &MainWindow::anim_preview_ready);
    tab.margin_slider()->move_to(20);
    tab.thickness_slider()->move_to(6);
    tab.ep1_slider()->move_to(20);
    tab.apply_quick_colour("#ff6600");
    tab.tint_box()->setChecked(true);
    // The flag is set as soon as a change is made, while the refresh itself waits for the
    // debounce.
    EXPECT_TRUE(h.win->state().refresh_pending);
    ASSERT_TRUE(refreshes.wait(2000));
    // The preview may already have arrived while the test waited for the refresh. wait() would
    // miss that signal and time out, so the count is looked at first.
    ASSERT_TRUE(previews.count() > 0 || previews.wait(5000));
    // A quiet spell gives a stray second refresh or preview time to show up before the counts are
    // compared.
    QTest::qWait(400);
    EXPECT_EQ(refreshes.count(), 1);
    EXPECT_EQ(previews.count(), 1);
    EXPECT_FALSE(h.win->state().refresh_pending);
    // The one refresh read the state as it was when it ran.
    EXPECT_EQ(h.win->state().preview_frames.size(), 24u);

    // The Fixed tab's own debounce behaves the same.
    FixedTab& fx = *h.win->fixed_tab();
    QSignalSpy fixed_refreshes(&fx, &FixedTab::fixed_refresh_ran);
    fx.fp1_slider()->move_to(5);
    fx.fp2_slider()->move_to(6);
    fx.fp3_slider()->move_to(8);
    ASSERT_TRUE(fixed_refreshes.wait(2000));
    QTest::qWait(400);
    EXPECT_EQ(fixed_refreshes.count(), 1);
}

// The speed changes only how fast the frames are shown, not the frames, so the move must update
// the label and the interval at once and leave no refresh pending. The label's rate is 1000 / 33 =
// 30.3.
TEST(Refresh, SpeedChangesNeedNoRegeneration) {
    testing::TempDir dir;
    Harness h;
    h.load(write_picture(dir.path(), "logo.png", 32, 32));
    h.settle();
    QSignalSpy refreshes(h.win.get(), &MainWindow::refresh_ran);
    h.win->animations_tab()->speed_slider()->move_to(33);
    EXPECT_FALSE(h.win->state().refresh_pending);
    EXPECT_EQ(h.win->animations_tab()->speed_value()->text(), QString::fromUtf8("33 ms · 30.3 fps"));
    EXPECT_EQ(h.win->preview_interval_ms(), 33);
    // No signal is expected, so the test can only wait a while and then look at the count.
    QTest::qWait(350);
    EXPECT_EQ(refreshes.count(), 0);
}

TEST(Refresh, WithoutAPictureNothingChanges) {
    Harness h;
    QSignalSpy refreshes(h.win.get(), &MainWindow::refresh_ran);
    h.win->animations_tab()->margin_slider()->move_to(30);
    // The refresh runs even without a picture; it must then produce no frames, leave the loop
    // stopped and keep the placeholder.
    ASSERT_TRUE(refreshes.wait(2000));
    EXPECT_TRUE(h.win->state().preview_frames.empty());
    EXPECT_FALSE(h.win->state().preview_running);
    EXPECT_EQ(h.win->animations_tab()->preview_area()->text(), q(t("preview_placeholder")));
}

TEST(Close, StopsThePreviewLoop) {
    testing::TempDir dir;
    Harness h;
    h.load(write_picture(dir.path(), "logo.png", 32, 32));
    h.win->show();
    EXPECT_TRUE(h.win->preview_timer_active());
    EXPECT_TRUE(h.win->close());
    EXPECT_FALSE(h.win->preview_timer_active());
}

// Sliders must not freeze the window while the preview catches up: the
// longest gap between event-loop turns is printed, not asserted. What is
// asserted: after the burst the preview shows the frames of the last
// position, not of one the coalescing skipped or of one still under way.
TEST(Responsiveness, SliderDragOnABigNeonPicture) {
    testing::TempDir dir;
    Harness h;
    h.win->show();
    AnimationsTab& tab = *h.win->animations_tab();
    tab.style_combo()->setCurrentIndex(2);
    // The handler is called directly with the combo's new text, and the check of the preset below
    // confirms that the choice reached the parameters.
    tab.on_preset_display_change(tab.style_combo()->currentText());
    tab.margin_slider()->move_to(60);
    h.load(write_picture(dir.path(), "big.png", 256, 256));
    ASSERT_EQ(h.win->state().anim.params.preset, "Neon");
    h.settle();

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer probe;
    // The probe can fire only when the event loop turns, so the time between two firings shows how
    // long the loop was held up. Firings at 12 ms and 57 ms make a gap of 45 ms.
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    probe.start();
    for (int i = 0; i < 50; ++i) {
        // The thickness runs from 1 to 19 and starts over, so nearly every move is a real change.
        // The last one, i = 49, gives 1 + 49 % 19 = 12.
        tab.thickness_slider()->move_to(1 + (i % 19));
        QTest::qWait(20);
    }
    h.settle();
    probe.stop();
    std::printf("[ stall ] longest event-loop stall while moving a slider 50 times "
                "(256 px, margin 60, Neon): %lld ms over %lld ms\n",
                static_cast<long long>(longest), static_cast<long long>(clock.elapsed()));
    const AppState& s = h.win->state();
    EXPECT_EQ(s.anim.params.thickness, 1 + 49 % 19);
    ASSERT_EQ(s.preview_frames.size(), 24u);
    // The frames are generated afresh from the final state and compared whole, so a leftover from
    // an earlier thickness would show. This needs a generator that gives the same frames for the
    // same input.
    EXPECT_TRUE(s.preview_frames == generate_frames(s.source, s.anim.params));
}

}  // namespace
}  // namespace elvarin

namespace elvarin {
namespace {

TEST(Shutdown, ClosingTheWindowWhileEveryPreviewJobRunsIsClean) {
    elvarin::testing::TempDir dir;
    const auto pic = elvarin::testing::write_picture(dir.path(), "logo.png", 200, 200);
    // The harness is held by a pointer so that the test can destroy it at a chosen moment and
    // still run code afterwards.
    auto h = std::make_unique<elvarin::testing::Harness>();
    h->load(pic);
    // A new picture and a setting change: load, frames and fixed render all under way.
    h->win->load_picture(elvarin::testing::q(pic.string()));
    h->win->state().anim.params.margin = 60;
    // The refresh is called directly, without waiting for the debounce, so that its job starts
    // while the load is still under way.
    h->win->refresh_now();
    h->win->fixed_tab()->update_preview();
    // If nothing were running by now, the close below would test nothing. The load is not part of
    // the job count, so it is added as one.
    EXPECT_GT(preview_jobs_in_flight() + (h->win->load_in_flight() ? 1 : 0), 0);
    h->win->close();
    h.reset();  // the window joins its pool: nothing runs past it
    // Results the workers posted before they ended may still be queued. Delivering them now, with
    // the window gone, shows that none of them reaches for it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The counter is not part of the window, so it can still be read here; zero means that each
    // started job was also counted as finished.
    EXPECT_EQ(preview_jobs_in_flight(), 0);
}

}  // namespace
}  // namespace elvarin
