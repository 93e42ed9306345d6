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

// Keeps a fitted window in the available area: once shown (the window
// manager's real frame is known then), and after every change of its size
// (a dialog that shows more rows, a longer message), re-centred as long as
// the window stays where it was put.
class KeepInArea : public QObject {
public:
    KeepInArea(QWidget* w, bool at_top) : QObject(w), at_top_(at_top) {
        setObjectName("elvarin_keep_in_area");
        w->installEventFilter(this);
    }

    // fit_to_screen is placing the window: its own moves and resizes are not the user's.
    void placing(bool on) { placing_ = on; }
    void placed(QPoint at) {
        placed_ = at;
        centred_ = true;
    }

    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = static_cast<QWidget*>(o);
        switch (e->type()) {
            case QEvent::Show:
                if (!shown_) {
                    shown_ = true;
                    QPointer<QWidget> guarded = w;
                    // The real frame is known once the window manager has mapped the
                    // window; a window that fits with it stays where it was put.
                    QTimer::singleShot(0, w, [guarded, top = at_top_] {
                        if (guarded && !available_area(guarded).contains(guarded->frameGeometry()))
                            fit_to_screen(guarded, guarded->size(), top);
                    });
                }
                break;
            case QEvent::Move:
                if (!placing_ && w->isVisible() && w->pos() != placed_) centred_ = false;
                break;
            case QEvent::Resize:
                if (!placing_ && w->isVisible()) keep(w);
                break;
            default:
                break;
        }
        return false;
    }

private:
    void keep(QWidget* w) {
        const QRect a = available_area(w);
        const FrameMargins frame = frame_of(w);
        // The main window is not re-centred when its user resizes it.
        const bool centred = centred_ && !qobject_cast<QMainWindow*>(w);
        const KeptBox kept = keep_in_area({a.x(), a.y(), a.width(), a.height()}, frame,
                                          {w->x() + frame.left, w->y() + frame.top, w->width(), w->height()}, centred,
                                          at_top_);
        if (!kept.fits) {
            fit_to_screen(w, w->size(), at_top_);
            return;
        }
        const QPoint to(kept.client.x - frame.left, kept.client.y - frame.top);
        if (to == w->pos()) return;
        placing_ = true;
        w->move(to);
        placing_ = false;
        placed_ = w->pos();
    }

    bool at_top_;
    bool shown_ = false;
    bool placing_ = false;
    bool centred_ = true;
    QPoint placed_;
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
    auto* keeper = w->findChild<KeepInArea*>("elvarin_keep_in_area", Qt::FindDirectChildrenOnly);
    if (!keeper) keeper = new KeepInArea(w, at_top);
    keeper->placing(true);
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
    keeper->placing(false);
    keeper->placed(w->pos());
}

}  // namespace elvarin
