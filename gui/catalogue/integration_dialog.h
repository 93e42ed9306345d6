#pragma once
// The dialog that integrates generated icons into a Castrelle library: mode,
// catalogue root, pack, category and the concept's names, the final file
// names before anything is written, then the writer's run and its outcome.
#include <QDialog>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/window_services.h"
#include "catalogue/integration_journal.h"
#include "catalogue/integration_mode.h"
#include "catalogue/integration_run.h"
#include "engine/icon_record.h"
#include "platform/json_format.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

class QVBoxLayout;

namespace elvarin {


class IntegrationDialog : public QDialog {
    Q_OBJECT
public:
    // Reads the settings file, decides whether this is an administrator
    // machine and searches for the catalogue root, once.
    // `services` gives the Browse button its folder chooser and answers the
    // duplicate question.
    IntegrationDialog(std::vector<IconRecord> records, const Services& services, QWidget* parent);

    bool admin_machine() const { return admin_; }
    IntegrationMode mode() const;
    void set_mode(IntegrationMode mode);

    // The run of the Integrate button.
    void integrate();
    // "Annuler l'intégration": takes back the run the dialog just made.
    void undo_last_run();
    void browse_root();

    // The status line and its colour ("#rrggbb").
    QString status_text() const;
    QString status_colour() const { return status_colour_; }
    // The writer's error texts under the status line (empty without errors).
    QString error_details() const;
    // The file names of the preview box, one a line.
    QString preview_text() const;

    QLabel* header_label() const { return header_; }
    QLabel* user_only_label() const { return user_only_; }
    QRadioButton* admin_radio() const { return admin_radio_; }
    QRadioButton* user_radio() const { return user_radio_; }
    QWidget* admin_block() const { return admin_block_; }
    QLineEdit* root_edit() const { return root_; }
    QLineEdit* pack_edit() const { return pack_; }
    QLineEdit* category_edit() const { return category_; }
    // fr, en, es, it, de.
    const std::array<QLineEdit*, 5>& concept_edits() const { return concepts_; }
    QPushButton* integrate_button() const { return integrate_btn_; }
    QPushButton* cancel_button() const { return cancel_btn_; }
    // Shown after a run that changed the library, until it is undone.
    QPushButton* undo_button() const { return undo_btn_; }
    const std::vector<IconRecord>& records() const { return records_; }

signals:
    void run_finished();   // after every press of Integrate, whatever came of it
    void undo_finished();  // after every press of the undo button

private:
    void rebuild_preview();
    void build_mode_row(QVBoxLayout* lay, const IntegrationForm& initial);
    void build_admin_block(QVBoxLayout* lay, const IntegrationForm& initial);
    void build_preview_and_result(QVBoxLayout* lay);
    void build_buttons(QVBoxLayout* lay);
    void on_mode_changed();
    void set_status(const QString& text, const QString& colour);

    std::vector<IconRecord> records_;
    ojson settings_;
    bool admin_ = false;
    Services services_;
    QString status_colour_;
    struct MadeRun {
        JournalPlace place;
        std::string run_id;
    };
    std::optional<MadeRun> last_run_;

    QLabel* header_ = nullptr;
    QLabel* user_only_ = nullptr;
    QRadioButton* admin_radio_ = nullptr;
    QRadioButton* user_radio_ = nullptr;
    QWidget* admin_block_ = nullptr;
    QLineEdit* root_ = nullptr;
    QLineEdit* pack_ = nullptr;
    QLineEdit* category_ = nullptr;
    std::array<QLineEdit*, 5> concepts_{};
    QPlainTextEdit* preview_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* errors_ = nullptr;
    QPushButton* integrate_btn_ = nullptr;
    QPushButton* cancel_btn_ = nullptr;
    QPushButton* undo_btn_ = nullptr;
};

// Opens the dialog over `parent` with the records and returns at once (the
// dialog is modal and lives on the event loop until the user closes it).
IntegrationDialog* open_integration_dialog(QWidget* parent, const std::vector<IconRecord>& records,
                                           const Services& services);

// The lines under the status line: the first few error texts of a run, then
// how many more there were.
QString integration_error_details(const std::vector<std::string>& errors, std::size_t shown = 3);

}  // namespace elvarin
