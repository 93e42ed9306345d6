/*
 * Asks what to do about a file that already exists: overwrite it, skip it or cancel. Each button
 * goes through choose(), which stores the answer and closes the dialog, and ask_duplicate() gives
 * ask_modal() the getter that reads it back. The answer starts as cancel, so a window closed
 * without a button still reports cancel.
 */
#include "gui/catalogue/duplicate_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/widgets/dark_style.h"
#include "gui/widgets/modal_question.h"
#include "app/palette.h"
#include "gui/widgets/screen_fit.h"
#include "gui/widgets/widget_style.h"
#include "i18n/messages.h"

namespace elvarin {

namespace {

QPushButton* answer_button(QWidget* parent, const QString& text, const QString& fg, const QString& bg) {
    auto* b = new QPushButton(text, parent);
    b->setFont(ui_font(10));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(30);
    // The placeholders take bg, fg, BORDER in that order, the reverse of the first two parameters.
    b->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; padding: 4px 12px; }"
                             "QPushButton:hover { background: %3; }")
                         .arg(bg, fg, BORDER) + focus_rule("QPushButton"));
    return b;
}

}  // namespace

DuplicateDialog::DuplicateDialog(const std::string& file_name, QWidget* parent) : QDialog(parent) {
    setWindowTitle(qs(t("integ_dup_title")));
    setObjectName("duplicate");
    setStyleSheet(QString("QDialog#duplicate { background: %1; }").arg(BG));
    setWindowModality(Qt::WindowModal);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 18, 20, 14);
    lay->setSpacing(14);
    message_ = new QLabel(qs(t("integ_dup_msg", {{"fname", file_name}})), this);
    message_->setFont(ui_font(10));
    message_->setWordWrap(true);
    // With the width fixed, adjustSize() can work out how tall the wrapped message is.
    message_->setFixedWidth(380);
    message_->setStyleSheet(QString("color: %1;").arg(ORANGE));
    lay->addWidget(message_);

    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    overwrite_ = answer_button(this, qs(t("integ_dup_overwrite")), "white", "#c05030");
    skip_ = answer_button(this, qs(t("integ_dup_skip")), TEXT, PANEL2);
    cancel_ = answer_button(this, qs(t("common_cancel")), LABEL, PANEL2);
    row->addWidget(overwrite_);
    row->addWidget(skip_);
    row->addStretch(1);
    row->addWidget(cancel_);
    lay->addLayout(row);
    connect(overwrite_, &QPushButton::clicked, this, [this] { choose(OverwritePolicy::overwrite); });
    connect(skip_, &QPushButton::clicked, this, [this] { choose(OverwritePolicy::skip); });
    connect(cancel_, &QPushButton::clicked, this, [this] { choose(OverwritePolicy::cancel); });

    // Runs after the last widget is added, because setFixedSize() then freezes whatever size the
    // layout gave.
    adjustSize();
    setFixedSize(size());
    fit_to_screen(this, size());
}

// Cancel ends in accept() too, so the dialog's result code does not tell the answers apart; only
// answer_ does.
void DuplicateDialog::choose(OverwritePolicy answer) {
    answer_ = answer;
    accept();
}

OverwritePolicy ask_duplicate(QWidget* parent, const std::string& file_name) {
    return ask_modal(new DuplicateDialog(file_name, parent), &DuplicateDialog::answer, OverwritePolicy::cancel);
}

}  // namespace elvarin
