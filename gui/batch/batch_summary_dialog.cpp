/*
 * Lays out the report of a finished or interrupted batch run and offers what can follow it:
 * opening the folder, opening the contact sheet or integrating the icons. The constructor does
 * nearly all the work, from shared summary helpers, and decides by its arguments which labels and
 * buttons exist; those without a purpose stay null. The button handlers go through the services
 * handed in. show_batch_summary() creates the dialog, shows it and returns without waiting for an
 * answer.
 */
#include "gui/batch/batch_summary_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "app/palette.h"
#include "gui/widgets/desktop_open.h"
#include "gui/widgets/widget_style.h"
#include "gui/widgets/summary_frame.h"
#include "gui/catalogue/integration_dialog.h"
#include "i18n/messages.h"

namespace elvarin {

// Lists and texts are kept as members because the accessors and the button handlers use them after
// the constructor's arguments are gone. The order of construction matters: the top part supplies
// the layout and the labels that the later lines are placed against.
BatchSummaryDialog::BatchSummaryDialog(std::size_t ok, std::size_t total, const std::vector<std::string>& failed,
                                       const QString& folder, const std::vector<std::string>& file_names,
                                       std::vector<IconRecord> records, const Services& services,
                                       QWidget* integration_parent, QWidget* parent, std::size_t not_processed,
                                       const QString& contact_sheet, const std::vector<std::string>& reasons)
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
    // Interruption takes precedence over errors in the title, the heading and the count. With ok =
    // 5, total = 5 and not_processed = 35, the count line receives 5 done out of 5 + 35 = 40
    // asked.
    const bool interrupted = not_processed > 0;
    QString heading;
    if (interrupted) heading = QString::fromUtf8("⚠  ") + qs(t("batch_summary_title_interrupted"));
    else if (errors) heading = QString::fromUtf8("⚠  ") + qs(t("batch_summary_title_errors", {{"n", failed_.size()}}));
    else heading = QString::fromUtf8("✓  ") + qs(t("batch_summary_title"));
    // An interrupted run counts pictures against those asked for, and files
    // apart: "5 / 5 files" after 40 pictures asked and 240 files read wrong.
    const QString count =
        interrupted ? qs(t("batch_summary_pictures_done", {{"done", ok_}, {"asked", total_ + not_processed}}))
                    : qs(t("batch_summary_count", {{"ok", ok_}, {"total", total_}, {"plural", ok_ > 1 ? "s" : ""}}));
    // Orange marks an interrupted run or one with failures, cyan a complete one. An empty folder
    // means the icons went beside their sources, and a fixed text says so in place of a path.
    const SummaryParts parts = build_summary_top(
        this, {"batchsummary", qs(t(interrupted ? "batch_summary_title_interrupted" : "batch_summary_title")), heading,
               interrupted || errors ? ORANGE : CYAN, count,
               folder_.isEmpty() ? qs(t("batch_summary_source_folder")) : folder_, 0});
    heading_ = parts.heading;
    count_ = parts.count;
    folder_label_ = parts.location;
    // Inserts a centred line just below the widget at after_index. Callers look the index up at
    // the time of the call, since each insertion shifts what follows.
    auto add_line = [&](const QString& text, const char* colour, int after_index) {
        auto* l = new QLabel(text, this);
        l->setFont(ui_font(11));
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        l->setStyleSheet(QString("color: %1; background: transparent;").arg(colour));
        parts.layout->insertWidget(after_index + 1, l);
        return l;
    };
    // Gives the order count, files written, pictures not processed. The second line is placed
    // relative to the first, so the first must already be in the layout.
    if (interrupted) {
        files_written_label_ =
            add_line(qs(t("batch_summary_files_written", {{"n", file_names.size()}})), TEXT, parts.layout->indexOf(count_));
        not_processed_label_ = add_line(qs(t("batch_summary_not_processed", {{"n", not_processed}})), ORANGE,
                                        parts.layout->indexOf(files_written_label_));
    }
    if (!contact_sheet_.isEmpty()) {
        // Named under the folder, in the location card: the page can be found
        // by hand when no browser opens it.
        sheet_label_ = new QLabel(qs(t("batch_summary_sheet_at", {{"path", std_string(contact_sheet_)}})),
                                  folder_label_->parentWidget());
        sheet_label_->setObjectName("sheetpath");
        sheet_label_->setFont(ui_font(9));
        sheet_label_->setWordWrap(true);
        // Wraps at the same width as the folder path above it, so a long page path does not widen
        // the card.
        sheet_label_->setMaximumWidth(folder_label_->maximumWidth());
        // Lets the path be selected and copied by hand.
        sheet_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        sheet_label_->setStyleSheet(QString("color: %1; border: none; background: transparent;").arg(SUBTEXT));
        folder_label_->parentWidget()->layout()->addWidget(sheet_label_);
    }

    if (!file_names.empty()) {
        QStringList lines = qs_list(file_names);
        // The failures follow the written files in the same box, after a blank line and a label.
        if (errors) {
            lines << QString() << qs(t("batch_summary_errors_label"));
            for (std::size_t i = 0; i < failed_.size(); ++i) {
                QString line = QString::fromUtf8("  • ") + qs(failed_[i]);
                // reasons may be shorter than failed_ or hold empty entries; such a picture is
                // listed by name alone. Otherwise the line reads "  • cat.png : reason".
                if (i < reasons.size() && !reasons[i].empty()) line += " : " + qs(reasons[i]);
                lines << line;
            }
        }
        names_ = summary_text_area(this, lines);
        names_->setStyleSheet(QString("QPlainTextEdit { background: %1; color: %2; border: none; }").arg(PANEL2, LABEL));
        show_whole_lines(names_, 6, 380);
        parts.layout->addWidget(names_, 1);
    }

    // The two flags decide whether the folder and integration buttons are made, hence the null
    // tests before connecting them.
    const SummaryButtons buttons = add_summary_buttons(this, parts.layout, !folder_.isEmpty(), !records_.empty());
    open_btn_ = buttons.open_folder;
    integrate_btn_ = buttons.integrate;
    close_btn_ = buttons.close;
    if (open_btn_) connect(open_btn_, &QPushButton::clicked, this, [this] { open_folder(); });
    if (integrate_btn_) connect(integrate_btn_, &QPushButton::clicked, this, [this] { integrate(); });
    if (!contact_sheet_.isEmpty()) {
        sheet_btn_ = summary_button(this, qs(t("batch_summary_open_sheet")), CYAN, PANEL2, true);
        // Goes second, after the folder button, or first when there is no folder to open.
        buttons.row->insertWidget(open_btn_ ? 1 : 0, sheet_btn_);
        connect(sheet_btn_, &QPushButton::clicked, this, [this] { open_contact_sheet(); });
    }

    finish_summary(this);
}

void BatchSummaryDialog::open_folder() { open_or_explain(services_.open_folder, folder_, OpenTarget::folder, this); }

void BatchSummaryDialog::open_contact_sheet() {
    open_or_explain(services_.open_page, contact_sheet_, OpenTarget::page, this);
}

// Hands the icons over to the integration dialog and closes the summary first, so that the two do
// not stack. The records are copied to a local before closing. The dialog opens over
// integration_parent_ if one was given, else over this dialog's parent; the QPointer turns null if
// that window is deleted in the meantime.
void BatchSummaryDialog::integrate() {
    const auto records = records_;
    QPointer<QWidget> parent = integration_parent_ ? integration_parent_ : parentWidget();
    reject();
    open_integration_dialog(parent, records, services_);
    emit integration_opened();
}

// Uses one window both as the Qt parent, which owns the dialog, and as the one the integration
// dialog opens over. The returned pointer is for watching or driving the dialog while it is open.
BatchSummaryDialog* show_batch_summary(std::size_t ok, std::size_t total, const std::vector<std::string>& failed,
                                        const QString& folder, const std::vector<std::string>& file_names,
                                        std::vector<IconRecord> records, const Services& services, QWidget* parent,
                                        std::size_t not_processed, const QString& contact_sheet,
                                        const std::vector<std::string>& reasons) {
    auto* dlg = new BatchSummaryDialog(ok, total, failed, folder, file_names, std::move(records), services, parent,
                                       parent, not_processed, contact_sheet, reasons);
    dlg->show();
    dlg->raise();
    return dlg;
}

}  // namespace elvarin
