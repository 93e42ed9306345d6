#include <algorithm>
#include <cmath>

#include "animated/effects/effects_p.h"
#include "imaging/colour_text.h"

namespace elvarin::detail {

// A crisp ring pulsing with the picture, a soft inner ring and a ten-ring outer glow.
void draw_halo(Canvas& canvas, int cx, int cy, const EffectInputs& in) {
    const double ph = in.ph;
    const int r = trunc_int(in.orb_r * (0.88 + 0.15 * ph));
    const int lw = std::max(2, trunc_int(in.thickness * in.lw * (0.85 + 0.15 * ph)));
    const double gi = in.glow * in.opacity;

    Layer inner(canvas);
    const int inn = std::max(4, r - 2 * lw);
    inner.outline(circle(cx, cy, inn), rgba_from_colour(in.ec, trunc_int((45 + 35 * ph) * in.opacity)), std::max(1, lw / 3));
    inner.blur(lw * 0.9);
    inner.combine_over_frame();

    Layer ring(canvas);
    ring.outline(circle(cx, cy, r), rgba_from_colour(in.ec, trunc_int((190 + 65 * ph) * in.opacity)), lw);
    ring.combine_over_frame();

    // Drawn from the inside out: each wider, fainter ring replaces the rim of
    // the one before where they overlap.
    Layer outer(canvas);
    const int ga = trunc_int((110 + 130 * ph) * gi);
    const int step = std::max(3, lw / 2);
    for (int j = 0; j < 10; ++j) {
        const int radius = r + lw / 2 + j * step;
        const int alpha = trunc_int(ga * std::pow(1.0 - j / 10.0, 1.8));
        outer.outline(circle(cx, cy, radius), rgba_from_colour(in.ec, alpha), std::max(1, lw - j / 2));
    }
    outer.blur(lw * 1.6);
    outer.combine_over_frame();
}

}  // namespace elvarin::detail
