/*
 * Offers a newer version in a small dialog, opens its download address and restarts the program.
 * At start-up, startup_check_update hands a callback to run_update_check, and a STATE_NEWER result
 * leads through show_update_dialog to an UpdateWindow. Its Download button calls open_update_url,
 * which checks the address and passes it to the function held by url_opener(). restart_app stands
 * apart from that path: it takes the main windows down in a fixed order before exec_self.
 */
#include "gui/update/update_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/widgets/dark_style.h"
#include "gui/app/debug_console_window.h"
#include "platform/debug_log.h"
#include "gui/widgets/dialog_placement.h"
#include "gui/widgets/screen_fit.h"
#include "gui/app/main_window.h"
#include "app/palette.h"
#include "app/restart.h"
#include "gui/widgets/widget_style.h"
#include "app/version.h"
#include "i18n/messages.h"
#include "gui/update/update_poll.h"

namespace elvarin {

// The opener is created on first use and returned by reference, so an assignment to the result
// replaces it for the whole process.
UrlOpener& url_opener() {
    static UrlOpener opener = [](const QUrl& u) { return QDesktopServices::openUrl(u); };
    return opener;
}

void open_update_url(const std::string& url) {
    try {
        // The fallback passes through the same check as a given address, which leaves a single
        // path to the browser.
        const std::string checked = safe_download_url(url.empty() ? std::string(FALLBACK_DOWNLOAD_URL) : url);
        // An empty opener is skipped, since calling an empty std::function throws. StrictMode
        // makes a malformed address an invalid QUrl instead of letting Qt repair it into something
        // other than what was checked.
        if (auto& open = url_opener()) {
            if (!open(QUrl(qs(checked), QUrl::StrictMode))) dbg("Navigateur non démarré pour " + checked);
        }
    } catch (...) {
        // Not being able to start a browser must never disturb the user.
    }
}

// The address is stored as given; the check happens in open_update_url, when Download is clicked.
UpdateWindow::UpdateWindow(QWidget* owner, const std::string& latest, const std::string& url)
    : QDialog(owner), url_(url) {
    setWindowTitle(qs(t("update_dialog_title")));
    setModal(false);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString("QDialog { background: %1; }").arg(BG));

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 20, 24, 18);
    lay->setSpacing(12);

    heading_ = new QLabel(qs(t("update_dialog_title")), this);
    heading_->setFont(ui_font(14, true));
    heading_->setAlignment(Qt::AlignCenter);
    heading_->setStyleSheet(QString("color: %1; background: transparent;").arg(CYAN));
    lay->addWidget(heading_);

    message_ = new QLabel(qs(t("update_dialog_msg", {{"latest", latest}, {"current", APP_VERSION}})), this);
    message_->setFont(ui_font(10));
    message_->setAlignment(Qt::AlignCenter);
    message_->setStyleSheet(QString("color: %1; background: transparent;").arg(TEXT));
    lay->addWidget(message_, 0, Qt::AlignHCenter);
    // The 420 px dialog less its two 24 px side margins leaves 372 px, so text wrapped at 370 fits
    // without widening it.
    dialog_placement::wrap_at(message_, 370);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->addStretch(1);
    download_ = new QPushButton(qs(t("about_update_download")), this);
    download_->setFont(ui_font(10, true));
    download_->setCursor(Qt::PointingHandCursor);
    download_->setDefault(true);
    download_->setStyleSheet(QString("QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
                                     " padding: 6px 18px; }"
                                     "QPushButton:hover { background: %2; }")
                                 .arg(ORANGE, ORANGE_H) + focus_rule("QPushButton"));
    later_ = new QPushButton(qs(t("update_dialog_later")), this);
    later_->setFont(ui_font(10));
    later_->setCursor(Qt::PointingHandCursor);
    later_->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; border-radius: 4px;"
                                  " padding: 6px 18px; }"
                                  "QPushButton:hover { background: %3; }")
                              .arg(PANEL2, LABEL, PANEL) + focus_rule("QPushButton"));
    buttons->addWidget(download_);
    buttons->addWidget(later_);
    buttons->addStretch(1);
    lay->addLayout(buttons);

    // The address is used before close(), because closing also schedules the deletion of a window
    // made by show_update_dialog.
    connect(download_, &QPushButton::clicked, this, [this] {
        open_update_url(url_);
        close();
    });
    // Escape rejects the dialog, which closes it like Later.
    connect(later_, &QPushButton::clicked, this, &QDialog::close);

    // Runs after the layout is complete, since the height depends on the wrapped message. The size
    // it sets is what fit_to_screen then receives.
    dialog_placement::fit_width_then_height(this, 420);
    // Centred in the screen's free area, and never larger than it.
    fit_to_screen(this, size());
}

// The window deletes itself on closing, so the caller must not delete it, and should hold it in a
// QPointer if it keeps it. Each call makes a new window.
UpdateWindow* show_update_dialog(QWidget* owner, const std::string& latest, const std::string& url) {
    auto* w = new UpdateWindow(owner, latest, url);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->raise();
    return w;
}

// True means that the check was handed over, not that a newer version exists. The result comes
// later, or not at all if the owner is destroyed first.
bool startup_check_update(QWidget* owner, std::function<void(const UpdateResult&)> observed) {
    if (!startup_check_enabled()) return false;
    // With a null owner the poll belongs to the application and this guard stays null: a newer
    // version then opens no window, but `observed` is still called.
    QPointer<QWidget> guard(owner);
    run_update_check(
        [guard, observed = std::move(observed)](const UpdateResult& r) {
            // Up to date or unreachable: the start-up check stays silent.
            if (r.state == STATE_NEWER && guard)
                show_update_dialog(guard, r.latest.value_or(""), r.url.value_or(FALLBACK_DOWNLOAD_URL));
            if (observed) observed(r);
        },
        owner);
    return true;
}

// The test for a possible restart comes before any teardown, because closed windows could not be
// brought back.
void restart_app() {
    if (!can_restart()) {
        dbg("Redémarrage impossible : exécutable introuvable", "ERR");
        return;
    }
    const std::vector<std::string> args = own_arguments();
    hide_debug_console();
    try {
        // Collected first: deleting a window also deletes the windows it owns.
        std::vector<QPointer<MainWindow>> mains;
        // If deleting one window takes another in the list with it, that QPointer turns null and
        // the later delete does nothing.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<MainWindow*>(w)) mains.emplace_back(main);
        // The destructor stops the preview timer and waits for the preview
        // jobs, so no worker is cut off half-way through a file.
        for (const auto& main : mains) delete main.data();
    } catch (...) {
    }
    // Outside the try block, so the restart goes ahead even when the teardown threw.
    exec_self(args);
}

}  // namespace elvarin
