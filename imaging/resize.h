#pragma once
#include "imaging/image.h"

namespace elvarin {

// Lanczos (a = 3) resampling to exactly width × height, on premultiplied
// alpha so transparent pixels never bleed their colour. Sizes must be >= 1.
Image resize_lanczos(const Image& src, int width, int height);

}  // namespace elvarin
