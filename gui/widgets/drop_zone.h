#pragma once
// The framed label of each tab that takes pictures: dropped from the file
// manager (as URLs or as the brace-quoted text form) or chosen by a click.
#include <QFrame>
#include <QStringList>

class QLabel;
class QMimeData;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMouseEvent;
class QKeyEvent;

namespace elvarin {

class DropZone : public QFrame {
    Q_OBJECT
public:
    explicit DropZone(QWidget* parent);

    void set_message(const QString& text, const QString& colour);
    QString message() const;
    QLabel* label() const { return label_; }

    // The paths a drop carries: local files of its URLs, else its text parsed
    // the brace-quoted way; only existing regular files remain.
    static QStringList paths_of(const QMimeData& data);

signals:
    void clicked();
    void dropped(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // Enter, Return and Space act as a click, so the zone works from the keyboard.
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLabel* label_;
};

}  // namespace elvarin
