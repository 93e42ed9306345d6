/*
 * Places every star from the frame index and its own stored angle, distance and phase, then blurs
 * the shared layer lightly and merges it into the frame. No state is kept between frames.
 */
#include <algorithm>
#include <cmath>

#include "animated/effects/effects_p.h"
#include "imaging/colour_text.h"

namespace elvarin::detail {

// Twinkling plus-shaped stars on a field that turns slowly clockwise.
void draw_stars(Canvas& canvas, int cx, int cy, const EffectInputs& in) {
    Layer layer(canvas);
    for (const Star& s : in.particles->stars) {
        const double t = (in.i / 24.0) * 2 * PI + s.phase_off;
        const double flicker = (std::sin(2.4 * t) + 1) / 2;
        // Nearly dark stars are skipped for this frame.
        if (flicker < 0.08) continue;
        const Rgba c = rgba_from_colour(in.ec, trunc_int(230 * flicker * in.opacity));
        // About 5.25 degrees a frame, the same for each star, so the field turns as one.
        const double angle = s.angle0 + (in.i / 24.0) * PI * 0.7;
        const int sx = trunc_int(cx + std::cos(angle) * in.orb_r * s.dist_f);
        const int sy = trunc_int(cy + std::sin(angle) * in.orb_r * s.dist_f);
        const int arm = std::max(3, trunc_int(7 * flicker));
        layer.line({sx - arm, sy}, {sx + arm, sy}, c, 1);
        layer.line({sx, sy - arm}, {sx, sy + arm}, c, 1);
        layer.disc(circle(sx, sy, flicker > 0.5 ? 2 : 1), c);
    }
    layer.blur(0.7);
    layer.combine_over_frame();
}

}  // namespace elvarin::detail
