/*
 * Shows the result of an export and offers the next steps: opening the folder or handing the new
 * icons to the integration dialog. The constructor copies the folder, records and services into
 * the dialog, so the buttons work after the export code has returned. show_export_summary() builds
 * the dialog and shows it without waiting for an answer.
 */
#include "gui/animated/export_summary_dialog.h"

#include <QApplication>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

#include "app/palette.h"
#include "gui/widgets/desktop_open.h"
#include "gui/widgets/widget_style.h"
#include "gui/widgets/summary_frame.h"
#include "i18n/messages.h"

namespace elvarin {

ExportSummaryDialog::ExportSummaryDialog(int count, const QString& folder, const QStringList& names,
                                         std::vector<IconRecord> records, const Services& services, QWidget* parent)
    : QDialog(parent), folder_(folder), records_(std::move(records)), services_(services), integration_parent_(parent) {
    // The plural mark depends on the count: 3 passes an "s" to the message, 1 passes an empty
    // string.
    const SummaryParts parts = build_summary_top(
        this, {"summary", qs(t("export_summary_title")), QString::fromUtf8("✓  ") + qs(t("export_summary_title")), CYAN,
               qs(t("export_summary_count", {{"count", count}, {"plural", count > 1 ? "s" : ""}})), folder, 6});

    // A single name gets no list; only two or more names bring the card with the scrollable text
    // area.
    if (names.size() > 1) {
        auto* list_card = new QFrame(this);
        list_card->setObjectName("listcard");
        list_card->setStyleSheet(QString("QFrame#listcard { background: %1; border: 1px solid %2; border-radius: 6px; }").arg(PANEL2, BORDER));
        auto* list_lay = new QVBoxLayout(list_card);
        list_lay->setContentsMargins(6, 6, 6, 6);
        auto* list = summary_text_area(list_card, names);
        list->setObjectName("names");
        list->setStyleSheet(QString("QPlainTextEdit { background: %1; color: %2; border: none; }"
                                    "QScrollBar { background: %1; width: 10px; height: 10px; margin: 0; }"
                                    "QScrollBar::handle { background: %3; border-radius: 5px; min-height: 20px; min-width: 20px; }"
                                    "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                                    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
                                .arg(PANEL2, TEXT, BORDER));
        // Six whole lines stay visible even when a long name brings the horizontal bar.
        show_whole_lines(list, 6, 370);
        list_lay->addWidget(list);
        parts.layout->addWidget(list_card, 1);
    }

    // Integration is offered only when there is at least one record and the service has a function
    // to call. Otherwise the button pointer may be null, hence the test before connecting it.
    const SummaryButtons buttons =
        add_summary_buttons(this, parts.layout, true, !records_.empty() && bool(services_.open_integration));
    open_btn_ = buttons.open_folder;
    integrate_btn_ = buttons.integrate;
    close_btn_ = buttons.close;
    connect(open_btn_, &QPushButton::clicked, this, [this] { open_folder(); });
    if (integrate_btn_) connect(integrate_btn_, &QPushButton::clicked, this, [this] { integrate(); });

    finish_summary(this);
}

void ExportSummaryDialog::open_folder() { open_or_explain(services_.open_folder, folder_, OpenTarget::folder, this); }

// Everything needed is copied to locals before reject() closes the dialog, and no member is used
// afterwards. The integration window thus opens over the original parent, not over a dialog that
// is closing.
void ExportSummaryDialog::integrate() {
    auto opener = services_.open_integration;
    auto records = records_;
    QWidget* parent = integration_parent_;
    // Without a parent the active window is looked up while this dialog is still open, before
    // reject() changes which window is active.
    if (!parent) parent = QApplication::activeWindow();
    reject();
    if (opener) opener(parent, records);
}

// The count is taken as given and not compared with the number of names: a single animation passes
// 1 along with its full list.
ExportSummaryDialog* show_export_summary(int count, const QString& folder, const QStringList& names,
                                          std::vector<IconRecord> records, const Services& services, QWidget* parent) {
    auto* dlg = new ExportSummaryDialog(count, folder, names, std::move(records), services, parent);
    dlg->show();
    return dlg;
}

}  // namespace elvarin
