/*
 * Computes window places and sizes with plain integer arithmetic. Both window functions take the
 * frame off the available area to get the room for the client, and add its left and top margins
 * back to place it. keep_in_area borrows fit_window for centring, while scroll_to_show stands
 * apart and works on a column's heights.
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
    // The minimum is cut to the room first, because std::clamp below needs a lower bound no
    // greater than the upper one. With a room of 792, a minimum of 900 becomes 792.
    fit.min_width = std::clamp(min_width, 0, room_w);
    fit.min_height = std::clamp(min_height, 0, room_h);
    fit.client.width = std::clamp(want_width, fit.min_width, room_w);
    fit.client.height = std::clamp(want_height, fit.min_height, room_h);
    const int outer_w = fit.client.width + frame.left + frame.right;
    const int outer_h = fit.client.height + frame.top + frame.bottom;
    const int left = available.x + std::max(0, (available.width - outer_w) / 2);
    const int top = at_top ? available.y : available.y + std::max(0, (available.height - outer_h) / 2);
    fit.client.x = left + frame.left;
    fit.client.y = top + frame.top;
    return fit;
}

KeptBox keep_in_area(const ScreenBox& available, const FrameMargins& frame, const ScreenBox& client, bool centred,
                     bool at_top) {
    KeptBox kept;
    const int room_w = available.width - frame.left - frame.right;
    const int room_h = available.height - frame.top - frame.bottom;
    kept.fits = client.width <= room_w && client.height <= room_h;
    if (centred) {
        kept.client = fit_window(available, frame, client.width, client.height, std::min(client.width, room_w),
                                 std::min(client.height, room_h), at_top)
                          .client;
        // fit_window may have changed the size; only its position is wanted here.
        kept.client.width = client.width;
        kept.client.height = client.height;
        return kept;
    }
    // The nearest place inside; a window larger than the room keeps its top left corner in view.
    const int min_x = available.x + frame.left, min_y = available.y + frame.top;
    const int max_x = available.x + available.width - frame.right - client.width;
    const int max_y = available.y + available.height - frame.bottom - client.height;
    kept.client = client;
    // The outer max wins when an oversized window puts max_x below min_x, a case std::clamp does
    // not allow.
    kept.client.x = std::max(min_x, std::min(client.x, max_x));
    kept.client.y = std::max(min_y, std::min(client.y, max_y));
    return kept;
}

int scroll_to_show(int view_height, int content_height, int part_top, int part_height, int margin) {
    if (part_top + part_height <= view_height) return 0;
    const int furthest = std::max(0, content_height - view_height);
    // View 400, content 1000, part at 700 and 200 high, margin 10: 690 is wanted, but the
    // content's end stops it at 600.
    return std::clamp(part_top - margin, 0, furthest);
}

}  // namespace elvarin
