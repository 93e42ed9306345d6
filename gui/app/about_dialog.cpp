/*
 * Builds the modal About box and runs its live update check. The constructor lays the rows out
 * from top to bottom, starts a first check and only then sizes the window. Each check goes from
 * start_check, which puts the status line in its waiting state, to show_result, which turns the
 * answer into text, colour and buttons. The two share url_, the address behind the download
 * button, and the enabled state of the recheck button, which is off while a check is pending. A
 * result that arrives after the dialog is gone is dropped.
 */
#include "gui/app/about_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/widgets/dialog_placement.h"
#include "gui/widgets/screen_fit.h"
#include "app/palette.h"
#include "gui/widgets/widget_style.h"
#include "app/version.h"
#include "i18n/messages.h"
#include "gui/update/update_poll.h"
#include "gui/update/update_window.h"

namespace elvarin {

namespace {

// Width of the dialog and its least height. A wrapped text of TEXT_WRAP pixels centred in ABOUT_W
// leaves (400 - 340) / 2 = 30 pixels free on each side.
constexpr int ABOUT_W = 400;
constexpr int ABOUT_MIN_H = 320;
constexpr int TEXT_WRAP = 340;

// The label belongs to parent, which deletes it. Its transparent background lets the dialog's own
// colour show through.
QLabel* text_line(QWidget* parent, const QString& text, int pt, bool bold, const char* colour) {
    auto* l = new QLabel(text, parent);
    l->setFont(ui_font(pt, bold));
    l->setStyleSheet(QString("color: %1; background: transparent;").arg(colour));
    return l;
}

// The line sits in a layout of its own because the root layout has no side margins: the strip
// insets it by 24 pixels on each side, so 352 pixels of a 400 pixel dialog.
void add_separator(QWidget* parent, QVBoxLayout* lay) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QString("background: %1; border: none;").arg(PANEL2));
    auto* strip = new QHBoxLayout();
    strip->setContentsMargins(24, 4, 24, 4);
    strip->addWidget(line);
    lay->addLayout(strip);
}

void add_info_row(QWidget* parent, QVBoxLayout* lay, const QString& label, const QString& value) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(48, 0, 24, 0);
    row->setSpacing(8);
    QLabel* l = text_line(parent, label + " :", 9, false, SUBTEXT);
    // A minimum, not a fixed width: labels shorter than this leave their values aligned in one
    // column, while a longer translation widens its own row instead of being cut.
    l->setMinimumWidth(l->fontMetrics().averageCharWidth() * 10 + 8);
    QLabel* v = text_line(parent, value, 9, true, TEXT);
    // Lets the user select an address with the mouse and copy it.
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(l);
    row->addWidget(v, 1);
    lay->addLayout(row);
}

// With bold_white set, fg is ignored and the text is white and bold. The five values go in through
// one arg call, so a value is never searched for markers itself.
QString flat_button_style(const char* bg, const char* fg, const char* hover, bool bold_white = false) {
    return QString("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; padding: 5px 14px;%4 }"
                   "QPushButton:hover { background: %3; }"
                   "QPushButton:disabled { color: %5; }")
        .arg(bg, bold_white ? "white" : fg, hover, bold_white ? " font-weight: bold;" : "", SUBTEXT);
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(qs(t("about_dialog_title")));
    setWindowModality(Qt::ApplicationModal);
    setStyleSheet(QString("QDialog { background: %1; }").arg(BG));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 18, 0, 14);
    root->setSpacing(6);

    QLabel* name = text_line(this, "Elvarin", 20, true, CYAN);
    name->setAlignment(Qt::AlignCenter);
    root->addWidget(name);
    version_ = text_line(this, QString("Version ") + APP_VERSION, 10, false, SUBTEXT);
    version_->setAlignment(Qt::AlignCenter);
    root->addWidget(version_);
    QLabel* desc = text_line(this, qs(t("about_desc")), 9, false, LABEL);
    desc->setAlignment(Qt::AlignCenter);
    dialog_placement::wrap_at(desc, TEXT_WRAP);
    root->addWidget(desc, 0, Qt::AlignHCenter);
    add_separator(this, root);

    add_info_row(this, root, qs(t("about_lbl_product")), PRODUCT_LINE);
    add_info_row(this, root, qs(t("about_lbl_website")), MAKER_WEBSITE);
    add_info_row(this, root, qs(t("about_lbl_support")), SUPPORT_ADDRESS);
    add_separator(this, root);

    status_ = text_line(this, QString(), 9, true, TEXT);
    status_->setAlignment(Qt::AlignCenter);
    dialog_placement::wrap_at(status_, TEXT_WRAP);
    root->addWidget(status_, 0, Qt::AlignHCenter);
    auto* update_row = new QHBoxLayout();
    update_row->setSpacing(8);
    update_row->addStretch(1);
    download_ = new QPushButton(qs(t("about_update_download")), this);
    download_->setFont(ui_font(9, true));
    download_->setCursor(Qt::PointingHandCursor);
    download_->setStyleSheet(flat_button_style(ORANGE, "white", ORANGE_H, true));
    // Stays hidden until show_result reports a newer version.
    download_->hide();
    recheck_ = new QPushButton(qs(t("about_update_recheck")), this);
    recheck_->setFont(ui_font(9));
    recheck_->setCursor(Qt::PointingHandCursor);
    recheck_->setStyleSheet(flat_button_style(PANEL2, LABEL, PANEL));
    update_row->addWidget(download_);
    update_row->addWidget(recheck_);
    update_row->addStretch(1);
    root->addLayout(update_row);
    // The lambda reads url_ at the click, so it opens the address of the latest result, not the
    // one known when the button was built.
    connect(download_, &QPushButton::clicked, this, [this] { open_update_url(url_); });
    connect(recheck_, &QPushButton::clicked, this, [this] { start_check(); });

    add_separator(this, root);
    copyright_ = text_line(this, qs(t("about_copyright")), 8, false, SUBTEXT);
    copyright_->setAlignment(Qt::AlignCenter);
    dialog_placement::wrap_at(copyright_, TEXT_WRAP);
    root->addWidget(copyright_, 0, Qt::AlignHCenter);
    close_ = new QPushButton(qs(t("export_summary_close")), this);
    close_->setFont(ui_font(10));
    close_->setMinimumWidth(close_->fontMetrics().averageCharWidth() * 12 + 24);
    close_->setCursor(Qt::PointingHandCursor);
    close_->setStyleSheet(flat_button_style(PANEL2, LABEL, PANEL));
    // Escape rejects the dialog, which closes it the same way.
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    root->addSpacing(4);
    root->addWidget(close_, 0, Qt::AlignHCenter);

    // Comes before the sizing below, so the measured height already includes the checking text.
    start_check();

    resize(ABOUT_W, ABOUT_MIN_H);
    dialog_placement::fit_width_then_height(this, ABOUT_W, ABOUT_MIN_H);
    // Centred in the screen's free area, and never larger than it.
    fit_to_screen(this, size());
}

// Called by the constructor and by the recheck button. That button stays disabled until
// show_result runs, so a click cannot start a second check on top of a pending one.
void AboutDialog::start_check() {
    status_->setText(qs(t("about_update_checking")));
    status_->setStyleSheet(QString("color: %1; background: transparent;").arg(TEXT));
    dialog_placement::wrap_at(status_, TEXT_WRAP);
    recheck_->setEnabled(false);
    // Turns null when the dialog is deleted. show_about_dialog deletes it as soon as it closes,
    // possibly before the answer is in.
    QPointer<AboutDialog> guard(this);
    // The poll belongs to the main window, not to this dialog: a check keeps
    // running when the dialog is closed, and its result is then dropped.
    QObject* context = parentWidget() ? static_cast<QObject*>(parentWidget()->window()) : nullptr;
    run_update_check(
        [guard](const UpdateResult& r) {
            if (guard) guard->show_result(r);
        },
        context);
}

// Undoes the previous result first: without hiding the button and clearing url_, a recheck that
// finds nothing new would still offer the earlier download.
void AboutDialog::show_result(const UpdateResult& r) {
    download_->hide();
    url_.clear();
    // A newer version without an address of its own still gets a working button through
    // FALLBACK_DOWNLOAD_URL, and a missing version number becomes empty text.
    if (r.state == STATE_NEWER) {
        status_->setText(qs(t("about_update_available", {{"v", r.latest.value_or("")}})));
        status_->setStyleSheet(QString("color: %1; background: transparent;").arg(CYAN));
        url_ = r.url.value_or(FALLBACK_DOWNLOAD_URL);
        download_->show();
    } else if (r.state == STATE_UPTODATE) {
        status_->setText(qs(t("about_update_uptodate")));
        status_->setStyleSheet(QString("color: %1; background: transparent;").arg(TEXT));
    } else {
        // Every state other than newer and up to date ends here.
        status_->setText(qs(t("about_update_error")));
        status_->setStyleSheet(QString("color: %1; background: transparent;").arg(SUBTEXT));
    }
    dialog_placement::wrap_at(status_, TEXT_WRAP);
    recheck_->setEnabled(true);
    // A longer line in another language may wrap: keep it whole.
    dialog_placement::fit_width_then_height(this, ABOUT_W, ABOUT_MIN_H);
    // Emitted last, so a listener finds the text, the buttons and the size already final.
    emit check_finished();
}

void show_about_dialog(QWidget* parent) {
    // exec runs an event loop in which the parent, and the dialog with it, may be destroyed. The
    // pointer is then null and the delete below does nothing, instead of deleting twice.
    QPointer<AboutDialog> dialog = new AboutDialog(parent);
    dialog->exec();
    delete dialog.data();
}

}  // namespace elvarin
