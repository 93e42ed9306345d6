#include "gui/batch/batch_summary_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "app/palette.h"
#include "gui/widgets/widget_style.h"
#include "gui/widgets/summary_frame.h"
#include "gui/catalogue/integration_dialog.h"
#include "i18n/messages.h"

namespace elvarin {

BatchSummaryDialog::BatchSummaryDialog(std::size_t ok, std::size_t total, const std::vector<std::string>& failed,
                                       const QString& folder, const std::vector<std::string>& file_names,
                                       std::vector<IconRecord> records, const Services& services,
                                       QWidget* integration_parent, QWidget* parent, std::size_t not_processed,
                                       const QString& contact_sheet)
    : QDialog(parent),
      ok_(ok),
      total_(total),
      failed_(failed),
      folder_(folder),
      contact_sheet_(contact_sheet),
      records_(std::move(records)),
      services_(services),
      integration_parent_(integration_parent) {
    const bool errors = !failed_.empty();
    const bool interrupted = not_processed > 0;
    QString heading;
    if (interrupted) heading = QString::fromUtf8("⚠  ") + qs(t("batch_summary_title_interrupted"));
    else if (errors) heading = QString::fromUtf8("⚠  ") + qs(t("batch_summary_title_errors", {{"n", failed_.size()}}));
    else heading = QString::fromUtf8("✓  ") + qs(t("batch_summary_title"));
    const SummaryParts parts = build_summary_top(
        this, {"batchsummary", qs(t(interrupted ? "batch_summary_title_interrupted" : "batch_summary_title")), heading,
               interrupted || errors ? ORANGE : CYAN,
               qs(t("batch_summary_count", {{"ok", ok_}, {"total", total_}, {"plural", ok_ > 1 ? "s" : ""}})),
               folder_.isEmpty() ? qs(t("batch_summary_source_folder")) : folder_, 0});
    heading_ = parts.heading;
    count_ = parts.count;
    folder_label_ = parts.location;
    if (interrupted) {
        not_processed_label_ = new QLabel(qs(t("batch_summary_not_processed", {{"n", not_processed}})), this);
        not_processed_label_->setFont(ui_font(11));
        not_processed_label_->setAlignment(Qt::AlignCenter);
        not_processed_label_->setStyleSheet(QString("color: %1; background: transparent;").arg(ORANGE));
        parts.layout->insertWidget(parts.layout->indexOf(count_) + 1, not_processed_label_);
    }

    if (!file_names.empty()) {
        QStringList lines = qs_list(file_names);
        if (errors) {
            lines << QString() << qs(t("batch_summary_errors_label"));
            for (const auto& f : failed_) lines << QString::fromUtf8("  • ") + qs(f);
        }
        names_ = summary_text_area(this, lines);
        names_->setStyleSheet(QString("QPlainTextEdit { background: %1; color: %2; border: none; }").arg(PANEL2, LABEL));
        show_whole_lines(names_, 6, 380);
        parts.layout->addWidget(names_, 1);
    }

    const SummaryButtons buttons = add_summary_buttons(this, parts.layout, !folder_.isEmpty(), !records_.empty());
    open_btn_ = buttons.open_folder;
    integrate_btn_ = buttons.integrate;
    close_btn_ = buttons.close;
    if (open_btn_) connect(open_btn_, &QPushButton::clicked, this, [this] { open_folder(); });
    if (integrate_btn_) connect(integrate_btn_, &QPushButton::clicked, this, [this] { integrate(); });
    if (!contact_sheet_.isEmpty()) {
        sheet_btn_ = summary_button(this, qs(t("batch_summary_open_sheet")), CYAN, PANEL2, true);
        buttons.row->insertWidget(open_btn_ ? 1 : 0, sheet_btn_);
        connect(sheet_btn_, &QPushButton::clicked, this, [this] { open_contact_sheet(); });
    }

    finish_summary(this);
}

void BatchSummaryDialog::open_folder() { open_folder_quietly(services_.open_folder, folder_); }

// Like the folder, the page is a convenience: a browser that does not start changes nothing.
void BatchSummaryDialog::open_contact_sheet() { open_folder_quietly(services_.open_page, contact_sheet_); }

void BatchSummaryDialog::integrate() {
    const auto records = records_;
    QPointer<QWidget> parent = integration_parent_ ? integration_parent_ : parentWidget();
    reject();
    open_integration_dialog(parent, records, services_);
    emit integration_opened();
}

BatchSummaryDialog* show_batch_summary(std::size_t ok, std::size_t total, const std::vector<std::string>& failed,
                                        const QString& folder, const std::vector<std::string>& file_names,
                                        std::vector<IconRecord> records, const Services& services, QWidget* parent,
                                        std::size_t not_processed, const QString& contact_sheet) {
    auto* dlg = new BatchSummaryDialog(ok, total, failed, folder, file_names, std::move(records), services, parent,
                                       parent, not_processed, contact_sheet);
    dlg->show();
    dlg->raise();
    return dlg;
}

}  // namespace elvarin
