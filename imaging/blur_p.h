#pragma once
// The forms of the blur's inner passes, for tests that check each against the
// plain one. Private to imaging and its tests.
#include <string_view>
#include <vector>

#include "imaging/image.h"

namespace elvarin::detail {

struct BlurForm {
    std::string_view name;
    bool avx2 = false;       // vertical passes built for AVX2
    bool skip_runs = true;   // constant stretches are filled instead of recomputed
    bool fused = true;       // the three vertical box passes in one sweep
};

// Every form this processor can run: "plain" (no shortcut, SSE2 or scalar)
// first, the fastest last.
std::vector<BlurForm> blur_forms();

void gaussian_blur_as(Image& img, double sigma, const BlurForm& form);

}  // namespace elvarin::detail
