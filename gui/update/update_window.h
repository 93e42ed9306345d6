#pragma once
// The update offer after start-up, opening the download address, and the
// program's restart.
#include <QDialog>
#include <QString>
#include <QUrl>
#include <functional>
#include <string>

#include "update/update_check.h"

class QLabel;
class QPushButton;

namespace elvarin {

// What opens an address in the user's web browser (QDesktopServices by
// default). Tests put their own here, so no browser ever starts.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener& url_opener();

// Opens the download address in the browser; an empty address opens the
// maker's home page. The address goes through safe_download_url once more,
// so only the maker's https pages can ever be opened from here. A browser that
// does not start is ignored.
void open_update_url(const std::string& url);

// The small, non-modal offer of a newer version.
class UpdateWindow : public QDialog {
    Q_OBJECT
public:
    UpdateWindow(QWidget* owner, const std::string& latest, const std::string& url);

    QLabel* heading() const { return heading_; }
    QLabel* message() const { return message_; }
    QPushButton* download_button() const { return download_; }
    QPushButton* later_button() const { return later_; }
    const std::string& download_url() const { return url_; }

private:
    QLabel* heading_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* later_ = nullptr;
    std::string url_;
};

// Opens the update window (deleted when closed) over `owner` and returns it.
UpdateWindow* show_update_dialog(QWidget* owner, const std::string& latest, const std::string& url);

// The silent check after start-up: nothing at all when ELVARIN_NO_UPDATE_CHECK
// is set to a non-empty value (returns false); otherwise a background check
// whose only visible outcome is the update window, for a newer version.
// `observed`, when given, sees every result after it was handled (tests).
bool startup_check_update(QWidget* owner, std::function<void(const UpdateResult&)> observed = {});

// Stops the preview, closes the debug console, destroys the main window and
// starts the program again with the same arguments; this process ends at
// once. When the program cannot be started again, nothing is torn down and
// the call returns.
void restart_app();

}  // namespace elvarin
