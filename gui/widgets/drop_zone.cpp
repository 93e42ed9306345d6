/*
 * Turns drops, clicks and key presses into two signals, `dropped` with a list of existing files
 * and `clicked`, and leaves the rest to the receiver. While something is dragged over the zone
 * only the kind of data is checked; the paths are read and filtered once it is let go. The label
 * inside doubles as a message line whose text and colour the owner can change.
 */
#include "gui/widgets/drop_zone.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

#include "app/drop_paths.h"
#include "app/palette.h"
#include "gui/widgets/widget_style.h"
#include "i18n/messages.h"

namespace elvarin {

namespace {

// Text is the fallback: it is read when there are no URLs, or when none of them is a local file,
// as with a link dragged from a browser.
QStringList candidates(const QMimeData& data) {
    QStringList out;
    if (data.hasUrls()) {
        for (const QUrl& u : data.urls())
            if (u.isLocalFile()) out << u.toLocalFile();
        if (!out.isEmpty()) return out;
    }
    if (data.hasText()) {
        for (const auto& p : split_drop_text(data.text().toStdString())) out << qs(p);
    }
    return out;
}

}  // namespace

DropZone::DropZone(QWidget* parent) : QFrame(parent) {
    setObjectName("dropzone");
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    // Lets the zone take focus by Tab and by click; without it keyPressEvent() would never be
    // reached. Both border rules are 2px, so focus changes only the colour.
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QString("QFrame#dropzone { background: %1; border: 2px solid %2; border-radius: 6px; }"
                          "QFrame#dropzone:focus { border: 2px solid %3; }")
                      .arg(PANEL, CYAN, FOCUS_RING));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    label_ = new QLabel(qs(t("dropzone_text")), this);
    label_->setAlignment(Qt::AlignCenter);
    label_->setFixedHeight(88);
    label_->setWordWrap(true);
    label_->setFont(ui_font(10));
    label_->setStyleSheet(QString("color: %1; background: transparent; border: none;").arg(LABEL));
    lay->addWidget(label_);
}

void DropZone::set_message(const QString& text, const QString& colour) {
    label_->setText(text);
    label_->setStyleSheet(QString("color: %1; background: transparent; border: none;").arg(colour));
}

QString DropZone::message() const { return label_->text(); }

QStringList DropZone::paths_of(const QMimeData& data) {
    QStringList files;
    for (const QString& p : candidates(data))
        if (QFileInfo(p).isFile()) files << p;
    return files;
}

void DropZone::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls() || e->mimeData()->hasText()) e->acceptProposedAction();
}

void DropZone::dragMoveEvent(QDragMoveEvent* e) {
    if (e->mimeData()->hasUrls() || e->mimeData()->hasText()) e->acceptProposedAction();
}

void DropZone::dropEvent(QDropEvent* e) {
    const QStringList files = paths_of(*e->mimeData());
    // Accepted even when no file remains, so the source sees the drop as finished.
    e->acceptProposedAction();
    // A drop that names no existing file (a folder, a vanished file) is ignored quietly.
    if (!files.isEmpty()) emit dropped(files);
}

void DropZone::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // A key held down repeats; only its first press clicks, or the receiver would be
            // called over and over.
            if (e->isAutoRepeat()) break;
            e->accept();
            emit clicked();
            return;
        default: break;
    }
    QFrame::keyPressEvent(e);
}

void DropZone::mouseReleaseEvent(QMouseEvent* e) {
    // The release must happen inside the zone: pressing, sliding off and letting go cancels the
    // click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
    QFrame::mouseReleaseEvent(e);
}

}  // namespace elvarin
