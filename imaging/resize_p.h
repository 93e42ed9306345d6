#pragma once
// The forms of the Lanczos resampling's passes, for tests that check each
// against the plain one. Private to imaging and its tests.
#include <vector>

#include "imaging/image.h"
#include "imaging/x86_p.h"

namespace elvarin::detail {

// The AVX2 form runs both passes on eight floats of one channel per operation.
using ResizeForm = KernelForm;

// Every form this processor can run: "plain" first, the fastest last.
inline std::vector<ResizeForm> resize_forms() { return plain_and_avx2_forms(); }

Image resize_lanczos_as(const Image& src, int width, int height, const ResizeForm& form);

}  // namespace elvarin::detail
