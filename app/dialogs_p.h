#pragma once
// Sizing and placing of the small dialogs (Settings, About, update window).
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace elvarin::dialogs_detail {

inline void centre_on_screen(QWidget* w) {
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    w->move(area.x() + (area.width() - w->width()) / 2, area.y() + (area.height() - w->height()) / 2);
}

// Fixes the window at `width` (at least `min_width` and never narrower than
// its content) and as high as its wrapped content, but at least `min_height`.
inline void fit_width_then_height(QWidget* w, int min_width, int min_height = 0) {
    QLayout* lay = w->layout();
    if (!lay) return;
    lay->activate();
    const int width = std::max(min_width, lay->minimumSize().width());
    const int content = lay->hasHeightForWidth() ? lay->totalHeightForWidth(width) : lay->sizeHint().height();
    w->setFixedSize(width, std::max(min_height, content));
}

}  // namespace elvarin::dialogs_detail
