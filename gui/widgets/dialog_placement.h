#pragma once
// Sizing and placing of the small dialogs (Settings, About, update window).
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace elvarin::dialog_placement {


// A wrapping label exactly `width` wide and as high as its text needs there.
// Layouts that centre a label ask it for its plain size, not for its height at
// a given width, so the height is fixed here; call again after a text change.
inline void wrap_at(QLabel* label, int width) {
    label->setWordWrap(true);
    label->setFixedWidth(width);
    label->setFixedHeight(std::max(label->heightForWidth(width), label->fontMetrics().height()));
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

}  // namespace elvarin::dialog_placement
