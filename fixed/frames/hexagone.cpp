// "Hexagone": a hexagon standing on a corner, the picture in the middle.
#include <algorithm>
#include <cmath>

#include "fixed/frames/frame_steps_p.h"
#include "imaging/draw.h"

namespace elvarin {

using detail::trunc_int;

HexagoneLayout hexagone_layout(const FrameSetup& f) {
    HexagoneLayout l;
    l.pad = std::max(4, trunc_int(f.fp1s));
    l.lw = std::max(1, trunc_int(f.fp2s));
    l.ri = trunc_int(f.base / 2 + f.fp3s + l.lw);
    l.ri = std::max(trunc_int(f.base / 2 + l.lw), std::min(l.ri, f.size / 2 - l.pad - 2));
    l.R = trunc_int(l.ri / 0.866);
    for (int k = 0; k < 6; ++k) {
        double a = detail::radians(90.0 + 60.0 * k);
        // Cut, not rounded: cos(270°) is a hair below zero, so the top corner lands at cx − 1.
        l.corners[static_cast<std::size_t>(k)] = {trunc_int(f.cx + l.R * std::cos(a)), trunc_int(f.cy + l.R * std::sin(a))};
    }
    l.picture = centred_picture_box(f);
    return l;
}

namespace detail {

void draw_hexagone(Image& canvas, const Image& picture, const FrameSetup& f, const FrameColours& c) {
    HexagoneLayout l = hexagone_layout(f);
    draw_polygon(canvas, std::vector<Point>(l.corners.begin(), l.corners.end()), c.full, l.lw);
    paste_picture(canvas, picture, l.picture);
}

}  // namespace detail
}  // namespace elvarin
