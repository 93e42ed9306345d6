/*
 * Draws one frame of a sweep in three steps whose order sets the stacking: the beam layer is
 * merged first, the picture is composited on it, and the tip layer goes last. Since the picture is
 * placed here, render_frame() leaves its own compositing out for this effect. The angle depends on
 * the frame index and speed alone, so frames can be drawn in any order.
 */
#include <algorithm>
#include <cmath>

#include "animated/effects/effects_p.h"
#include "imaging/composite.h"
#include "imaging/colour_text.h"

namespace elvarin::detail {

// A radar ring with a turning beam and its arc trail under the picture, and
// the beam's bright tip over it.
void draw_scan(Canvas& canvas, int cx, int cy, const EffectInputs& in) {
    const double speed = std::max(0.3, in.ep1);
    const int e = std::max(1, trunc_int(in.ep2));
    // Speed 1 gives 15 degrees a frame; y grows downwards, so the sweep is clockwise.
    const double angle = (in.i / 24.0) * 2 * PI * speed;
    const int r = trunc_int(in.orb_r);
    const int lw = std::max(1, trunc_int(in.thickness * 0.4));
    const int ring_w = std::max(1, e / 2);
    // Strength follows e up to a cap: e = 10 gives 130, and from e = 22 it stays at 220.
    const int ring_a = trunc_int(std::min(220.0, 50.0 + 8.0 * e));

    Layer beam(canvas);
    beam.outline(circle(cx, cy, r), rgba_from_colour(in.ec, trunc_int(ring_a * in.opacity)), ring_w);
    const int r_tip = std::max(1, r - ring_w);
    const double tip_x = cx + std::cos(angle) * r_tip;
    const double tip_y = cy + std::sin(angle) * r_tip;
    beam.line({cx, cy}, {trunc_int(tip_x), trunc_int(tip_y)}, rgba_from_colour(in.ec, trunc_int(220 * in.opacity)), lw);
    for (int k = 0; k < 40; ++k) {
        const double t_k = k / 39.0;
        // The trail starts 81 degrees behind the beam (k = 0, alpha 0) and reaches it at k = 39
        // with full ring strength.
        const double a_k = angle - 0.45 * PI * (1 - t_k);
        const double x = cx + std::cos(a_k) * r_tip;
        const double y = cy + std::sin(a_k) * r_tip;
        const int alpha = trunc_int(ring_a * t_k * in.opacity);
        if (alpha < 4) continue;
        const int w_k = std::max(1, trunc_int(lw * std::pow(t_k, 0.35)));
        beam.disc({x - w_k, y - w_k, x + w_k, y + w_k}, rgba_from_colour(in.ec, alpha));
    }
    beam.combine_over_frame();

    if (canvas.tracing()) canvas.record(TraceStep{TraceStep::picture, -1});
    if (in.picture) alpha_composite(canvas.frame(), *in.picture, in.picture_at.x, in.picture_at.y);

    Layer tip(canvas);
    const int px = trunc_int(cx + std::cos(angle) * r_tip);
    const int py = trunc_int(cy + std::sin(angle) * r_tip);
    tip.disc(circle(px, py, std::max(2, lw + 1)), rgba_from_colour(in.ec, trunc_int(255 * in.opacity)));
    tip.combine_over_frame();
}

}  // namespace elvarin::detail
