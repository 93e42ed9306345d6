#pragma once
#include <string>
#include <string_view>

#include "imaging/image.h"

namespace elvarin {

inline constexpr int FIXED_SZ = 128;
inline constexpr double ICON_RATIO = 0.52;
// The largest side render_fixed_icon accepts.
inline constexpr int MAX_FIXED_RENDER_SIZE = 8192;

// One framed icon of side `size` (0 means 128), every measure scaled by
// size / 128. The picture is already tinted when tinting is on. Any frame type
// outside FRAME_DESIGNS gives a fully transparent image. Throws
// std::invalid_argument on a malformed colour, a size outside 0…MAX_FIXED_RENDER_SIZE
// or a non-finite frame parameter (or one beyond ±1000).
Image render_fixed_icon(const Image& picture, std::string_view frame_type, std::string_view color_hex, double fp1,
                        double fp2, double fp3 = 4.0, int size = 0);

// The icon without a frame: the picture squeezed (aspect ratio not kept) to a
// square of int(size × ICON_RATIO × 1.4) centred on a transparent icon of
// side `size` (93 × 93 at (17, 17) for 128).
Image render_frameless_icon(const Image& picture, int size);

}  // namespace elvarin
