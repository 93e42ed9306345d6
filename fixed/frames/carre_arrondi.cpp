// "Carre arrondi": a rounded square around the picture.
#include <algorithm>

#include "fixed/frames/frame_steps_p.h"
#include "imaging/draw.h"

namespace elvarin {

using detail::trunc_int;

CarreArrondiLayout carre_arrondi_layout(const FrameSetup& f) {
    CarreArrondiLayout l;
    l.radius = std::max(4, trunc_int(f.fp1s));
    l.lw = std::max(1, trunc_int(f.fp2s));
    // base / 2 is an integer division. At size 128 with fp2 = 2 and fp3 = 4, base is 66, so r_enc
    // = 33 + 2 + 4 = 39.
    l.r_enc = trunc_int(f.base / 2 + l.lw + f.fp3s);
    // With those values m = 64 - 39 = 25. The cap is applied last, so it wins over the lw + 2
    // floor and leaves the square at least 16 pixels wide.
    l.m = std::min(std::max(l.lw + 2, f.size / 2 - l.r_enc), f.size / 2 - 8);
    l.picture = centred_picture_box(f);
    return l;
}

namespace detail {

void draw_carre_arrondi(Image& canvas, const Image& picture, const FrameSetup& f, const FrameColours& c) {
    CarreArrondiLayout l = carre_arrondi_layout(f);
    BoxF box{double(l.m), double(l.m), double(f.size - l.m), double(f.size - l.m)};
    draw_rounded_rect(canvas, box, l.radius, c.full, l.lw);
    paste_picture(canvas, picture, l.picture);
}

}  // namespace detail
}  // namespace elvarin
