#pragma once
// Private to the renderer: the steps the frame designs share (each design's
// drawing entry is declared with its row in fixed/frame_catalogue.h).
#include <numbers>

#include "fixed/frame_catalogue.h"
#include "fixed/frame_layout.h"
#include "imaging/image.h"

namespace elvarin::detail {

// The frame formulas cut fractions toward zero. Parameters are bounded before
// they get here, so the clamp only keeps a stray value from overflowing.
inline int trunc_int(double x) {
    if (!(x == x)) return 0;
    constexpr double lim = 1e9;
    return static_cast<int>(x < -lim ? -lim : (x > lim ? lim : x));
}

// Integer division rounding down, also for a negative numerator (a pin
// taller than the canvas puts its head above the top edge).
inline int floor_div(int a, int b) {
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Degrees to radians, the quotient taken first so corners land on the same
// pixels as the reference measures.
inline double radians(double degrees) { return degrees * (std::numbers::pi / 180.0); }

struct FrameColours {
    Rgba full;  // the frame colour, opaque
    Rgba soft;  // the same with alpha 180
};

// The picture resized to the box and laid over the canvas; nothing when the box is empty.
void paste_picture(Image& canvas, const Image& picture, PictureBox box);
// Every pixel of the filled disk becomes fully transparent.
void erase_disk(Image& canvas, int bx, int by, int r);
// The badge ring and its picture.
void draw_badge(Image& canvas, const Image& picture, const BadgeLayout& b, Rgba colour);

}  // namespace elvarin::detail
