#pragma once
#include <vector>

#include "animated/anim_params.h"
#include "imaging/image.h"

namespace elvarin {

inline constexpr int N_FRAMES = 24;
inline constexpr double FRAME_SZ_MULT = 3.4;
inline constexpr int ORB_PAD = 10;

// The 24 frames of one animation of `source` with `params`: fsz × fsz RGBA
// each, or an empty list for an empty source. Pure: touches no shared state,
// so it may run on any thread (frames are rendered in parallel inside).
// Throws std::invalid_argument for an unknown style or a malformed colour.
std::vector<Image> generate_frames(const Image& source, const AnimParams& params);

}  // namespace elvarin
