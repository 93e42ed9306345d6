#pragma once
#include <optional>

#include "imaging/image.h"

namespace elvarin {

// Porter–Duff "over" of src (straight alpha) onto dst with src's top-left
// corner at (x, y); the part of src outside dst is clipped.
void alpha_composite(Image& dst, const Image& src, int x = 0, int y = 0);

// A copy whose R, G and B are multiplied by factor, truncated and capped at 255; alpha unchanged.
Image brightness(const Image& src, double factor);

// An image of the size of alpha_src filled with colour, carrying alpha_src's alpha channel.
Image colour_with_alpha(Rgba colour, const Image& alpha_src);

// The part of src inside rect (clipped to src).
Image crop(const Image& src, Rect rect);

// The smallest rectangle holding every pixel with alpha > 0, or nothing.
std::optional<Rect> visible_bbox(const Image& img);

}  // namespace elvarin
