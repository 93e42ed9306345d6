#pragma once
// The summary at the end of a batch run: how many pictures became icons,
// where they went, which files were written and which pictures failed.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "gui/app/window_services.h"
#include "engine/icon_record.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace elvarin {

class BatchSummaryDialog : public QDialog {
    Q_OBJECT
public:
    // `integration_parent`: the window the integration dialog opens over (the
    // progress window); the main window when null. `not_processed`: pictures
    // an interrupted run never reached (0 for a run that went to its end).
    // `contact_sheet`: the run's page, named and opened by "Ouvrir la planche"
    // (neither when empty). `reasons`: why each failed picture failed, in the
    // interface language (none: the names alone).
    BatchSummaryDialog(std::size_t ok, std::size_t total, const std::vector<std::string>& failed, const QString& folder,
                       const std::vector<std::string>& file_names, std::vector<IconRecord> records,
                       const Services& services, QWidget* integration_parent, QWidget* parent,
                       std::size_t not_processed = 0, const QString& contact_sheet = {},
                       const std::vector<std::string>& reasons = {});

    QLabel* heading_label() const { return heading_; }
    QLabel* count_label() const { return count_; }
    QLabel* not_processed_label() const { return not_processed_label_; }  // nullptr unless interrupted
    QLabel* files_written_label() const { return files_written_label_; }  // nullptr unless interrupted
    QLabel* sheet_label() const { return sheet_label_; }                  // nullptr without a page
    QLabel* folder_label() const { return folder_label_; }
    QPlainTextEdit* names_box() const { return names_; }  // nullptr when no file was written
    QPushButton* open_folder_button() const { return open_btn_; }  // nullptr without a folder
    QPushButton* integrate_button() const { return integrate_btn_; }  // nullptr without records
    QPushButton* contact_sheet_button() const { return sheet_btn_; }   // nullptr without a page
    QPushButton* close_button() const { return close_btn_; }
    const std::vector<IconRecord>& records() const { return records_; }
    std::size_t ok() const { return ok_; }
    std::size_t total() const { return total_; }
    const std::vector<std::string>& failed() const { return failed_; }
    const QString& folder() const { return folder_; }

signals:
    void integration_opened();

private:
    void open_folder();
    void open_contact_sheet();
    void integrate();

    std::size_t ok_, total_;
    std::vector<std::string> failed_;
    QString folder_;
    QString contact_sheet_;
    std::vector<IconRecord> records_;
    Services services_;
    QWidget* integration_parent_;
    QLabel* heading_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* not_processed_label_ = nullptr;
    QLabel* files_written_label_ = nullptr;
    QLabel* sheet_label_ = nullptr;
    QLabel* folder_label_ = nullptr;
    QPlainTextEdit* names_ = nullptr;
    QPushButton* open_btn_ = nullptr;
    QPushButton* integrate_btn_ = nullptr;
    QPushButton* sheet_btn_ = nullptr;
    QPushButton* close_btn_ = nullptr;
};

// Builds and shows the summary (modal) and returns at once.
BatchSummaryDialog* show_batch_summary(std::size_t ok, std::size_t total, const std::vector<std::string>& failed,
                                        const QString& folder, const std::vector<std::string>& file_names,
                                        std::vector<IconRecord> records, const Services& services,
                                        QWidget* parent = nullptr, std::size_t not_processed = 0,
                                        const QString& contact_sheet = {}, const std::vector<std::string>& reasons = {});

}  // namespace elvarin
