#include <algorithm>
#include <cmath>

#include "animated/effects/effects_p.h"
#include "imaging/colour_text.h"

namespace elvarin::detail {

// A soft disc that swells and fades with the pulse, strongest at its centre.
void draw_flash(Canvas& canvas, int cx, int cy, const EffectInputs& in) {
    const double strength = in.ph * in.ep1 * in.opacity;
    if (strength < 0.04) return;
    Layer layer(canvas);
    // From the outermost, faintest disc inwards: each smaller, stronger disc
    // replaces the middle of the one before, so the layer holds a glow that
    // fades outwards (drawn the other way round, the outermost disc would
    // cover them all).
    for (int ring = 6; ring >= 0; --ring) {
        const int radius = trunc_int(in.icon_r * (0.3 + 0.3 * ring) * strength);
        const int alpha = trunc_int(220 * strength * std::pow(1 - ring / 7.0, 1.8));
        if (radius < 1 || alpha < 4) continue;
        layer.disc(circle(cx, cy, radius), rgba_from_colour(in.ec, alpha));
    }
    layer.blur(std::max(2, trunc_int(in.icon_r * 0.35 * strength)));
    layer.combine_over_frame();
}

}  // namespace elvarin::detail
