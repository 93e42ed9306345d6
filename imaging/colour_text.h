#pragma once
// Colour texts ("#" and six hexadecimal digits, as the colour chooser gives
// them) and the drawing colours made from them.
#include <array>
#include <string_view>

#include "imaging/image.h"

namespace elvarin {

// "#rrggbb" (any number of leading '#', either case) → 0…255 channels.
// Throws std::invalid_argument on a malformed text.
std::array<int, 3> hex_to_rgb_int(std::string_view colour);
// The same as fractions 0…1.
std::array<double, 3> hex_to_rgb(std::string_view colour);
// Drawing colour: each fraction × 255 truncated, alpha limited to 0…255 then truncated.
Rgba rgba_from_colour(const std::array<double, 3>& colour, double alpha);

}  // namespace elvarin
