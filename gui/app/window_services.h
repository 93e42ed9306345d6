#pragma once
// What the windows ask of the rest of the program: the system dialogs, the
// questions of a run and the other windows. The entry point wires one object
// and hands it to the main window, which hands it on to every window it
// opens; tests pass scripted parts, so no modal dialog waits under them.
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/widgets/system_choosers.h"
#include "engine/icon_record.h"
#include "engine/overwrite_policy.h"

class QWidget;

namespace elvarin {

class MainWindow;

struct Services {
    std::shared_ptr<Choosers> choosers = std::make_shared<Choosers>();
    // The batch window for a list of pictures; empty: no batch window.
    std::function<void(MainWindow& main, const std::vector<std::string>& paths)> open_batch;
    // The integration dialog for new icons; empty: no Integrate buttons.
    std::function<void(QWidget* parent, const std::vector<IconRecord>& records)> open_integration;
    // Shows a folder in the file manager. `failed` runs (at once or later)
    // when no program took it; throwing says the same.
    std::function<void(const QString& folder, std::function<void()> failed)> open_folder;
    // Shows a local page (a batch's contact sheet) in the user's web browser, the same way.
    std::function<void(const QString& page, std::function<void()> failed)> open_page;
    // The catalogue writer's question when icons exist; empty: the duplicate dialog.
    std::function<OverwritePolicy(QWidget* parent, const std::string& file_name)> ask_duplicate;
    // The batch run's question when outputs exist; empty: the existing-files dialog.
    std::function<OverwritePolicy(QWidget* parent, const std::vector<std::string>& names)> ask_existing_files;
    // Starts the program again; empty: the real restart.
    std::function<void()> restart;
    // The main window's own dialogs and its start-up check; empty: the real ones.
    std::function<void(MainWindow&)> open_settings, open_about, open_debug_console, close_debug_console,
        startup_update_check;
};

}  // namespace elvarin
