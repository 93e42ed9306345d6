/*
 * Asks, in a window-modal dialog, what a batch should do with outputs that already exist, and
 * turns the answer into an OverwritePolicy. The constructor lays out the count, a sample of the
 * names and three buttons. Each button goes through choose, which stores the policy and then ends
 * the dialog, so the policy getter that ask_existing_files hands to ask_modal reads the final
 * answer.
 */
#include "gui/batch/existing_files_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/widgets/dark_style.h"
#include "gui/widgets/modal_question.h"
#include "app/palette.h"
#include "gui/widgets/screen_fit.h"
#include "gui/widgets/widget_style.h"
#include "batch/batch_precheck.h"
#include "i18n/messages.h"

namespace elvarin {

namespace {

// Callers give the text colour before the background, while the style sheet numbers the background
// first, so the arg call swaps the two.
QPushButton* policy_button(QWidget* parent, const QString& text, const QString& fg, const QString& bg, int chars) {
    auto* b = new QPushButton(text, parent);
    b->setFont(ui_font(10));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(30);
    b->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; padding: 4px 8px; }"
                             "QPushButton:hover { background: %3; }")
                         .arg(bg, fg, BORDER) + focus_rule("QPushButton"));
    // At least `chars` digits wide, and always as wide as the text needs.
    b->ensurePolished();
    // The 16 px are the 8 px of padding on both sides: with digits 7 px wide, 14 characters ask
    // for 14 * 7 + 16 = 114 px. The button is polished first so that its size hint already counts
    // the style sheet.
    b->setMinimumWidth(std::max(QFontMetrics(b->font()).horizontalAdvance(QLatin1Char('0')) * chars + 16,
                                b->sizeHint().width()));
    return b;
}

}  // namespace

ExistingFilesDialog::ExistingFilesDialog(const std::vector<std::string>& names, QWidget* parent) : QDialog(parent) {
    setWindowTitle(qs(t("batch_files_exist_title")));
    // The selector in the style sheet matches this name, which keeps the background rule on the
    // dialog itself and off its children.
    setObjectName("existing");
    setStyleSheet(QString("QDialog#existing { background: %1; }").arg(BG));
    setWindowModality(Qt::WindowModal);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 16, 20, 14);
    lay->setSpacing(10);

    count_ = new QLabel(qs(t("batch_files_exist_count", {{"n", names.size()}})), this);
    count_->setFont(ui_font(11, true));
    count_->setStyleSheet(QString("color: %1;").arg(ORANGE));
    lay->addWidget(count_);

    // The sample ends with a line of its own; the label shows the lines only.
    std::string sample = conflict_sample_text(names);
    while (!sample.empty() && sample.back() == '\n') sample.pop_back();
    sample_ = new QLabel(qs(sample), this);
    QFont mono("Consolas", 9);
    mono.setFamilies({"Consolas", "DejaVu Sans Mono", "Noto Sans Mono"});
    mono.setStyleHint(QFont::Monospace);
    sample_->setFont(mono);
    sample_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    sample_->setStyleSheet(QString("color: %1; background: %2; padding: 6px;").arg(SUBTEXT, PANEL));
    lay->addWidget(sample_);

    auto* ask = new QLabel(qs(t("batch_ask_what")), this);
    ask->setFont(ui_font(10));
    ask->setStyleSheet(QString("color: %1;").arg(TEXT));
    lay->addWidget(ask);
    lay->addStretch(1);

    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    overwrite_ = policy_button(this, qs(t("batch_overwrite_all")), "white", "#c05030", 14);
    skip_ = policy_button(this, qs(t("batch_skip_existing")), TEXT, PANEL2, 16);
    cancel_ = policy_button(this, qs(t("batch_cancel")), LABEL, PANEL2, 10);
    row->addWidget(overwrite_);
    row->addWidget(skip_);
    row->addStretch(1);
    row->addWidget(cancel_);
    lay->addLayout(row);

    connect(overwrite_, &QPushButton::clicked, this, [this] { choose(OverwritePolicy::overwrite); });
    connect(skip_, &QPushButton::clicked, this, [this] { choose(OverwritePolicy::skip); });
    connect(cancel_, &QPushButton::clicked, this, [this] { choose(OverwritePolicy::cancel); });

    const int shown = static_cast<int>(std::min<std::size_t>(names.size(), 5));
    // 440 px wide, or wider when the buttons' translations need it.
    layout()->activate();
    // The height grows by 18 px per name up to five: 2 names ask for 236 px, 5 or 50 names for
    // 290. The layout is activated first so that its minimum size is current when it is compared.
    setFixedSize(std::max(440, layout()->minimumSize().width()), std::max(200 + 18 * shown, layout()->minimumSize().height()));
    fit_to_screen(this, size());
    // A little above the centre: placed as if it were 300 px high.
    const QRect a = available_area(this);
    // The inner max keeps the upper bound from dropping below a.y() when the dialog is taller than
    // the screen area, because std::clamp needs its low bound not to exceed the high one.
    move(x(), std::clamp(a.y() + (a.height() - 300) / 2, a.y(), std::max(a.y(), a.y() + a.height() - height())));
}

// The policy is stored first because accept and reject end the dialog. Cancel takes the same way
// out as Escape.
void ExistingFilesDialog::choose(OverwritePolicy p) {
    policy_ = p;
    if (p == OverwritePolicy::cancel) reject();
    else accept();
}

OverwritePolicy ask_existing_files(QWidget* parent, const std::vector<std::string>& names) {
    return ask_modal(new ExistingFilesDialog(names, parent), &ExistingFilesDialog::policy, OverwritePolicy::cancel);
}

}  // namespace elvarin
