/*
 * Builds a modal window that reports a finished export and offers up to three actions: open the
 * folder, integrate the icons, close. The constructor does all the layout and fixes the size last,
 * once the content is known. Two process-wide callbacks, replaceable through the static setters,
 * do the outside work. The integration callback must be set before a dialog is built for its
 * button to appear, while the folder callback has a default from the start.
 */
#include "animated/export_summary_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

#include "app/palette.h"
#include "app/style_widget.h"
#include "i18n/messages.h"

namespace elvarin {

namespace {

// A function-local static is built on first use, so the setter works however early it is called.
// It starts empty, which the constructor reads as no Integrate button.
ExportSummaryDialog::IntegrationOpener& integration_opener() {
    static ExportSummaryDialog::IntegrationOpener opener;
    return opener;
}

ExportSummaryDialog::FolderOpener& folder_opener() {
    static ExportSummaryDialog::FolderOpener opener = [](const QString& folder) {
        // Qt hands the folder to the desktop's opener (xdg-open on Linux) as a
        // plain argument: no shell ever sees the path.
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    return opener;
}

// The hover colour follows from the background text: CYAN and ORANGE have their own, and other
// backgrounds fall back to BORDER. The parent owns the button.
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

void ExportSummaryDialog::set_integration_opener(IntegrationOpener opener) { integration_opener() = std::move(opener); }
void ExportSummaryDialog::set_folder_opener(FolderOpener opener) { folder_opener() = std::move(opener); }

// The parent is also kept in integration_parent_, because the integration window must hang from it
// and not from this dialog, which closes first. As a child, the dialog does not outlive that
// parent.
ExportSummaryDialog::ExportSummaryDialog(int count, const QString& folder, const QStringList& names,
                                         std::vector<IconRecord> records, QWidget* parent)
    : QDialog(parent), folder_(folder), records_(std::move(records)), integration_parent_(parent) {
    // The dialog frees itself on closing, so it must be created with new and its pointer dropped
    // once it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(qs(t("export_summary_title")));
    setWindowModality(Qt::ApplicationModal);
    setObjectName("summary");
    // The object name keeps this background on the dialog; a bare rule would spread to the child
    // widgets.
    setStyleSheet(QString("QDialog#summary { background: %1; }").arg(BG));

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 20, 20, 16);
    lay->setSpacing(8);

    auto* heading = new QLabel(QString::fromUtf8("✓  ") + qs(t("export_summary_title")), this);
    heading->setFont(ui_font(15, true));
    heading->setStyleSheet(QString("color: %1;").arg(CYAN));
    heading->setAlignment(Qt::AlignCenter);
    lay->addWidget(heading);

    // The count is the caller's figure, not names.size(). The plural ending is empty for 0 and 1,
    // and "s" from 2 up.
    auto* count_line = new QLabel(qs(t("export_summary_count", {{"count", count}, {"plural", count > 1 ? "s" : ""}})), this);
    count_line->setObjectName("count");
    count_line->setFont(ui_font(11));
    count_line->setStyleSheet(QString("color: %1;").arg(TEXT));
    count_line->setAlignment(Qt::AlignCenter);
    lay->addWidget(count_line);

    auto* location = new QFrame(this);
    location->setObjectName("location");
    // QLabel derives from QFrame, so a plain QFrame rule would also draw this border around the
    // two labels inside.
    location->setStyleSheet(QString("QFrame#location { background: %1; border: 1px solid %2; border-radius: 6px; }").arg(PANEL, BORDER));
    auto* loc_lay = new QVBoxLayout(location);
    loc_lay->setContentsMargins(12, 8, 12, 8);
    auto* loc_title = new QLabel(qs(t("export_summary_location")), location);
    loc_title->setFont(ui_font(9, true));
    loc_title->setStyleSheet(QString("color: %1; border: none; background: transparent;").arg(CYAN));
    loc_lay->addWidget(loc_title);
    auto* path = new QLabel(folder, location);
    path->setObjectName("folder");
    path->setFont(ui_font(9));
    path->setWordWrap(true);
    path->setMaximumWidth(370);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    path->setStyleSheet(QString("color: %1; border: none; background: transparent;").arg(SUBTEXT));
    loc_lay->addWidget(path);
    lay->addWidget(location);

    // A list is worth its space from two names up; otherwise names is not shown at all.
    if (names.size() > 1) {
        auto* list_card = new QFrame(this);
        list_card->setObjectName("listcard");
        list_card->setStyleSheet(QString("QFrame#listcard { background: %1; border: 1px solid %2; border-radius: 6px; }").arg(PANEL2, BORDER));
        auto* list_lay = new QVBoxLayout(list_card);
        list_lay->setContentsMargins(6, 6, 6, 6);
        auto* list = new QPlainTextEdit(list_card);
        list->setObjectName("names");
        list->setReadOnly(true);
        list->setLineWrapMode(QPlainTextEdit::NoWrap);
        QFont mono("Consolas", 8);
        // The families are tried in order, and the style hint asks for some monospaced font if
        // none is installed.
        mono.setFamilies({"Consolas", "DejaVu Sans Mono", "Noto Sans Mono"});
        mono.setStyleHint(QFont::Monospace);
        list->setFont(mono);
        list->setPlainText(names.join('\n'));
        list->setStyleSheet(QString("QPlainTextEdit { background: %1; color: %2; border: none; }"
                                    "QScrollBar { background: %1; width: 10px; height: 10px; margin: 0; }"
                                    "QScrollBar::handle { background: %3; border-radius: 5px; min-height: 20px; min-width: 20px; }"
                                    "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                                    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
                                .arg(PANEL2, TEXT, BORDER));
        // Six whole lines stay visible even when a long name brings the horizontal bar.
        const QFontMetrics fm(mono);
        // Lines do not wrap, so the longest name decides whether a horizontal bar appears. With 8
        // px of margins, a 365 px name gives 373, above 370, and the bar's 10 px, as set in the
        // style sheet, are added to the height.
        int widest = 0;
        for (const QString& n : names) widest = std::max(widest, fm.horizontalAdvance(n));
        const int margins = 2 * list->frameWidth() + 2 * static_cast<int>(list->document()->documentMargin());
        const bool hbar = widest + margins > 370;
        list->setFixedHeight(fm.lineSpacing() * 6 + margins + (hbar ? 10 : 0) + 8);
        list_lay->addWidget(list);
        lay->addWidget(list_card, 1);
    }

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    open_btn_ = summary_button(this, qs(t("export_summary_open_folder")), BG, CYAN, true);
    connect(open_btn_, &QPushButton::clicked, this, [this] { open_folder(); });
    buttons->addWidget(open_btn_);
    // Decided once, while building: an opener installed later adds no button to this dialog.
    // Without records or an opener, integrate_btn_ stays nullptr.
    if (!records_.empty() && integration_opener()) {
        integrate_btn_ = summary_button(this, qs(t("batch_summary_integrate")), "white", ORANGE, true);
        connect(integrate_btn_, &QPushButton::clicked, this, [this] { integrate(); });
        buttons->addWidget(integrate_btn_);
    }
    close_btn_ = summary_button(this, qs(t("export_summary_close")), LABEL, PANEL2, false);
    connect(close_btn_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close_btn_);
    lay->addLayout(buttons);

    setMinimumWidth(420);
    // Sizing comes after the last widget is added, and the centring below needs the final width
    // and height. A 420 px dialog on a 1920 px screen starting at x = 0 goes to x = 750.
    adjustSize();
    setFixedSize(size().expandedTo(QSize(420, 0)));
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
}

void ExportSummaryDialog::open_folder() {
    try {
        // The opener may have been replaced by an empty function, in which case the button does
        // nothing.
        if (folder_opener()) folder_opener()(folder_);
    } catch (...) {
        // Opening the folder is a convenience; its failure is silent.
    }
}

void ExportSummaryDialog::integrate() {
    // Everything needed is copied to locals before reject(), since closing schedules this dialog's
    // deletion. The opener then works from the copies and no member is read after that point.
    auto opener = integration_opener();
    auto records = records_;
    QWidget* parent = integration_parent_;
    if (!parent) parent = QApplication::activeWindow();
    reject();
    if (opener) opener(parent, records);
}

ExportSummaryDialog* _show_export_summary(int count, const QString& folder, const QStringList& names,
                                          std::vector<IconRecord> records, QWidget* parent) {
    // With a null parent nothing else owns the dialog, and closing it is what frees it. show()
    // does not wait, so the caller gets the pointer while the window is still open.
    auto* dlg = new ExportSummaryDialog(count, folder, names, std::move(records), parent);
    dlg->show();
    return dlg;
}

}  // namespace elvarin
