// Elvarin desktop program; its command line is app/startup_options.h's
// (elvarin --help). --screenshot exits 0 written, 1 failed.
#include <QApplication>
#include <QTabWidget>
#include <QTimer>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>

#include "platform/debug_log.h"
#include "gui/widgets/dark_style.h"
#include "app/version.h"
#include "gui/app/main_window.h"
#include "gui/widgets/screen_fit.h"
#include "app/startup_options.h"
#include "gui/widgets/widget_style.h"
#include "gui/widgets/desktop_open.h"
#include "i18n/lang.h"
#include "gui/batch/batch_window.h"
#include "gui/catalogue/integration_dialog.h"
#include "platform/memory.h"
#include "gui/fixed/fixed_tab.h"

namespace {

// What every window of the program is wired to: the real dialogs, the batch
// window and the integration dialog.
elvarin::Services program_services() {
    elvarin::Services services;
    services.open_batch = [](elvarin::MainWindow& main, const std::vector<std::string>& paths) {
        elvarin::open_batch_with_paths(main, paths);
    };
    services.open_integration = [services](QWidget* parent, const std::vector<elvarin::IconRecord>& records) {
        elvarin::open_integration_dialog(parent, records, services);
    };
    services.open_folder = elvarin::open_with_desktop;
    services.open_page = elvarin::open_with_desktop;
    return services;
}

// The last line of defence: an exception that escapes an event handler is
// logged and the event loop goes on, instead of ending the program.
class ElvarinApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            std::cerr << "Elvarin: " << e.what() << '\n';
            elvarin::dbg(e.what(), "ERR");
        } catch (...) {
            std::cerr << "Elvarin: unknown error\n";
        }
        return false;
    }
};

bool wants_screenshot(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--screenshot") == 0) return true;
    return false;
}

// Waits for the first preview of the loaded picture (both tabs), lets one
// tick paint it, grabs the window and ends the event loop.
void run_screenshot(elvarin::MainWindow* win, const elvarin::StartupOptions& o, int& exit_code) {
    using namespace elvarin;
    const std::string picture = o.pictures.empty() ? std::string() : o.pictures.front();
    auto grab = [win, file = QString::fromStdString(o.screenshot), &exit_code] {
        QTimer::singleShot(150, win, [win, file, &exit_code] {
            const bool ok = win->grab().save(file, "PNG");
            if (!ok) std::cerr << "elvarin: cannot write " << file.toStdString() << '\n';
            exit_code = ok ? 0 : 1;
            QApplication::quit();
        });
    };
    if (picture.empty()) {
        grab();
        return;
    }
    auto pending = std::make_shared<int>(2);
    auto one_done = [pending, grab] {
        if (--*pending == 0) grab();
    };
    QObject::connect(win, &MainWindow::anim_preview_ready, win, one_done, Qt::SingleShotConnection);
    QObject::connect(win->fixed_tab(), &FixedTab::fixed_preview_ready, win, one_done, Qt::SingleShotConnection);
    QObject::connect(win, &MainWindow::load_failed, win, [grab](const QString&) { grab(); }, Qt::SingleShotConnection);
    QTimer::singleShot(60000, win, [&exit_code] {
        std::cerr << "elvarin: no preview after 60 s\n";
        exit_code = 1;
        QApplication::quit();
    });
    win->load_picture(QString::fromStdString(picture));
}

}  // namespace

int main(int argc, char** argv) {
    elvarin::tune_memory_for_images();
    // Sizes are plain pixels, as the layout was drawn.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING")) qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Help and version answer without a display.
    const auto early = elvarin::parse_startup_options({argv + 1, argv + argc}, nullptr);
    if (early.help || early.version) {
        std::cout << (early.help ? elvarin::startup_usage() : elvarin::version_text());
        return 0;
    }
    const bool screenshot = wants_screenshot(argc, argv);
    if (screenshot && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

#if defined(__linux__)
    if (!screenshot && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::cerr << "elvarin: no display found; the window cannot open here. "
                     "Use elvarin-cli for the same work without a display (elvarin-cli --help).\n";
        return 1;
    }
#endif
    ElvarinApplication app(argc, argv);
    QApplication::setApplicationName("Elvarin");
    elvarin::apply_application_identity();
    // Qt adopts the user's locale for the C library; numbers in file texts, logs
    // and messages ("1.5s", "12.5 fps") must keep their decimal point.
    std::setlocale(LC_NUMERIC, "C");

    std::vector<std::string> args;
    const QStringList qargs = QApplication::arguments();
    for (qsizetype i = 1; i < qargs.size(); ++i) args.push_back(qargs[i].toStdString());
    const elvarin::StartupOptions opts = elvarin::parse_startup_options(args, std::getenv("ELVARIN_DEBUG"));
    if (!opts.error.empty()) {
        std::cerr << "elvarin: " << opts.error << "\nTry 'elvarin --help'.\n";
        return 2;
    }
    elvarin::set_debug_mode(opts.debug);
    elvarin::apply_dark_appearance(app);
    // The first catalogue lookup settles the interface language; Qt's own
    // dialogs follow it.
    elvarin::apply_qt_language(app, elvarin::get_current_lang());
    // The offscreen screen is small; the picture shows the window as it opens
    // on an ordinary desktop instead.
    if (screenshot) elvarin::set_available_area_override(QRect(0, 0, 1600, 1040));
    auto* win = new elvarin::MainWindow(program_services());
    win->setAttribute(Qt::WA_DeleteOnClose);
    int exit_code = 0;
    if (screenshot) {
        if (opts.tab == "fixed") win->tabs()->setCurrentIndex(1);
        win->show();
        run_screenshot(win, opts, exit_code);
        const int rc = app.exec();
        return rc != 0 ? rc : exit_code;
    }
    win->show();
    // The start-up update check runs a few seconds after the window is up.
    win->schedule_startup_tasks();
    QStringList pictures;
    for (const std::string& p : opts.pictures) pictures << QString::fromStdString(p);
    win->handle_drop(pictures);
    return app.exec();
}
