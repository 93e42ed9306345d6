#include <algorithm>
#include <cmath>

#include "animated/effects/effects_p.h"
#include "imaging/colour_text.h"

namespace elvarin::detail {

// A satellite on a faint orbit with a trail of sixteen dots and a soft halo.
void draw_orbit(Canvas& canvas, int cx, int cy, const EffectInputs& in) {
    Layer layer(canvas);
    const int r = trunc_int(in.orb_r);
    const double speed = std::max(0.3, in.ep1);
    layer.outline(circle(cx, cy, r), rgba_from_colour(in.ec, trunc_int(45 * in.opacity)), 1);

    const double ang = (in.i / 24.0) * 2 * PI * speed;
    // Oldest first, so newer dots cover older ones; the oldest have alpha 0
    // and clear the orbit line under them.
    for (int t = 16; t >= 1; --t) {
        const double a_t = (in.i - t) * speed / 24 * 2 * PI;
        const int x = trunc_int(cx + std::cos(a_t) * r);
        const int y = trunc_int(cy + std::sin(a_t) * r);
        const double p = (1 - t / 16.0) * (1 - t / 16.0);
        const int radius = std::max(1, trunc_int(in.thickness * 0.35 * p));
        layer.disc(circle(x, y, radius), rgba_from_colour(in.ec, trunc_int(200 * p * in.opacity)));
    }

    const int hx = trunc_int(cx + std::cos(ang) * r);
    const int hy = trunc_int(cy + std::sin(ang) * r);
    const int hs = std::max(3, trunc_int(in.thickness * 0.6));
    layer.disc(circle(hx, hy, hs), rgba_from_colour(in.ec, trunc_int(255 * in.opacity)));

    Layer halo(canvas);
    halo.disc(circle(hx, hy, 2 * hs), rgba_from_colour(in.ec, trunc_int(80 * in.opacity)));
    halo.blur(hs);
    halo.combine_over(layer);

    layer.blur(0.8);
    layer.combine_over_frame();
}

}  // namespace elvarin::detail
