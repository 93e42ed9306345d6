/*
 * Starts the desktop's opener without waiting for it, and turns whatever way it fails into one
 * callback. open_or_explain() builds that callback, which shows the failure dialog, and passes it
 * to the opener it is given. As the answer may come long after the call, the process and the
 * dialog both live on the heap and delete themselves, and the parent window is held by a pointer
 * that notices its end.
 */
#include "gui/widgets/desktop_open.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

#include "app/palette.h"
#include "gui/widgets/dark_style.h"
#include "gui/widgets/screen_fit.h"
#include "gui/widgets/widget_style.h"
#include "i18n/messages.h"

namespace elvarin {

void open_with_desktop(const QString& path, std::function<void()> failed) {
    const QString url = QUrl::fromLocalFile(path).toString();
    const QString xdg_open = QStandardPaths::findExecutable("xdg-open");
    if (xdg_open.isEmpty()) {
        // `failed` may be an empty function, hence the test before each call; an empty one would
        // throw.
        if (!QDesktopServices::openUrl(QUrl(url)) && failed) failed();
        return;
    }
    // xdg-open returns once a program has the path (or none would take it):
    // its exit status is the only sign of "no method available".
    auto* process = new QProcess();
    process->setProgram(xdg_open);
    process->setArguments({url});
    process->setStandardOutputFile(QProcess::nullDevice());
    // A crash counts as a failure just like a non-zero exit status. The process has no parent, so
    // it must delete itself in whichever handler ends it.
    QObject::connect(process, &QProcess::finished, process, [process, failed](int code, QProcess::ExitStatus status) {
        if ((status != QProcess::NormalExit || code != 0) && failed) failed();
        process->deleteLater();
    });
    // After a failed start `finished` never comes, so this is the place to report and clean up.
    // Other errors are left alone: a crash is followed by `finished`, and handling it here too
    // would report it twice.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        if (failed) failed();
        process->deleteLater();
    });
    process->start();
}

void open_or_explain(const std::function<void(const QString&, std::function<void()>)>& opener, const QString& path,
                     OpenTarget target, QWidget* parent) {
    // The parent may be closed before the opener gives up; the pointer then reads null and the
    // message opens without a parent.
    QPointer<QWidget> over = parent;
    auto explain = [over, target, path] { show_open_failure(over, target, path); };
    if (!opener) {
        explain();
        return;
    }
    try {
        opener(path, explain);
    } catch (const std::exception&) {
        explain();
    }
}

// Returns at once with the dialog open; closing it deletes it, so the returned pointer is good
// only until then.
QDialog* show_open_failure(QWidget* parent, OpenTarget target, const QString& path) {
    auto* dlg = new QDialog(parent);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setObjectName("openfailure");
    dlg->setWindowTitle(qs(t("open_failed_title")));
    dlg->setStyleSheet(QString("QDialog#openfailure { background: %1; }").arg(BG));
    auto* lay = new QVBoxLayout(dlg);
    lay->setContentsMargins(18, 16, 18, 14);
    lay->setSpacing(10);
    auto* why = make_label(dlg, qs(t(target == OpenTarget::folder ? "open_failed_folder" : "open_failed_page")), true);
    why->setObjectName("reason");
    why->setWordWrap(true);
    lay->addWidget(why);
    // A read-only line: the whole path is there to select, however long.
    auto* shown = new QLineEdit(path, dlg);
    shown->setObjectName("path");
    shown->setReadOnly(true);
    shown->setFont(ui_font(10));
    // Setting the text leaves the cursor at its end; moving it back shows a long path from its
    // beginning.
    shown->setCursorPosition(0);
    // As wide as the path plus 24 pixels, held between 360 and 720: a path of 500 pixels asks for
    // 524, one of 900 gets 720 and scrolls inside the line.
    shown->setMinimumWidth(std::min(720, std::max(360, shown->fontMetrics().horizontalAdvance(path) + 24)));
    shown->setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 3px; padding: 3px 6px; }")
                             .arg(PANEL2, TEXT, BORDER) +
                         focus_rule("QLineEdit"));
    lay->addWidget(shown);
    auto* row = new QHBoxLayout();
    auto* copy = make_flat_button(dlg, qs(t("copy_path")), TEXT, PANEL2, false, 30, 12);
    copy->setObjectName("copypath");
    auto* close = make_flat_button(dlg, qs(t("export_summary_close")), LABEL, PANEL2, false, 30, 12);
    close->setObjectName("close");
    QObject::connect(copy, &QPushButton::clicked, dlg, [path] { QApplication::clipboard()->setText(path); });
    QObject::connect(close, &QPushButton::clicked, dlg, &QDialog::accept);
    row->addWidget(copy);
    row->addStretch(1);
    row->addWidget(close);
    lay->addLayout(row);
    dlg->setWindowModality(Qt::WindowModal);
    dlg->adjustSize();
    fit_to_screen(dlg, dlg->sizeHint());
    dlg->show();
    dlg->raise();
    return dlg;
}

}  // namespace elvarin
