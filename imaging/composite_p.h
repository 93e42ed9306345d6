#pragma once
// The forms of the brightness change, for tests that check each against the
// plain one. Private to imaging and its tests.
#include <vector>

#include "imaging/image.h"
#include "imaging/x86_p.h"

namespace elvarin::detail {

// The AVX2 form multiplies eight channels per operation where one whole
// multiplier reproduces the table exactly.
using BrightnessForm = KernelForm;

// Every form this processor can run: "plain" (a table per byte) first, the fastest last.
inline std::vector<BrightnessForm> brightness_forms() { return plain_and_avx2_forms(); }

Image brightness_as(const Image& src, double factor, const BrightnessForm& form);

}  // namespace elvarin::detail
