#pragma once
// Silhouettes: the picture drawn in one flat colour.
#include <string_view>

#include "imaging/image.h"

namespace elvarin {

// The picture's shape in one flat colour with its own alpha when tint is on;
// the same image otherwise.
Image tint_picture(const Image& img, bool tint, std::string_view icon_hex);

}  // namespace elvarin
