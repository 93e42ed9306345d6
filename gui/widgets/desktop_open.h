#pragma once
// Showing a folder or a local page with the desktop's own programs, and what
// the user sees when none can: a short message naming the path, which can be
// selected and copied, so the folder or page can still be reached by hand.
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace elvarin {

// What a path is, for the message that says it could not be shown.
enum class OpenTarget { folder, page };

// Hands `path` to the desktop's opener: xdg-open where there is one (its exit
// status says whether some program took the path), otherwise the toolkit's.
// `failed` runs, now or once the opener has given up, when nothing took it.
// The path is one argument of the opener, never parsed by a shell.
void open_with_desktop(const QString& path, std::function<void()> failed);

// Runs `opener` (a service of the windows) on `path` and shows the failure
// message over `parent` when it throws or reports that nothing opened.
void open_or_explain(const std::function<void(const QString&, std::function<void()>)>& opener, const QString& path,
                     OpenTarget target, QWidget* parent);

// The failure message: the reason, the path (selectable) and Copy / Close.
QDialog* show_open_failure(QWidget* parent, OpenTarget target, const QString& path);

}  // namespace elvarin
