/*
 * Works out each spark from the frame index and its stored speed and phase, so nothing carries
 * over between frames. The streaks are drawn sharp on one layer. The glow has its own layer
 * because its blur would otherwise soften them too, and it joins the streaks before the result is
 * merged into the frame.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "animated/effects/effects_p.h"
#include "imaging/colour_text.h"

namespace elvarin::detail {

// Sparks leaving the centre and curving down under gravity with fading
// streaks, over a soft glow that pulses at the centre.
void draw_sparks(Canvas& canvas, int cx, int cy, const EffectInputs& in) {
    Layer layer(canvas);
    const double t_g = in.i / 24.0;
    const double ex = cx, ey = cy;
    const double disp = std::max(0.1, in.ep2);
    const double max_dist = in.orb_r * 1.5;

    for (const Spark& s : in.particles->sparks) {
        const double t = wrap1(t_g * s.speed + s.phase_off);
        // Narrows the directions towards straight up (-PI/2): a base angle of 0 with disp 0.5
        // becomes -PI/4.
        const double ang = disp < 0.99 ? -PI / 2 + (s.ang_base + PI / 2) * disp : s.ang_base;
        const int alpha = trunc_int(255 * std::pow(1 - t, 0.7) * in.opacity);
        if (alpha < 10) continue;

        std::array<Point, 7> pts;
        for (int seg = 0; seg < 7; ++seg) {
            // Each point is where the spark was a little earlier; the clamp holds the tail of a
            // newborn spark at the centre.
            const double t_s = std::max(0.0, t - seg * 0.035 / std::max(0.3, s.speed));
            const double d_s = max_dist * t_s;
            const double g_s = in.orb_r * 0.45 * (t_s * t_s);
            pts[seg] = {trunc_int(ex + std::cos(ang) * d_s), trunc_int(ey + std::sin(ang) * d_s + g_s)};
        }
        for (int seg = 0; seg < 6; ++seg) {
            const int a_seg = trunc_int(alpha * std::pow(1 - seg / 6.0, 0.8));
            if (a_seg < 6) break;
            // Points clamped or rounded to the same pixel have no segment to draw.
            if (pts[seg] == pts[seg + 1]) continue;
            layer.line(pts[seg], pts[seg + 1], rgba_from_colour(in.ec, a_seg), 1);
        }
        if (alpha > 80) layer.disc(circle(pts[0].x, pts[0].y, 1), rgba_from_colour(in.ec, alpha));
    }

    const int glow_r = std::max(2, trunc_int(in.icon_r * 0.25));
    const int glow_a = trunc_int(90 * std::fabs(std::sin(t_g * 2 * PI)) * in.opacity);
    if (glow_a > 8) {
        Layer glow(canvas);
        glow.disc(circle(ex, ey, glow_r), rgba_from_colour(in.ec, glow_a));
        glow.blur(glow_r * 0.8);
        glow.combine_over(layer);
    }
    layer.combine_over_frame();
}

}  // namespace elvarin::detail
