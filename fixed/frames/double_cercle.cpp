// "Double cercle": two concentric rings, the inner one softer.
#include <algorithm>

#include "fixed/frames/frame_steps_p.h"
#include "imaging/draw.h"

namespace elvarin {

using detail::trunc_int;

DoubleCercleLayout double_cercle_layout(const FrameSetup& f) {
    DoubleCercleLayout l;
    l.gap = std::max(3, trunc_int(f.fp1s));
    l.lw = std::max(1, trunc_int(f.fp2s));
    l.r2 = trunc_int(f.base / 2 + f.fp3s + l.lw);
    // The cap leaves room for the outer ring, but the floor wins so the inner ring stays clear of
    // the picture's half side. At size 128 with gap 8, lw 2 and fp3 = 20, r2 = 55 is cut to 50 and
    // r1 becomes 60.
    l.r2 = std::max(trunc_int(f.base / 2 + l.lw), std::min(l.r2, f.size / 2 - l.gap - l.lw - 4));
    // When the floor won above, this limit can bring the rings closer than the requested gap.
    l.r1 = std::min(l.r2 + l.gap + l.lw, f.size / 2 - 2);
    l.picture = centred_picture_box(f);
    return l;
}

namespace detail {

void draw_double_cercle(Image& canvas, const Image& picture, const FrameSetup& f, const FrameColours& c) {
    DoubleCercleLayout l = double_cercle_layout(f);
    draw_ellipse(canvas, circle_box(f.cx, f.cy, l.r1), c.full, l.lw);
    draw_ellipse(canvas, circle_box(f.cx, f.cy, l.r2), c.soft, l.lw);
    paste_picture(canvas, picture, l.picture);
}

}  // namespace detail
}  // namespace elvarin
