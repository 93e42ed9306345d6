/*
 * Draws one icon on a transparent canvas, with or without a frame. render_fixed_icon validates its
 * numbers, derives the measures with frame_setup and leaves the drawing to the catalogue row's
 * function; render_frameless_icon only scales and centres the picture.
 */
#include "fixed/renderer.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "fixed/frame_catalogue.h"
#include "fixed/frame_layout.h"
#include "fixed/frames/frame_steps_p.h"
#include "imaging/composite.h"
#include "imaging/resize.h"
#include "imaging/colour_text.h"

namespace elvarin {

namespace {

// Far beyond any slider, yet small enough that a stray value cannot ask for a
// picture of gigabytes (badge and pin pictures grow with the parameters).
constexpr double MAX_FRAME_PARAM = 1000.0;

void check_param(double v, const char* name) {
    // NaN compares false with any limit, so the range test alone would let it through.
    if (!std::isfinite(v) || std::fabs(v) > MAX_FRAME_PARAM)
        throw std::invalid_argument(std::string("frame parameter ") + name + " out of range: " + std::to_string(v));
}

}  // namespace

Image render_fixed_icon(const Image& picture, std::string_view frame_type, std::string_view color_hex, double fp1,
                        double fp2, double fp3, int size) {
    if (size < 0 || size > MAX_FIXED_RENDER_SIZE)
        throw std::invalid_argument("fixed icon size out of range: " + std::to_string(size));
    check_param(fp1, "fp1");
    check_param(fp2, "fp2");
    check_param(fp3, "fp3");
    auto [r, g, b] = hex_to_rgb_int(color_hex);
    detail::FrameColours colours{
        Rgba{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 255},
        Rgba{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 180},
    };
    FrameSetup f = frame_setup(size, fp1, fp2, fp3);
    // Sized from f.size because size itself may still be 0.
    Image canvas(f.size, f.size);
    // The pointer is called untested, so each catalogue row must name a drawing.
    if (const FrameRow* design = frame_row(frame_type)) design->draw(canvas, picture, f, colours);
    return canvas;
}

Image render_frameless_icon(const Image& picture, int size) {
    Image canvas(size, size);
    const int side = static_cast<int>(size * ICON_RATIO * 1.4);
    // Size 1 gives a side of int(0.728) = 0, so nothing is pasted; size 64 gives 46, placed at (64
    // - 46) / 2 = 9.
    if (side >= 1 && !picture.empty()) {
        const int at = (size - side) / 2;
        alpha_composite(canvas, resize_lanczos(picture, side, side), at, at);
    }
    return canvas;
}

}  // namespace elvarin
