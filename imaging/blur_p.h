#pragma once
// The forms of the blur, for tests that check each against the plain one.
// Private to imaging and its tests.
#include <string_view>
#include <vector>

#include "imaging/image.h"

namespace elvarin::detail {

struct BlurForm {
    std::string_view name;
    bool avx2 = false;   // vertical passes built for AVX2
    bool fused = true;   // rows in groups, then the vertical passes of 16-column strips in one sweep
};

// Every form this processor can run: "plain" (line by line, rows then
// columns, SSE2 or scalar) first, the fastest last.
std::vector<BlurForm> blur_forms();

void gaussian_blur_as(Image& img, double sigma, const BlurForm& form);

}  // namespace elvarin::detail
