#pragma once
// The forms of the brightness change, for tests that check each against the
// plain one. Private to imaging and its tests.
#include <string_view>
#include <vector>

#include "imaging/image.h"

namespace elvarin::detail {

struct BrightnessForm {
    std::string_view name;
    bool avx2 = false;  // eight channels per 256-bit multiplication where a whole multiplier is exact
};

// Every form this processor can run: "plain" (a table per byte) first, the fastest last.
std::vector<BrightnessForm> brightness_forms();

Image brightness_as(const Image& src, double factor, const BrightnessForm& form);

}  // namespace elvarin::detail
