/*
 * Draws one frame of rockets, each in a stage picked by its own phase in a 24-frame cycle: a
 * climbing dot with a trail, a flash, then two rings of falling dots. Nothing is carried between
 * frames, since positions come from the frame index and the prepared particle sets. The rockets
 * share the same branch directions, turned by each one's own angle. Everything gathers on one
 * layer that is blurred once at the end.
 */
#include <algorithm>
#include <cmath>

#include "animated/effects/effects_p.h"
#include "imaging/colour_text.h"

namespace elvarin::detail {

namespace {

struct PointF {
    double x, y;
};

Point trunc_point(PointF p) { return {trunc_int(p.x), trunc_int(p.y)}; }

}  // namespace

// Rockets rising to an arc above the picture, flashing, then bursting into
// two rings of branches that spread and fall.
void draw_fireworks(Canvas& canvas, int cx, int cy, const EffectInputs& in) {
    Layer layer(canvas);
    const double t_g = in.i / 24.0;
    const double op = in.opacity;
    const double orb_r = in.orb_r;

    for (const Rocket& rk : in.particles->rockets) {
        const double t = wrap1(t_g + rk.phase_off);
        // Straight up is -PI / 2 because y points down; an offset of 1 leans the rocket by 108
        // degrees.
        const double apex_angle = -PI / 2 + rk.ang_off * PI * 0.6;
        const int ax = trunc_int(cx + std::cos(apex_angle) * orb_r * 0.7);
        const int ay = trunc_int(cy + std::sin(apex_angle) * orb_r * 0.7);
        // The start lies 30% of the way from the apex back to the centre line: with cx = 100 and
        // ax = 40 it is 58.
        const int sx = trunc_int(ax + (cx - ax) * 0.3);
        const int sy = trunc_int(cy + orb_r * 0.8);
        const double rot = apex_angle + PI / 2;

        if (t < 0.42) {
            const double progress = t / 0.42;
            const Point pos{trunc_int(sx + (ax - sx) * progress), trunc_int(sy + (ay - sy) * progress)};
            for (double back : {0.06, 0.12, 0.2}) {
                // The clamp keeps trail points at the launch position while the rocket is younger
                // than the delay.
                const double tb = std::max(0.0, t - back) / 0.42;
                const Point p{trunc_int(sx + (ax - sx) * tb), trunc_int(sy + (ay - sy) * tb)};
                // Fades with distance behind the rocket: at full opacity about 126 for 0.06 and 72
                // for 0.12.
                const int alpha = trunc_int(180 * (1 - back / 0.2) * op);
                if (alpha > 8) layer.point(p, rgba_from_colour(in.ec, alpha));
            }
            layer.disc(circle(pos.x, pos.y, 2), rgba_from_colour(in.ec, trunc_int(200 * op)));
        } else if (t < 0.52) {
            // Rises from 0 at t = 0.42 to 1 at 0.47 and returns to 0 at 0.52, driving both radius
            // and alpha.
            const double burst = 1 - std::fabs(t - 0.47) / 0.05;
            const int r_fl = trunc_int(in.icon_r * 0.6 * burst);
            const int a_fl = trunc_int(210 * burst * op);
            if (r_fl > 1 && a_fl > 5) {
                // Combined at once: later rockets draw onto the combined result.
                Layer flash(canvas);
                flash.disc(circle(ax, ay, r_fl), rgba_from_colour(in.ec, a_fl));
                flash.blur(r_fl * 0.7);
                flash.combine_over(layer);
            }
        } else {
            const double decay = (t - 0.52) / 0.48;
            const int alpha1 = trunc_int(240 * std::pow(1 - decay, 1.3) * op);
            for (double d : in.particles->branch_ring1) {
                // The alpha is the same for the whole ring, so one faint value ends the loop.
                if (alpha1 < 6) break;
                const double a = d + rot;
                const double dist = orb_r * std::pow(decay, 0.65);
                // The fall grows with the square of decay while the spread slows down: at decay
                // 0.5 the dot is about 0.64 orb_r out and has dropped 0.375 orb_r.
                const double grav = orb_r * 1.5 * (decay * decay);
                const PointF end{ax + std::cos(a) * dist, ay + std::sin(a) * dist + grav};
                const int s = std::max(1, trunc_int(2.5 * (1 - decay)));
                // Truncating the centre first keeps the dot's box symmetric around a whole pixel.
                const double ex = trunc_int(end.x), ey = trunc_int(end.y);
                layer.disc({ex - s, ey - s, ex + s, ey + s}, rgba_from_colour(in.ec, alpha1));
                // The streak starts where the dot was 0.1 of decay earlier; without the clamp, pow
                // would get a negative base and return NaN.
                const double dp = std::max(0.0, decay - 0.1);
                const PointF prev{ax + std::cos(a) * orb_r * std::pow(dp, 0.65),
                                  ay + std::sin(a) * orb_r * std::pow(dp, 0.65) + orb_r * 1.5 * (dp * dp)};
                // After the dot, so the streak's end lies over it.
                if (alpha1 > 30) layer.line(trunc_point(prev), trunc_point(end), rgba_from_colour(in.ec, alpha1 / 4), 1);
            }
            // The second ring ages 15% faster and is spent at a decay of about 0.87; the cap keeps
            // 1 - decay2 from going negative inside pow.
            const double decay2 = std::min(1.0, decay * 1.15);
            const int alpha2 = trunc_int(160 * std::pow(1 - decay2, 1.5) * op);
            for (double d : in.particles->branch_ring2) {
                if (alpha2 < 6) break;
                const double a = d + rot;
                const double dist = orb_r * 0.75 * std::pow(decay2, 0.65);
                const double grav = orb_r * 1.5 * (decay2 * decay2);
                const double ex = trunc_int(ax + std::cos(a) * dist), ey = trunc_int(ay + std::sin(a) * dist + grav);
                layer.disc({ex - 1, ey - 1, ex + 1, ey + 1}, rgba_from_colour(in.ec, alpha2));
            }
        }
    }
    layer.blur(0.5);
    layer.combine_over_frame();
}

}  // namespace elvarin::detail
