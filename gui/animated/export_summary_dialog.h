#pragma once
// The export summary: how many files were created and where, with buttons to
// open the folder and to integrate the new icons into Castrelle.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "gui/app/window_services.h"
#include "engine/icon_record.h"

class QPushButton;

namespace elvarin {

class ExportSummaryDialog : public QDialog {
    Q_OBJECT
public:
    // The Integrate button shows when there are records and `services` can open
    // the integration dialog.
    ExportSummaryDialog(int count, const QString& folder, const QStringList& names, std::vector<IconRecord> records,
                        const Services& services, QWidget* parent);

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
    Services services_;
    QWidget* integration_parent_;
    QPushButton* open_btn_ = nullptr;
    QPushButton* integrate_btn_ = nullptr;
    QPushButton* close_btn_ = nullptr;
};

// Builds and shows the summary (application-modal) and returns at once.
ExportSummaryDialog* show_export_summary(int count, const QString& folder, const QStringList& names,
                                          std::vector<IconRecord> records, const Services& services,
                                          QWidget* parent = nullptr);

}  // namespace elvarin
