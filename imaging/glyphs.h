#pragma once
// A small pixel font for the few words a picture must carry by itself (the
// contact sheet's "+N" tile): the digits and "+", 5 × 7 cells, drawn as
// solid squares so they stay sharp at any whole scale.
#include <string_view>

#include "imaging/image.h"

namespace elvarin {

// Draws text centred in box at the largest whole scale (at most max_scale)
// that fits it, replacing the covered pixels with colour. Characters without
// a glyph are drawn as spaces.
void draw_glyph_text(Image& img, std::string_view text, Rect box, Rgba colour, int max_scale = 8);

}  // namespace elvarin
