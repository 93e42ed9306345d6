#pragma once
// The export summary: how many files were created and where, with buttons to
// open the folder and to integrate the new icons into Castrelle.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "engine/icon_record.h"

class QPushButton;

namespace elvarin {

class ExportSummaryDialog : public QDialog {
    Q_OBJECT
public:
    // Opens the integration dialog with the records; installed by the entry point
    // once catalogue integration is available. Until then there is no Integrate button.
    using IntegrationOpener = std::function<void(QWidget* parent, const std::vector<IconRecord>& records)>;
    static void set_integration_opener(IntegrationOpener opener);
    // Shows a folder in the file manager; replaceable so tests open nothing.
    using FolderOpener = std::function<void(const QString& folder)>;
    static void set_folder_opener(FolderOpener opener);

    ExportSummaryDialog(int count, const QString& folder, const QStringList& names, std::vector<IconRecord> records,
                        QWidget* parent);

    QPushButton* open_folder_button() const { return open_btn_; }
    QPushButton* integrate_button() const { return integrate_btn_; }  // nullptr when absent
    QPushButton* close_button() const { return close_btn_; }
    const std::vector<IconRecord>& records() const { return records_; }
    const QString& folder() const { return folder_; }

private:
    void open_folder();
    void integrate();

    QString folder_;
    std::vector<IconRecord> records_;
    QWidget* integration_parent_;
    QPushButton* open_btn_ = nullptr;
    QPushButton* integrate_btn_ = nullptr;
    QPushButton* close_btn_ = nullptr;
};

// Builds and shows the summary (application-modal) and returns at once.
ExportSummaryDialog* show_export_summary(int count, const QString& folder, const QStringList& names,
                                          std::vector<IconRecord> records = {}, QWidget* parent = nullptr);

}  // namespace elvarin
