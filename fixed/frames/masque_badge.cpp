// "Masque circulaire + badge": a ring with a badge at its upper right; the
// picture shows only inside the badge.
#include <algorithm>
#include <cmath>

#include "fixed/frames/frame_steps_p.h"
#include "imaging/draw.h"

namespace elvarin {

using detail::trunc_int;

MasqueBadgeLayout masque_badge_layout(const FrameSetup& f) {
    MasqueBadgeLayout l;
    l.lw = std::max(1, trunc_int(f.fp1s));
    l.rb = std::max(6, trunc_int(f.fp2s));
    l.marg = trunc_int(f.fp3s);
    // 0.7072, a hair above √2 / 2, so the badge at −45° never leaves the canvas.
    l.r_max = trunc_int((f.size / 2.0 - l.rb - l.lw - 1) / 0.7072);
    l.R = std::max(20, std::min(f.size / 2 - l.lw - 2 - l.marg, l.r_max - l.marg));
    double a = detail::radians(-45.0);
    int bx = trunc_int(f.cx + std::cos(a) * l.R);
    int by = trunc_int(f.cy + std::sin(a) * l.R);
    l.badge = badge_layout(f, bx, by, l.rb, l.lw);
    return l;
}

namespace detail {

void draw_masque_badge(Image& canvas, const Image& picture, const FrameSetup& f, const FrameColours& c) {
    MasqueBadgeLayout l = masque_badge_layout(f);
    draw_ellipse(canvas, circle_box(f.cx, f.cy, l.R), c.full, l.lw);
    // The ring must not run through the badge's picture.
    erase_disk(canvas, l.badge.bx, l.badge.by, l.badge.erase_r);
    draw_badge(canvas, picture, l.badge, c.full);
}

}  // namespace detail
}  // namespace elvarin
