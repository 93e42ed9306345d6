/*
 * Turns a picture into a flat silhouette; the colour text is parsed, and can throw when malformed,
 * only if tinting is on.
 */
#include "imaging/tint.h"

#include <cstdint>

#include "imaging/colour_text.h"
#include "imaging/composite.h"

namespace elvarin {

Image tint_picture(const Image& img, bool tint, std::string_view icon_hex) {
    if (!tint) return img;
    const auto c = hex_to_rgb_int(icon_hex);
    return colour_with_alpha(Rgba{static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2]), 255}, img);
}

}  // namespace elvarin
