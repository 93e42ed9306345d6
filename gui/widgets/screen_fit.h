#pragma once
// Fits top-level windows to the screen they open on (see app/window_fit.h):
// the main window, the batch window and every dialog go through here.
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace elvarin {

// The screen's available area (logical pixels), or the simulated one of
// set_available_area_override (tests: any screen size and scale factor).
QRect available_area(const QWidget* w);
void set_available_area_override(std::optional<QRect> area);

// Sizes and places `w`: `wanted` and its content's minimum within the
// available area less the frame. A dialog whose content cannot fit gets its
// content in a scroll area. The fit is made again once the window is shown
// and the window manager's real frame is known.
void fit_to_screen(QWidget* w, QSize wanted, bool at_top = false);

}  // namespace elvarin
