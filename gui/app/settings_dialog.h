#pragma once
// The Settings dialog: the interface language (with the restart offer) and
// the preference that shows the technical log of batch runs.
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace elvarin {

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // `restart` starts the program again (empty: the real restart).
    explicit SettingsDialog(QWidget* parent = nullptr, std::function<void()> restart = {});

    QComboBox* language_list() const { return langs_; }
    QLabel* language_hint() const { return hint_; }
    QPushButton* restart_button() const { return restart_; }
    QCheckBox* batch_logs_box() const { return logs_; }
    QLabel* batch_logs_label() const { return logs_label_; }
    QPushButton* close_button() const { return close_; }

    // What choosing the language at `index` of the list does.
    void choose_language(int index);
    // What a toggle of the batch-log box does: the settings file is read
    // again, `show_batch_logs` set and the whole file written back.
    void store_batch_logs(bool on);

private:
    QComboBox* langs_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* restart_ = nullptr;
    QCheckBox* logs_ = nullptr;
    QLabel* logs_label_ = nullptr;
    QPushButton* close_ = nullptr;
};

// Builds the dialog anew and runs it modally over `parent` until it closes.
void show_settings_dialog(QWidget* parent = nullptr, std::function<void()> restart = {});

}  // namespace elvarin
