#pragma once
// The forms of the Lanczos resampling's passes, for tests that check each
// against the plain one. Private to imaging and its tests.
#include <string_view>
#include <vector>

#include "imaging/image.h"

namespace elvarin::detail {

struct ResizeForm {
    std::string_view name;
    bool avx2 = false;  // both passes two pixels per 256-bit operation
};

// Every form this processor can run: "plain" first, the fastest last.
std::vector<ResizeForm> resize_forms();

Image resize_lanczos_as(const Image& src, int width, int height, const ResizeForm& form);

}  // namespace elvarin::detail
