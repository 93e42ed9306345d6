#include <algorithm>
#include <cmath>

#include "animated/effects/effects_p.h"
#include "imaging/colour_text.h"

namespace elvarin::detail {

// Three rings growing from the centre a third of a cycle apart. The first
// parameter's row is shown by the tab but the rings' width follows the
// overall thickness.
void draw_sonar(Canvas& canvas, int cx, int cy, const EffectInputs& in) {
    Layer layer(canvas);
    const double speed = in.ep2 > 0.1 ? in.ep2 : 1.5;
    const int lw = std::max(1, trunc_int(in.thickness * 0.7));
    for (int k = 0; k < 3; ++k) {
        const double t = ((in.i + 8 * k) % 24) / 24.0;
        const int radius = trunc_int(in.orb_r * speed * t);
        const int alpha = trunc_int(255 * std::pow(1 - t, 1.2) * in.opacity);
        if (alpha < 4) continue;
        layer.outline(circle(cx, cy, radius), rgba_from_colour(in.ec, alpha), std::max(1, trunc_int(lw * (1 - t * 0.5) + 0.5)));
    }
    layer.blur(1.2);
    layer.combine_over_frame();
}

}  // namespace elvarin::detail
