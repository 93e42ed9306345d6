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

// The same with control over the work: `crop_layers` false draws every layer
// over the whole frame (the plain form, for checking that the cropped form
// matches it). Frames are rendered on the process pool (platform/parallel.h).
struct FrameGenOptions {
    bool crop_layers = true;
};
std::vector<Image> generate_frames(const Image& source, const AnimParams& params, const FrameGenOptions& options);

// Frame geometry for a picture of w × h with that margin: the frame side fsz.
int frame_side(int w, int h, double margin);

}  // namespace elvarin
