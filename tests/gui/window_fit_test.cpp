// Windows on small and scaled screens: never larger than the free area less
// the frame, minimum sizes that fit, the status line and the command buttons
// always in view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "gui/animated/animations_tab.h"
#include "app/window_fit.h"
#include "gui/batch/batch_summary_dialog.h"
#include "gui/batch/batch_window.h"
#include "gui/batch/existing_files_dialog.h"
#include "gui/fixed/fixed_tab.h"
#include "gui/gui_support.h"
#include "i18n/lang.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

using elvarin::testing::AvailableAreaOverride;
using elvarin::testing::Harness;
using elvarin::testing::write_picture;

TEST(WindowFit, StaysInsideTheAreaLessTheFrame) {
    const FrameMargins frame{4, 32, 4, 4};
    struct Case {
        ScreenBox area;
        int want_w, want_h, min_w, min_h;
        bool at_top;
        ScreenBox client;
        int min_w_out, min_h_out;
        bool squeezed;
    };
    const Case cases[] = {
        // A tall request on a 1600 × 1000 desktop with a 40 px task bar: as tall as the free area allows.
        {{0, 0, 1600, 960}, 800, 100000, 790, 640, true, {400, 32, 800, 924}, 790, 640, false},
        // The same desktop at scale factor 2 (800 × 480 logical): the minimum is cut to the room.
        {{0, 0, 800, 480}, 800, 100000, 807, 646, true, {4, 32, 792, 444}, 792, 444, true},
        // A dialog centred in an area that does not start at the origin.
        {{100, 50, 1000, 700}, 440, 254, 440, 254, false, {380, 287, 440, 254}, 440, 254, false},
        // A minimum below the wish, on a wide screen.
        {{0, 0, 2000, 1000}, 1330, 820, 1040, 680, false, {335, 104, 1330, 820}, 1040, 680, false},
    };
    for (const Case& c : cases) {
        const WindowFit f = fit_window(c.area, frame, c.want_w, c.want_h, c.min_w, c.min_h, c.at_top);
        EXPECT_EQ(f.client, c.client) << f.client.x << "," << f.client.y << " " << f.client.width << "x"
                                      << f.client.height;
        EXPECT_EQ(f.min_width, c.min_w_out);
        EXPECT_EQ(f.min_height, c.min_h_out);
        EXPECT_EQ(f.squeezed, c.squeezed);
        EXPECT_GE(f.client.x - frame.left, c.area.x);
        EXPECT_GE(f.client.y - frame.top, c.area.y);
        EXPECT_LE(f.client.x + f.client.width + frame.right, c.area.x + c.area.width);
        EXPECT_LE(f.client.y + f.client.height + frame.bottom, c.area.y + c.area.height);
    }
}

TEST(WindowFit, AWindowThatChangedSizeIsPutBackInTheArea) {
    const FrameMargins frame{4, 32, 4, 4};
    const ScreenBox area{0, 0, 1366, 728};  // 1366 × 768 less a 40 px task bar
    struct Case {
        const char* what;
        ScreenBox client;
        bool centred;
        ScreenBox kept;
        bool fits;
    };
    const Case cases[] = {
        // The integration dialog grown by the administrator rows: 279 + 512 left the screen; centred again.
        {"grown, centred", {400, 279, 562, 512}, true, {402, 122, 562, 512}, true},
        // Moved by its user: only pushed up as far as needed.
        {"grown, moved", {30, 279, 562, 512}, false, {30, 212, 562, 512}, true},
        // Shrunk: a centred window is centred again, a moved one stays.
        {"shrunk, centred", {402, 122, 480, 259}, true, {443, 248, 480, 259}, true},
        {"shrunk, moved", {30, 212, 480, 259}, false, {30, 212, 480, 259}, true},
        // Past the left and top edges.
        {"off the top left", {-50, 0, 480, 259}, false, {4, 32, 480, 259}, true},
        // Taller than the room: it must be fitted again (its content scrolls).
        {"too tall", {400, 100, 562, 900}, false, {400, 32, 562, 900}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KeptBox k = keep_in_area(area, frame, c.client, c.centred, false);
        EXPECT_EQ(k.client, c.kept) << k.client.x << "," << k.client.y << " " << k.client.width << "x" << k.client.height;
        EXPECT_EQ(k.fits, c.fits);
    }
}

TEST(WindowFit, APanelTooLowForItsPreviewScrollsToIt) {
    struct Case {
        int view, content, top, height, scrolled;
    };
    const Case cases[] = {
        {520, 600, 156, 300, 0},    // the preview fits under the drop zone: nothing moves
        {309, 600, 156, 300, 154},  // scale factor 2: the preview at the top of the view, 2 px below its edge
        {309, 400, 156, 300, 91},   // never past the end of the content
        {250, 600, 156, 300, 154},  // lower than the preview itself: at least its top in view
    };
    for (const Case& c : cases)
        EXPECT_EQ(scroll_to_show(c.view, c.content, c.top, c.height, 2), c.scrolled) << c.view << " " << c.content;
}

// The free area of a physical screen at a scale factor, in logical pixels
// (what Qt reports with QT_SCALE_FACTOR), less a 40 px task bar.
QRect logical_area(int width, int height, double scale) {
    return QRect(0, 0, static_cast<int>(width / scale), static_cast<int>((height - 40) / scale));
}

// The window with its frame: the platform's once shown, the assumed one before.
QRect with_frame(const QWidget& w) {
    if (w.isVisible()) return w.frameGeometry();
    return w.geometry().adjusted(-TYPICAL_FRAME.left, -TYPICAL_FRAME.top, TYPICAL_FRAME.right, TYPICAL_FRAME.bottom);
}

// The widget lies wholly inside the window's visible area.
bool in_view(const QWidget* widget, const QWidget& window) {
    if (!widget->isVisible()) return false;
    const QRect r(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    return window.rect().contains(r);
}

struct Screen {
    int width, height;
    double scale;
};
constexpr Screen SCREENS[] = {{1600, 1000, 1.0}, {1600, 1000, 2.0}, {1366, 768, 1.25}, {1024, 600, 1.0}};

TEST(WindowFit, MainWindowFitsEveryScreenWithItsStatusLineInView) {
    for (const char* lang : {"en", "de"}) {
        set_lang(lang);
        for (const Screen& s : SCREENS) {
            SCOPED_TRACE(std::string(lang) + " " + std::to_string(s.width) + "x" + std::to_string(s.height) + " at " +
                         std::to_string(s.scale));
            const QRect area = logical_area(s.width, s.height, s.scale);
            const AvailableAreaOverride screen(area);
            Harness h;
            MainWindow& w = *h.win;
            w.show();
            QApplication::processEvents();
            EXPECT_TRUE(area.contains(with_frame(w)));
            const QSize frame = with_frame(w).size() - w.size();
            EXPECT_LE(w.minimumWidth() + frame.width(), area.width());
            EXPECT_LE(w.minimumHeight() + frame.height(), area.height());
            // At its smallest the window still shows the commands and the status lines.
            for (const QSize size : {w.size(), w.minimumSize()}) {
                w.resize(size);
                for (int tab = 0; tab < 2; ++tab) {
                    w.tabs()->setCurrentIndex(tab);
                    QApplication::processEvents();
                    QWidget* page = w.tabs()->widget(tab);
                    const auto* status = page->findChild<QLabel*>("status");
                    ASSERT_NE(status, nullptr);
                    const QPushButton* main_btn =
                        tab == 0 ? w.animations_tab()->create_button() : w.fixed_tab()->export_button();
                    const QPushButton* batch = tab == 0 ? w.animations_tab()->batch_button() : w.fixed_tab()->batch_button();
                    EXPECT_TRUE(in_view(status, w)) << "status, tab " << tab;
                    EXPECT_TRUE(in_view(main_btn, w)) << "main button, tab " << tab;
                    EXPECT_TRUE(in_view(batch, w)) << "batch button, tab " << tab;
                    // The settings reach: what the column cannot show, it scrolls to.
                    const auto* cards = page->findChild<QScrollArea*>("cardscroll");
                    ASSERT_NE(cards, nullptr);
                    const int content_h = cards->widget()->minimumSizeHint().height();
                    if (content_h > cards->viewport()->height()) {
                        EXPECT_GE(cards->verticalScrollBar()->maximum(), content_h - cards->viewport()->height() - 1);
                    }
                    if (cards->widget()->width() > cards->viewport()->width()) {
                        EXPECT_GT(cards->horizontalScrollBar()->maximum(), 0);
                    }
                }
            }
        }
    }
    set_lang("en");
}

TEST(WindowFit, BatchWindowAndDialogsNeverOutgrowTheScreen) {
    testing::TempDir dir;
    const auto a = write_picture(dir.path(), "a.png", 16, 16).string();
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("a_rather_long_output_name_number_" + std::to_string(i) + ".png");
    for (const Screen& s : SCREENS) {
        const QRect area = logical_area(s.width, s.height, s.scale);
        SCOPED_TRACE(std::to_string(area.width()) + "x" + std::to_string(area.height()));
        const AvailableAreaOverride screen(area);
        Harness h;
        QPointer<BatchWindow> batch = open_batch_with_paths(*h.win, {a});
        ASSERT_TRUE(batch);
        QApplication::processEvents();
        EXPECT_TRUE(area.contains(with_frame(*batch)));
        EXPECT_LE(batch->minimumHeight() + with_frame(*batch).height() - batch->height(), area.height());
        EXPECT_TRUE(in_view(batch->run_button(), *batch) || batch->findChild<QScrollArea*>("fitscroll"));
        batch->close();

        ExistingFilesDialog existing(names, nullptr);
        EXPECT_TRUE(area.contains(with_frame(existing)));
        auto* summary = new BatchSummaryDialog(3, 5, {"b.png"}, "/tmp/out", names, {}, testing::test_services(), nullptr,
                                               nullptr, 2);
        EXPECT_TRUE(area.contains(with_frame(*summary)));
        delete summary;
    }
}

}  // namespace
}  // namespace elvarin
