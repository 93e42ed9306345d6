/*
 * Builds a main window whose dialogs and external openers are scripted, feeds it generated
 * pictures and waits for its background work. Harness prepares the Services, lets the test change
 * them, then moves them into the window, so wiring has to happen at construction. The batch wait
 * and the administrator switch need no window: one polls a worker count, the other changes the
 * process environment and puts it back on destruction.
 */
#include "gui/gui_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "catalogue/castrelle_root.h"
#include "platform/machine_id.h"

#include "gui/animated/export_summary_dialog.h"
#include "gui/batch/batch_preview_view.h"
#include "gui/fixed/fixed_tab.h"
#include "imaging/codec.h"

namespace elvarin::testing {

QString q(const std::string& s) { return QString::fromStdString(s); }

Image disc_picture(int w, int h) {
    Image img(w, h);
    // The disc stops one pixel inside the shorter side and the dot has a third of its radius: at
    // 128 × 128, r is 63 and the dot's radius 21.
    const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double d2 = dx * dx + dy * dy;
            if (d2 <= r * r / 9) img.set_pixel(x, y, {40, 90, 220, 255});
            else if (d2 <= r * r) img.set_pixel(x, y, {240, 130, 40, 255});
        }
    return img;
}

std::filesystem::path write_picture(const std::filesystem::path& dir, const std::string& name, int w, int h) {
    const auto p = dir / name;
    write_png_file(disc_picture(w, h), p);
    return p;
}

Services test_services(ScriptedChoosers** choosers) {
    Services s;
    auto c = std::make_shared<ScriptedChoosers>();
    // This pointer owns nothing: it is valid only while some copy of the Services holds the
    // chooser.
    if (choosers) *choosers = c.get();
    s.choosers = c;
    // Tests never open a real file manager.
    s.open_folder = [](const QString&, const std::function<void()>&) {};
    s.open_page = [](const QString&, const std::function<void()>&) {};
    return s;
}

Harness::Harness(const std::function<void(Services&)>& wire) {
    Services s = test_services(&choosers);
    if (wire) wire(s);
    win = std::make_unique<MainWindow>(std::move(s));
}

Harness::~Harness() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<ExportSummaryDialog*>(w)) delete d;
    win.reset();
}

void Harness::load(const std::filesystem::path& picture) {
    // The spies must exist before load_picture() so that early signals are counted.
    // QSignalSpy::wait() only sees later emissions, hence the count check first. A failed ASSERT
    // leaves load() alone; the calling test goes on.
    QSignalSpy loaded(win.get(), &MainWindow::picture_loaded);
    QSignalSpy frames(win.get(), &MainWindow::anim_preview_ready);
    QSignalSpy fixed(win->fixed_tab(), &FixedTab::fixed_preview_ready);
    win->load_picture(q(picture.string()));
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(10000)) << "picture not loaded";
    ASSERT_TRUE(frames.count() > 0 || frames.wait(20000)) << "no frames";
    ASSERT_TRUE(fixed.count() > 0 || fixed.wait(10000)) << "no fixed preview";
}

void Harness::settle() {
    // Gives up after about 10 seconds (400 × 25 ms), with a non-fatal failure.
    for (int i = 0; i < 400; ++i) {
        const bool busy = win->state().refresh_pending || win->state().fixed_refresh_pending ||
                          win->anim_job_in_flight() || win->fixed_tab()->preview_job_in_flight() ||
                          win->load_in_flight();
        if (!busy) return;
        QTest::qWait(25);
    }
    ADD_FAILURE() << "window did not settle";
}

std::set<std::string> files_in(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file()) names.insert(e.path().filename().string());
    return names;
}

void wait_for_batch_workers() {
    for (int i = 0; i < 800 && BatchPreview::workers_running() > 0; ++i) QTest::qWait(25);
    ASSERT_EQ(BatchPreview::workers_running(), 0) << "preview workers still running";
    QCoreApplication::processEvents();
}

AdminMachine::AdminMachine() {
    const char* old = std::getenv(ADMIN_MACHINES_ENV);
    // Copied before qputenv(), which may invalidate the pointer; had_ tells an unset variable from
    // an empty one.
    if (old) old_ = old;
    had_ = old != nullptr;
    if (auto id = machine_id()) {
        qputenv(ADMIN_MACHINES_ENV, QByteArray::fromStdString(*id));
        ok_ = true;
    }
}

AdminMachine::~AdminMachine() {
    if (had_) qputenv(ADMIN_MACHINES_ENV, QByteArray::fromStdString(old_));
    else qunsetenv(ADMIN_MACHINES_ENV);
}

}  // namespace elvarin::testing
