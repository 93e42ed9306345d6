/*
 * Shows the outcome of a batch run in an application-modal dialog and offers to open the output
 * folder or to go on to the integration dialog. The constructor builds everything once from its
 * arguments, and empty ones leave their part out: no names, no list; no folder, no open button; no
 * records, no integrate button. The dialog frees itself when closed, so integrate takes its own
 * copies before closing and handing over. The folder opener is one replaceable function shared by
 * all instances.
 */
#include "batch/batch_summary_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "app/palette.h"
#include "app/style_widget.h"
#include "catalogue/integration_dialog.h"
#include "i18n/messages.h"

namespace elvarin {

namespace {

// The static is set up on first use and returned by reference, so set_folder_opener can replace it
// for later calls.
BatchSummaryDialog::FolderOpener& folder_opener() {
    static BatchSummaryDialog::FolderOpener opener = [](const QString& folder) {
        // The desktop's opener (xdg-open on Linux, the shell's open action on
        // Windows) receives the folder as one argument; no shell parses it.
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    return opener;
}

// The hover colour follows from the background: cyan and orange each have their own, and others,
// such as PANEL2 of the close button, take BORDER.
QPushButton* summary_button(QWidget* parent, const QString& text, const QString& fg, const QString& bg, bool bold) {
    auto* b = new QPushButton(text, parent);
    b->setFont(ui_font(10, bold));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(32);
    b->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; padding: 4px 12px; }"
                             "QPushButton:hover { background: %3; }")
                         .arg(bg, fg, bg == CYAN ? "#1a98a8" : (bg == ORANGE ? ORANGE_H : BORDER)));
    return b;
}

}  // namespace

// An empty function is accepted: open_folder then does nothing.
void BatchSummaryDialog::set_folder_opener(FolderOpener opener) { folder_opener() = std::move(opener); }

BatchSummaryDialog::BatchSummaryDialog(std::size_t ok, std::size_t total, const std::vector<std::string>& failed,
                                       const QString& folder, const std::vector<std::string>& file_names,
                                       std::vector<IconRecord> records, QWidget* integration_parent, QWidget* parent)
    : QDialog(parent),
      ok_(ok),
      total_(total),
      failed_(failed),
      folder_(folder),
      records_(std::move(records)),
      integration_parent_(integration_parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(qs(t("batch_summary_title")));
    setWindowModality(Qt::ApplicationModal);
    setObjectName("batchsummary");
    setStyleSheet(QString("QDialog#batchsummary { background: %1; }").arg(BG));

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 20, 20, 16);
    lay->setSpacing(8);

    // The failed list decides the warning look, not a comparison of ok and total.
    const bool errors = !failed_.empty();
    heading_ = new QLabel(errors ? QString::fromUtf8("⚠  ") + qs(t("batch_summary_title_errors", {{"n", failed_.size()}}))
                                 : QString::fromUtf8("✓  ") + qs(t("batch_summary_title")),
                          this);
    heading_->setFont(ui_font(15, true));
    heading_->setStyleSheet(QString("color: %1;").arg(errors ? ORANGE : CYAN));
    heading_->setAlignment(Qt::AlignCenter);
    lay->addWidget(heading_);

    // The plural sign depends on ok alone: 0 and 1 give none, 2 gives "s".
    count_ = new QLabel(
        qs(t("batch_summary_count", {{"ok", ok_}, {"total", total_}, {"plural", ok_ > 1 ? "s" : ""}})), this);
    count_->setFont(ui_font(11));
    count_->setStyleSheet(QString("color: %1;").arg(TEXT));
    count_->setAlignment(Qt::AlignCenter);
    lay->addWidget(count_);

    auto* location = new QFrame(this);
    location->setObjectName("location");
    location->setStyleSheet(QString("QFrame#location { background: %1; border: 1px solid %2; }").arg(PANEL, BORDER));
    auto* loc_lay = new QVBoxLayout(location);
    loc_lay->setContentsMargins(12, 8, 12, 8);
    auto* loc_title = new QLabel(qs(t("export_summary_location")), location);
    loc_title->setFont(ui_font(9, true));
    loc_title->setStyleSheet(QString("color: %1; border: none; background: transparent;").arg(CYAN));
    loc_lay->addWidget(loc_title);
    // An empty folder stands for a run that wrote beside its pictures, which has no single place
    // to show or open.
    folder_label_ = new QLabel(folder_.isEmpty() ? qs(t("batch_summary_source_folder")) : folder_, location);
    folder_label_->setFont(ui_font(9));
    folder_label_->setWordWrap(true);
    folder_label_->setMaximumWidth(370);
    folder_label_->setAlignment(Qt::AlignLeft);
    folder_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folder_label_->setStyleSheet(QString("color: %1; border: none; background: transparent;").arg(SUBTEXT));
    loc_lay->addWidget(folder_label_);
    lay->addWidget(location);

    if (!file_names.empty()) {
        QStringList lines;
        for (const auto& n : file_names) lines << qs(n);
        // Failures follow the files after a blank line and a label: 2 files and 1 failure make 5
        // lines.
        if (errors) {
            lines << QString() << qs(t("batch_summary_errors_label"));
            for (const auto& f : failed_) lines << QString::fromUtf8("  • ") + qs(f);
        }
        names_ = new QPlainTextEdit(this);
        names_->setReadOnly(true);
        names_->setLineWrapMode(QPlainTextEdit::NoWrap);
        QFont mono("Consolas", 8);
        // The families are tried in order, and the monospace hint steers the choice when none is
        // installed.
        mono.setFamilies({"Consolas", "DejaVu Sans Mono", "Noto Sans Mono"});
        mono.setStyleHint(QFont::Monospace);
        names_->setFont(mono);
        names_->setPlainText(lines.join('\n'));
        // Room for about six lines whatever the count: at a line spacing of 13 px that is 90 px,
        // and longer lists scroll.
        names_->setFixedHeight(QFontMetrics(mono).lineSpacing() * 6 + 12);
        names_->setStyleSheet(QString("QPlainTextEdit { background: %1; color: %2; border: none; }").arg(PANEL2, LABEL));
        lay->addWidget(names_, 1);
    }

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    if (!folder_.isEmpty()) {
        open_btn_ = summary_button(this, qs(t("export_summary_open_folder")), BG, CYAN, true);
        connect(open_btn_, &QPushButton::clicked, this, [this] { open_folder(); });
        buttons->addWidget(open_btn_);
    }
    if (!records_.empty()) {
        integrate_btn_ = summary_button(this, qs(t("batch_summary_integrate")), "white", ORANGE, true);
        connect(integrate_btn_, &QPushButton::clicked, this, [this] { integrate(); });
        buttons->addWidget(integrate_btn_);
    }
    close_btn_ = summary_button(this, qs(t("export_summary_close")), LABEL, PANEL2, false);
    connect(close_btn_, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects too
    buttons->addWidget(close_btn_);
    lay->addLayout(buttons);

    setMinimumWidth(420);
    adjustSize();
    // The layout's size is taken once and then locked, at least 420 px wide; the 0 leaves the
    // height alone, so 380 × 300 would become 420 × 300.
    setFixedSize(size().expandedTo(QSize(420, 0)));
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        // The screen's origin is added because screens share one coordinate space: on a screen at
        // x = 1920 and 1920 px wide, a 420 px dialog goes to 1920 + 750 = 2670.
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
}

void BatchSummaryDialog::open_folder() {
    try {
        if (folder_opener()) folder_opener()(folder_);
    } catch (...) {
        // Opening the folder is a convenience; its failure is silent.
    }
}

// reject() also marks the dialog for deletion, so the records and the parent are fetched into
// locals first. The QPointer turns null if that widget is destroyed in the meantime.
void BatchSummaryDialog::integrate() {
    const auto records = records_;
    QPointer<QWidget> parent = integration_parent_ ? integration_parent_ : parentWidget();
    reject();
    _open_integration_dialog(parent, records);
    emit integration_opened();
}

// Returns at once, as show() doesn't wait for the user. The dialog deletes itself on closing, so
// the pointer must not be used after that. The same parent serves this dialog and the later
// integration dialog.
BatchSummaryDialog* _show_batch_summary(std::size_t ok, std::size_t total, const std::vector<std::string>& failed,
                                        const QString& folder, const std::vector<std::string>& file_names,
                                        std::vector<IconRecord> records, QWidget* parent) {
    auto* dlg = new BatchSummaryDialog(ok, total, failed, folder, file_names, std::move(records), parent, parent);
    dlg->show();
    dlg->raise();
    return dlg;
}

}  // namespace elvarin
