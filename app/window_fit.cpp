/*
 * Works out a window's client rectangle and minimum size: the free area less the frame caps both,
 * and the minimum is cut first so that it can be the lower bound of the wanted size.
 */
#include "app/window_fit.h"

#include <algorithm>

namespace elvarin {

WindowFit fit_window(const ScreenBox& available, const FrameMargins& frame, int want_width, int want_height,
                     int min_width, int min_height, bool at_top) {
    // A window is never less than this, however small the screen.
    constexpr int FLOOR = 120;
    const int room_w = std::max(FLOOR, available.width - frame.left - frame.right);
    const int room_h = std::max(FLOOR, available.height - frame.top - frame.bottom);
    WindowFit fit;
    fit.squeezed = min_width > room_w || min_height > room_h;
    fit.min_width = std::clamp(min_width, 0, room_w);
    fit.min_height = std::clamp(min_height, 0, room_h);
    fit.client.width = std::clamp(want_width, fit.min_width, room_w);
    fit.client.height = std::clamp(want_height, fit.min_height, room_h);
    const int outer_w = fit.client.width + frame.left + frame.right;
    const int outer_h = fit.client.height + frame.top + frame.bottom;
    // In an area 1920 px wide with TYPICAL_FRAME, an 800 px client is 808 px outside, so left is
    // 556 and client.x 560. The max keeps a window wider than the area at its left edge.
    const int left = available.x + std::max(0, (available.width - outer_w) / 2);
    const int top = at_top ? available.y : available.y + std::max(0, (available.height - outer_h) / 2);
    fit.client.x = left + frame.left;
    fit.client.y = top + frame.top;
    return fit;
}

}  // namespace elvarin
