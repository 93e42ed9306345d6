// "Pin localisation": a filled map pin whose round head holds the picture.
// The second frame parameter plays no part.
#include <algorithm>

#include "fixed/frames/frame_steps_p.h"
#include "imaging/draw.h"

namespace elvarin {

using detail::trunc_int;

PinLayout pin_layout(const FrameSetup& f) {
    PinLayout l;
    // At size 128 with fp1 = 18 and fp3 = 4, pin_r = 18, total_h = 64, head_cy = 32 + 18 = 50,
    // tip_y = 50 + 43 = 93 and hole_r = 18 - 2 - 4 = 12.
    l.pin_r = std::max(trunc_int(12 * f.s), trunc_int(f.fp1s));
    l.lw = std::max(2, trunc_int(2 * f.s));
    l.total_h = trunc_int(l.pin_r * 3.6);
    l.head_cy = detail::floor_div(f.size - l.total_h, 2) + l.pin_r;
    // The tip is held 4 scaled pixels above the bottom edge, which shortens a large pin's point
    // without moving its head.
    l.tip_y = std::min(l.head_cy + trunc_int(l.pin_r * 2.4), f.size - trunc_int(4 * f.s));
    l.neck_top = l.head_cy + trunc_int(l.pin_r * 0.65);
    l.neck_w = std::max(trunc_int(3 * f.s), trunc_int(l.pin_r * 0.22));
    l.ctrl = l.neck_w / 3;
    l.mid_y = detail::floor_div(l.neck_top + l.tip_y, 2);
    l.left_curve = quad_bezier_points(f.cx - l.neck_w, l.neck_top, f.cx - l.ctrl, l.mid_y, f.cx, l.tip_y);
    l.right_curve = quad_bezier_points(f.cx + l.neck_w, l.neck_top, f.cx + l.ctrl, l.mid_y, f.cx, l.tip_y);
    l.hole_r = std::max(trunc_int(3 * f.s), l.pin_r - l.lw - trunc_int(f.fp3s));
    l.picture = {std::max(0, f.cx - l.hole_r), std::max(0, l.head_cy - l.hole_r), 2 * l.hole_r};
    return l;
}

namespace detail {

void draw_pin(Image& canvas, const Image& picture, const FrameSetup& f, const FrameColours& c) {
    PinLayout l = pin_layout(f);
    std::vector<Point> body = l.left_curve;
    // The right curve is added backwards so the outline runs down to the tip and up again. In its
    // stored order it would jump from the tip to the neck and cross itself.
    body.insert(body.end(), l.right_curve.rbegin(), l.right_curve.rend());
    fill_polygon(canvas, body, c.full);
    fill_ellipse(canvas, circle_box(f.cx, l.head_cy, l.pin_r), c.full);
    // The hole must come after both fills, because the body's neck can reach into the head's disk.
    erase_disk(canvas, f.cx, l.head_cy, l.hole_r);
    paste_picture(canvas, picture, l.picture);
}

}  // namespace detail
}  // namespace elvarin
