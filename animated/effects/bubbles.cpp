/*
 * Draws each prepared bubble as a one-pixel circle whose place, size and opacity follow from its
 * own phase in a 24-frame cycle. All of them share one layer, which goes onto the frame unblurred.
 */
#include <algorithm>
#include <cmath>

#include "animated/effects/effects_p.h"
#include "imaging/colour_text.h"

namespace elvarin::detail {

// Thin circles rising from behind the lower part of the picture, swaying,
// growing and shrinking, fading in and out.
void draw_bubbles(Canvas& canvas, int cx, int cy, const EffectInputs& in) {
    Layer layer(canvas);
    const double t_g = in.i / 24.0;
    const int max_r = std::max(1, trunc_int(in.ep1 * 0.3));
    const double disp = std::max(0.15, in.ep2);
    const auto& bubbles = in.particles->bubbles;
    for (std::size_t idx = 0; idx < bubbles.size(); ++idx) {
        const Bubble& b = bubbles[idx];
        const double t = wrap1(t_g + b.phase_off);
        const int bx = trunc_int(cx + b.dx * in.orb_r * disp * 0.65);
        const int by = trunc_int(cy + in.icon_r * 0.85);
        const int px = trunc_int(bx + std::sin(t * 2 * PI + static_cast<double>(idx) * 1.7) * in.icon_r * 0.08);
        // The climb restarts from the bottom when t wraps; alpha reaches 0 at both ends of the
        // cycle, which hides the jump.
        const int py = trunc_int(by - t * in.orb_r * 1.55);
        // Widest at mid-cycle, and held at 1 so the circle keeps a size near both ends.
        const int br = std::max(1, trunc_int(max_r * std::sin(t * PI)));
        int alpha;
        if (t < 0.1) {
            alpha = trunc_int(255 * (t / 0.1) * in.opacity);
        } else if (t > 0.82) {
            // At t = 0.91 and full opacity this gives 255 * 0.09 / 0.18, so 127.
            alpha = trunc_int(255 * ((1 - t) / 0.18) * in.opacity);
        } else {
            alpha = trunc_int(255 * in.opacity);
        }
        layer.outline(circle(px, py, br), rgba_from_colour(in.ec, alpha), 1);
    }
    layer.combine_over_frame();
}

}  // namespace elvarin::detail
