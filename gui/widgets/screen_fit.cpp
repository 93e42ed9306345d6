#include "gui/widgets/screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "app/window_fit.h"

namespace elvarin {

namespace {

std::optional<QRect>& area_override() {
    static std::optional<QRect> area;
    return area;
}

FrameMargins frame_of(const QWidget* w) {
    if (w->isVisible() && w->windowHandle()) {
        const QMargins m = w->windowHandle()->frameMargins();
        if (!m.isNull()) return {m.left(), m.top(), m.right(), m.bottom()};
    }
    // Offscreen and before the window manager answers there is no frame yet.
    if (QGuiApplication::platformName() == "offscreen" && !area_override()) return {};
    return TYPICAL_FRAME;
}

// Moves the window's layout into a scroll area that fills the window.
void scroll_content(QWidget* w) {
    if (w->property("elvarin_scrolled").toBool() || !w->layout()) return;
    w->setProperty("elvarin_scrolled", true);
    auto* inner = new QWidget();
    inner->setObjectName(w->objectName() + "_content");
    inner->setLayout(w->layout());  // takes the layout and its widgets over
    auto* scroll = new QScrollArea(w);
    scroll->setObjectName("fitscroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    auto* outer = new QVBoxLayout(w);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

class RefitOnShow : public QObject {
public:
    RefitOnShow(QWidget* w, bool at_top) : QObject(w), at_top_(at_top) { w->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && !done_) {
            done_ = true;
            QPointer<QWidget> w = static_cast<QWidget*>(o);
            // The real frame is known once the window manager has mapped the
            // window; a window that fits with it stays where it was put.
            QTimer::singleShot(0, w, [w, top = at_top_] {
                if (w && !available_area(w).contains(w->frameGeometry())) fit_to_screen(w, w->size(), top);
            });
        }
        return false;
    }

private:
    bool at_top_;
    bool done_ = false;
};

}  // namespace

void set_available_area_override(std::optional<QRect> area) { area_override() = area; }

QRect available_area(const QWidget* w) {
    if (area_override()) return *area_override();
    QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void fit_to_screen(QWidget* w, QSize wanted, bool at_top) {
    if (!w) return;
    if (!w->property("elvarin_refit").toBool()) {
        w->setProperty("elvarin_refit", true);
        new RefitOnShow(w, at_top);
    }
    if (w->layout()) w->layout()->activate();
    const QSize needed = w->minimumSize().expandedTo(w->minimumSizeHint());
    const QRect a = available_area(w);
    const FrameMargins frame = frame_of(w);
    const WindowFit fit = fit_window({a.x(), a.y(), a.width(), a.height()}, frame, wanted.width(), wanted.height(),
                                     needed.width(), needed.height(), at_top);
    const bool fixed = w->minimumSize() == w->maximumSize();
    // The main window's own columns scroll; any other window scrolls as a whole.
    if (fit.squeezed && !qobject_cast<QMainWindow*>(w)) scroll_content(w);
    if (fixed) w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    w->setMinimumSize(fit.min_width, fit.min_height);
    if (fixed) w->setMaximumSize(fit.client.width, fit.client.height);
    w->resize(fit.client.width, fit.client.height);
    // A top-level window's position is its frame's corner.
    w->move(fit.client.x - frame.left, fit.client.y - frame.top);
}

}  // namespace elvarin
