// Renders the batch window, the progress window and the integration dialog
// offscreen to PNG files for the documentation. Runs only when
// ELVARIN_SCREENSHOT_DIR names the folder to write them to:
//
//   ELVARIN_SCREENSHOT_DIR=docs build/tests/test_gui --gtest_filter='BatchScreenshots.*'
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>

#include "gui/widgets/dark_style.h"
#include "gui/widgets/widget_style.h"
#include "gui/batch/batch_preview_view.h"
#include "gui/batch/batch_summary_dialog.h"
#include "gui/batch/batch_window.h"
#include "gui/batch/existing_files_dialog.h"
#include "gui/batch/progress_window.h"
#include "catalogue/castrelle_root.h"
#include "gui/catalogue/integration_dialog.h"
#include "gui/gui_support.h"
#include "i18n/lang.h"
#include "platform/settings_file.h"
#include "platform/machine_id.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using elvarin::testing::Harness;
using elvarin::testing::q;
using elvarin::testing::write_picture;

// The program's dark look for the length of the test.
class DarkLook {
public:
    // Saves the palette, sheet and style before replacing them. The style is kept by name, since
    // setStyle deletes the previous style object and a stored pointer would dangle.
    DarkLook() : palette_(QApplication::palette()), sheet_(qApp->styleSheet()), style_(QApplication::style()->name()) {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setPalette(dark_palette());
        qApp->setStyleSheet(application_style_sheet());
    }
    // Creates the earlier style afresh from its saved name. Running as a destructor, it also
    // covers tests that leave early through a failed assertion.
    ~DarkLook() {
        qApp->setStyleSheet(sheet_);
        QApplication::setPalette(palette_);
        QApplication::setStyle(QStyleFactory::create(style_));
    }

private:
    QPalette palette_;
    QString sheet_;
    QString style_;
};

// Pending events run first so that layout and queued updates are done before the grab. A failed
// assertion returns from this helper only, so the calling test carries on with its later steps and
// its restoring code.
void save(QWidget* w, const fs::path& file) {
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->grab().save(q(file.string()), "PNG")) << file;
}

TEST(BatchScreenshots, BatchProgressAndIntegrationWindows) {
    const char* dir = std::getenv("ELVARIN_SCREENSHOT_DIR");
    // An unset variable and an empty one both skip the test before any window is made.
    if (!dir || !*dir) GTEST_SKIP() << "set ELVARIN_SCREENSHOT_DIR to render the screenshots";
    const fs::path out(dir);
    // ELVARIN_SCREENSHOT_LANG (fr, en, es, it, de) picks the language; English otherwise.
    if (const char* lang = std::getenv("ELVARIN_SCREENSHOT_LANG"); lang && *lang) set_lang(lang);
    // The windows as they open on an ordinary desktop.
    const testing::AvailableAreaOverride desktop(QRect(0, 0, 1920, 1040));
    // Declared ahead of the Harness, so it is destroyed after it: the main window lives and dies
    // under the dark look.
    DarkLook look;
    testing::ScopedAppData appdata;
    save_settings(ojson{{"show_batch_logs", true}});
    testing::TempDir src;
    std::vector<std::string> pics;
    for (const char* n : {"arrow.png", "museum.png", "harbour.png", "station.png", "castle.png"})
        pics.push_back(write_picture(src.path(), n, 96, 96).string());

    Harness h;
    h.win->show();
    QPointer<BatchWindow> w = open_batch_with_paths(*h.win, pics);
    // Waits for the first rendered preview, at most 20 seconds; without it the grab could show a
    // pane still waiting for its picture.
    QSignalSpy shown(w->preview(), &BatchPreview::result_shown);
    ASSERT_TRUE(shown.wait(20000));
    QTest::qWait(200);
    save(w, out / "screenshot-batch.png");

    // The spy is attached before the click because the count is checked right after it, with no
    // event loop in between.
    QSignalSpy started(w.data(), &BatchWindow::run_started);
    w->run_button()->click();
    ASSERT_EQ(started.count(), 1);
    // First argument of the first emission: the signal itself hands over the progress window.
    QPointer<ProgressWindow> pw = started.front().front().value<ProgressWindow*>();
    QSignalSpy ended(pw.data(), &ProgressWindow::run_ended);
    ASSERT_TRUE(ended.wait(120000));
    // A summary may be open once the run has ended; it is closed, and the short wait lets that
    // settle before the grab.
    if (pw->summary()) pw->summary()->close();
    QTest::qWait(50);
    save(pw, out / "screenshot-progress.png");

    const char* old = std::getenv(ADMIN_MACHINES_ENV);
    // Copied at once, since qputenv may invalidate the pointer from getenv. From here on, old
    // serves only as a null test.
    const std::string saved = old ? old : "";
    if (auto id = machine_id()) qputenv(ADMIN_MACHINES_ENV, QByteArray::fromStdString(*id));
    QPointer<IntegrationDialog> d = open_integration_dialog(pw, pw->records(), testing::test_services());
    d->category_edit()->setText("tourism");
    d->pack_edit()->setText(QString::fromUtf8("Mes icônes"));
    save(d, out / "screenshot-integration.png");
    // Tells a variable that was set but empty, put back as empty, from one that was unset, which
    // is removed again.
    if (old) qputenv(ADMIN_MACHINES_ENV, QByteArray::fromStdString(saved));
    else qunsetenv(ADMIN_MACHINES_ENV);
    delete pw;
    testing::wait_for_batch_workers();

    // The question about existing files and the summary of an interrupted run.
    const std::vector<std::string> names = {"arrow_Elvarin_Halo.apng", "museum_Elvarin_Halo.apng",
                                            "harbour_Elvarin_Halo.apng", "station_Elvarin_Halo.apng",
                                            "castle_Elvarin_Halo.apng", "tower_Elvarin_Halo.apng"};
    {
        // The block ends this dialog's life before the summary is created.
        ExistingFilesDialog existing(names, nullptr);
        existing.show();
        save(&existing, out / "screenshot-existing.png");
    }
    auto* summary = new BatchSummaryDialog(2, 3, {"harbour.png"}, q(src.path().string()), names, {},
                                           testing::test_services(), nullptr, nullptr, 2);
    summary->show();
    save(summary, out / "screenshot-summary-interrupted.png");
    delete summary;
    // DarkLook does not cover the language, so it is put back to English here.
    set_lang("en");
}

// The batch window on a 1024 × 600 screen and on 1600 × 1000 at scale
// factor 2 (800 × 480 logical pixels), each less a 40 px task bar; the
// second drawn at twice its logical size, as that screen shows it.
TEST(BatchScreenshots, SmallAndScaledScreens) {
    const char* dir = std::getenv("ELVARIN_SCREENSHOT_DIR");
    if (!dir || !*dir) GTEST_SKIP() << "set ELVARIN_SCREENSHOT_DIR to render the screenshots";
    const fs::path out(dir);
    if (const char* lang = std::getenv("ELVARIN_SCREENSHOT_LANG"); lang && *lang) set_lang(lang);
    DarkLook look;
    testing::ScopedAppData appdata;
    testing::TempDir src;
    std::vector<std::string> pics;
    for (const char* n : {"arrow.png", "museum.png", "harbour.png"}) pics.push_back(write_picture(src.path(), n, 96, 96).string());
    struct Shot {
        QRect area;
        qreal scale;
        const char* file;
    };
    // The task bar shrinks with the scale: at factor 2, 1000 px is 500 logical and the bar's 40 px
    // is 20, leaving 480. At factor 1, 600 less 40 leaves 560.
    for (const Shot& shot : {Shot{QRect(0, 0, 1024, 560), 1.0, "screenshot-batch-1024x600.png"},
                             Shot{QRect(0, 0, 800, 480), 2.0, "screenshot-batch-scale2.png"}}) {
        // Set before the windows are created and renewed on each pass, so each shot is laid out
        // for its own screen.
        const testing::AvailableAreaOverride screen(shot.area);
        Harness h;
        h.win->show();
        QPointer<BatchWindow> w = open_batch_with_paths(*h.win, pics);
        QSignalSpy shown(w->preview(), &BatchPreview::result_shown);
        ASSERT_TRUE(shown.wait(20000));
        QTest::qWait(200);
        // Sized in device pixels: at scale 2, a window 700 logical pixels wide needs an image 1400
        // wide.
        QImage image(w->size() * shot.scale, QImage::Format_ARGB32);
        // Set before rendering, so the painter works in logical coordinates and the window fills
        // the whole image instead of its top left quarter.
        image.setDevicePixelRatio(shot.scale);
        // A new QImage holds uninitialised memory, so it is filled before drawing.
        image.fill(Qt::black);
        w->render(&image);
        ASSERT_TRUE(image.save(q((out / shot.file).string()), "PNG")) << shot.file;
        w->close();
        // Lets the workers finish before this pass's Harness goes and the next opens.
        testing::wait_for_batch_workers();
    }
    set_lang("en");
}

}  // namespace
}  // namespace elvarin
