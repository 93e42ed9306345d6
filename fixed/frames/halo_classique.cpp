// "Halo classique": a crisp ring over a soft glow, the picture in the middle.
#include <algorithm>

#include "fixed/frames/frame_steps_p.h"
#include "imaging/blur.h"
#include "imaging/composite.h"
#include "imaging/draw.h"

namespace elvarin {

using detail::trunc_int;

HaloLayout halo_layout(const FrameSetup& f) {
    HaloLayout l;
    l.lw = std::max(1, trunc_int(f.fp1s));
    l.blur = std::max(1, trunc_int(f.fp2s));
    l.R = trunc_int(f.base / 2 + f.fp3s + l.lw);
    l.R = std::max(trunc_int(f.base / 2 + l.lw), std::min(l.R, f.size / 2 - 2));
    l.glow_width = 2 * l.lw;
    l.picture = centred_picture_box(f);
    return l;
}

namespace detail {

void draw_halo_classique(Image& canvas, const Image& picture, const FrameSetup& f, const FrameColours& c) {
    HaloLayout l = halo_layout(f);
    BoxF ring = circle_box(f.cx, f.cy, l.R);
    Image glow(f.size, f.size);
    draw_ellipse(glow, ring, c.soft, l.glow_width);
    gaussian_blur(glow, l.blur);
    alpha_composite(canvas, glow);
    // Drawn after the glow so the crisp ring replaces the glow beneath it.
    draw_ellipse(canvas, ring, c.full, l.lw);
    paste_picture(canvas, picture, l.picture);
}

}  // namespace detail
}  // namespace elvarin
