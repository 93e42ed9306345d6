#pragma once
// The work behind the live previews, as pure functions of their inputs so the
// main window can run them on a worker thread while the interface stays live.
#include <string>
#include <vector>

#include "animated/anim_params.h"
#include "fixed/fixed_params.h"
#include "imaging/image.h"

namespace elvarin {

struct AnimPreview {
    std::vector<Image> frames;   // the 24 generated frames
    std::vector<Image> shown;    // each frame over the checkerboard at the preview size
    std::string error;           // the generator's error text; frames empty then
};

// Generates the frames and composes each over `board` (size × size).
AnimPreview compute_anim_preview(const Image& source, const AnimParams& params, const Image& board);

struct FixedPreview {
    Image shown;                 // the 512 px render over the checkerboard at the board's size
    std::string error;
};

FixedPreview compute_fixed_preview(const Image& source, const FixedParams& params, const Image& board);

}  // namespace elvarin
