#pragma once
// Shared helpers of the GUI tests: a scripted chooser, fixture pictures and
// waits on the window's signals.
#include <QApplication>
#include <QColor>
#include <QSignalSpy>
#include <QTest>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "gui/widgets/system_choosers.h"
#include "gui/app/main_window.h"
#include "gui/widgets/screen_fit.h"
#include "gui/app/window_services.h"
#include "imaging/image.h"

namespace elvarin::testing {

// Answers the dialogs from queues and remembers what was asked.
class ScriptedChoosers : public Choosers {
public:
    std::deque<QStringList> files;
    // An empty text answers "cancel".
    std::deque<QString> folders;
    std::deque<QString> saves;
    std::deque<std::optional<QColor>> colours;

    int open_calls = 0, folder_calls = 0, save_calls = 0, colour_calls = 0;
    QString last_title, last_dir, last_proposed, last_filters, last_suffix;
    QColor last_initial;

    QStringList open_files(QWidget*, const QString& title, const QString& dir, const QString& filters) override {
        ++open_calls;
        last_title = title;
        last_dir = dir;
        last_filters = filters;
        if (files.empty()) return {};
        auto f = files.front();
        files.pop_front();
        return f;
    }
    std::optional<QString> folder(QWidget*, const QString& title, const QString& dir) override {
        ++folder_calls;
        last_title = title;
        last_dir = dir;
        if (folders.empty()) return std::nullopt;
        const QString f = folders.front();
        folders.pop_front();
        if (f.isEmpty()) return std::nullopt;
        return std::make_optional(f);
    }
    std::optional<QString> save_file(QWidget*, const QString& title, const QString& proposed, const QString& filters,
                                     const QString& suffix) override {
        ++save_calls;
        last_title = title;
        last_proposed = proposed;
        last_filters = filters;
        last_suffix = suffix;
        if (saves.empty()) return std::nullopt;
        const QString f = saves.front();
        saves.pop_front();
        if (f.isEmpty()) return std::nullopt;
        return std::make_optional(f);
    }
    std::optional<QColor> colour(QWidget*, const QString& title, const QColor& initial) override {
        ++colour_calls;
        last_title = title;
        last_initial = initial;
        if (colours.empty()) return std::nullopt;
        auto c = colours.front();
        colours.pop_front();
        return c;
    }
};

// A w × h picture: an opaque orange disc with a blue dot on transparency.
Image disc_picture(int w, int h);
std::filesystem::path write_picture(const std::filesystem::path& dir, const std::string& name, int w, int h);
// The names of the regular files directly in dir.
std::set<std::string> files_in(const std::filesystem::path& dir);

// Services for tests: scripted choosers, a file manager that opens nothing,
// and no other window until a test wires one.
Services test_services(ScriptedChoosers** choosers = nullptr);

// A window with scripted dialogs; `wire` may add services before it is built.
struct Harness {
    ScriptedChoosers* choosers = nullptr;
    std::unique_ptr<MainWindow> win;
    explicit Harness(const std::function<void(Services&)>& wire = {});
    ~Harness();
    // Loads the picture and waits until both previews show it.
    void load(const std::filesystem::path& picture);
    // Waits until no refresh is pending and no preview job is running.
    void settle();
};

QString q(const std::string& s);

// Waits until no batch preview worker is left running.
void wait_for_batch_workers();

// A simulated screen for the windows made while it lives.
struct AvailableAreaOverride {
    explicit AvailableAreaOverride(QRect area) { set_available_area_override(area); }
    ~AvailableAreaOverride() { set_available_area_override(std::nullopt); }
    AvailableAreaOverride(const AvailableAreaOverride&) = delete;
    AvailableAreaOverride& operator=(const AvailableAreaOverride&) = delete;
};

// Makes this machine an administrator machine while it lives, as the
// catalogue's documentation says (the environment list).
class AdminMachine {
public:
    AdminMachine();
    ~AdminMachine();
    AdminMachine(const AdminMachine&) = delete;
    AdminMachine& operator=(const AdminMachine&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false, had_ = false;
    std::string old_;
};

}  // namespace elvarin::testing
