/*
 * Turns the raw parameters into scaled measures and supplies the steps that the designs combine. A
 * design first derives its layout from the FrameSetup, through badge_layout when it has a badge,
 * then draws from that layout. The layout functions touch no pixels, so positions can be worked
 * out without a canvas.
 */
#include <algorithm>

#include "fixed/frames/frame_steps_p.h"
#include "fixed/renderer.h"
#include "imaging/composite.h"
#include "imaging/draw.h"
#include "imaging/resize.h"

namespace elvarin {

using detail::trunc_int;

FrameSetup frame_setup(int size, double fp1, double fp2, double fp3) {
    FrameSetup f;
    f.size = size > 0 ? size : 128;
    f.s = f.size / 128.0;
    f.fp1s = fp1 * f.s;
    f.fp2s = fp2 * f.s;
    f.fp3s = fp3 * f.s;
    f.cx = f.cy = f.size / 2;
    // At size 128 this is 66.56 cut to 66, so the centred picture starts at (128 - 66) / 2 = 31.
    f.base = trunc_int(f.size * ICON_RATIO);
    return f;
}

PictureBox centred_picture_box(const FrameSetup& f) {
    int at = (f.size - f.base) / 2;
    return {at, at, f.base};
}

BadgeLayout badge_layout(const FrameSetup& f, int bx, int by, int rb, double w) {
    BadgeLayout b;
    b.bx = bx;
    b.by = by;
    b.rb = rb;
    b.width = std::max(1, trunc_int(w));
    b.erase_r = rb - 1;
    // Leaves the ring width plus 2 pixels free: rb = 11 and w = 2 give 7, hence a picture of side
    // 14. The floor of 2 keeps a thick ring from making the side zero or negative.
    b.inner = std::max(2, trunc_int(rb - w - 2));
    int side = 2 * b.inner;
    // Kept inside the canvas: a badge near the edge still shows its whole picture.
    b.picture = {std::max(0, std::min(bx - b.inner, f.size - side)), std::max(0, std::min(by - b.inner, f.size - side)),
                 side};
    return b;
}

std::vector<Point> quad_bezier_points(double x0, double y0, double x1, double y1, double x2, double y2, int n) {
    std::vector<Point> pts;
    pts.reserve(static_cast<std::size_t>(n) + 1);
    // The bound is inclusive, so t reaches exactly 0 and 1 and the curve includes both end points.
    // n must be at least 1 because it divides.
    for (int i = 0; i <= n; ++i) {
        double t = static_cast<double>(i) / n;
        double u = 1 - t;
        double x = u * u * x0 + 2 * t * u * x1 + t * t * x2;
        double y = u * u * y0 + 2 * t * u * y1 + t * t * y2;
        pts.push_back({trunc_int(x), trunc_int(y)});
    }
    return pts;
}

namespace detail {

void paste_picture(Image& canvas, const Image& picture, PictureBox box) {
    if (box.side < 1 || picture.empty()) return;
    alpha_composite(canvas, resize_lanczos(picture, box.side, box.side), box.x, box.y);
}

// Relies on the fill replacing pixels, since blending a transparent colour would change nothing.
void erase_disk(Image& canvas, int bx, int by, int r) { fill_ellipse(canvas, circle_box(bx, by, r), Rgba{}); }

void draw_badge(Image& canvas, const Image& picture, const BadgeLayout& b, Rgba colour) {
    draw_ellipse(canvas, circle_box(b.bx, b.by, b.rb), colour, b.width);
    paste_picture(canvas, picture, b.picture);
}

}  // namespace detail
}  // namespace elvarin
