/*
 * Draws one frame of an orbiting arrow from the frame index and the inputs alone, with nothing
 * kept between frames. The orbit line, body dots and head are recorded on one layer in that order,
 * then a blurred halo disc from a second layer is laid over them. The joined result gets a slight
 * blur before it reaches the frame. At speed 1 a full turn takes 24 frames.
 */
#include <algorithm>
#include <cmath>

#include "animated/effects/effects_p.h"
#include "imaging/colour_text.h"

namespace elvarin::detail {

// An arrow running clockwise along a faint orbit: a curved body of dots
// thickening toward a triangular head with a soft halo. The second
// parameter is not read: the sizes follow the overall thickness.
void draw_arrow(Canvas& canvas, int cx, int cy, const EffectInputs& in) {
    Layer layer(canvas);
    const int r = trunc_int(in.orb_r);
    const double speed = std::max(0.3, in.ep1);
    const double angle = (in.i / 24.0) * 2 * PI * speed;
    layer.outline(circle(cx, cy, r), rgba_from_colour(in.ec, trunc_int(30 * in.opacity)), 1);

    // The size steps from 1 to at least 2 just above thickness 5; thickness 10 gives 5 * 0.4 + 1 =
    // 3.
    const int body_w = in.thickness <= 5 ? 1 : std::max(2, trunc_int((in.thickness - 5) * 0.4 + 1));
    for (int k = 0; k < 36; ++k) {
        const double t_k = k / 35.0;
        // The tail (k = 0) trails the head by 0.55 PI, or 99 degrees, and the last dot lands
        // exactly on the head's angle.
        const double a_k = angle - 0.55 * PI * (1 - t_k);
        const double bx = cx + std::cos(a_k) * r;
        const double by = cy + std::sin(a_k) * r;
        const int w_k = std::max(1, trunc_int(body_w * std::pow(t_k, 0.6)));
        const int alpha = trunc_int(250 * std::pow(t_k, 1.2) * in.opacity);
        layer.disc({bx - w_k, by - w_k, bx + w_k, by + w_k}, rgba_from_colour(in.ec, alpha));
    }

    const double hx = cx + std::cos(angle) * r;
    const double hy = cy + std::sin(angle) * r;
    // With y pointing down, a growing angle turns clockwise, so a quarter turn further is the
    // direction of travel.
    const double tang = angle + PI / 2;
    const int hs = std::max(4, trunc_int(in.thickness * 0.75));
    const int hl = std::max(7, trunc_int(in.thickness * 1.8));
    const Point tip{trunc_int(hx + std::cos(tang) * hl), trunc_int(hy + std::sin(tang) * hl)};
    // Both back corners sit 99 degrees off the heading, so slightly behind the point on the orbit.
    const Point left{trunc_int(hx + std::cos(tang + 0.55 * PI) * hs), trunc_int(hy + std::sin(tang + 0.55 * PI) * hs)};
    const Point right{trunc_int(hx + std::cos(tang - 0.55 * PI) * hs), trunc_int(hy + std::sin(tang - 0.55 * PI) * hs)};
    layer.polygon({tip, left, right}, rgba_from_colour(in.ec, trunc_int(255 * in.opacity)));

    Layer halo(canvas);
    const int hr = hs + 4;
    const double hxi = trunc_int(hx), hyi = trunc_int(hy);
    halo.disc({hxi - hr, hyi - hr, hxi + hr, hyi + hr}, rgba_from_colour(in.ec, trunc_int(90 * in.opacity)));
    halo.blur(hr * 0.6);
    halo.combine_over(layer);

    layer.blur(0.4);
    layer.combine_over_frame();
}

}  // namespace elvarin::detail
