// "Carre arrondi + badge": a rounded square with a badge on its upper-right
// corner; the picture shows only inside the badge.
#include <algorithm>

#include "fixed/frames/frame_steps_p.h"
#include "imaging/draw.h"

namespace elvarin {

using detail::trunc_int;

CarreBadgeLayout carre_badge_layout(const FrameSetup& f) {
    CarreBadgeLayout l;
    l.radius = std::max(4, trunc_int(f.fp1s));
    l.rb = std::max(6, trunc_int(f.fp2s));
    l.lw = std::max(1, trunc_int(2 * f.s));
    l.marg = trunc_int(f.fp3s);
    l.m = std::min(l.lw + 2 + l.marg, f.size / 2 - 8);
    int bx = f.size - l.m;
    int by = l.m + l.rb + l.lw;
    bx = std::max(l.rb + 1, std::min(bx, f.size - l.rb - 1));
    by = std::max(l.rb + 1, std::min(by, f.size - l.rb - 1));
    l.badge = badge_layout(f, bx, by, l.rb, l.lw);
    return l;
}

namespace detail {

void draw_carre_badge(Image& canvas, const Image& picture, const FrameSetup& f, const FrameColours& c) {
    CarreBadgeLayout l = carre_badge_layout(f);
    BoxF box{double(l.m), double(l.m), double(f.size - l.m), double(f.size - l.m)};
    draw_rounded_rect(canvas, box, l.radius, c.full, l.lw);
    erase_disk(canvas, l.badge.bx, l.badge.by, l.badge.erase_r);
    draw_badge(canvas, picture, l.badge, c.full);
}

}  // namespace detail
}  // namespace elvarin
