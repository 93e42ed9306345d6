#pragma once
#include "imaging/image.h"

namespace elvarin {

// Turns the image about its centre by `degrees` clockwise on screen, bicubic
// resampling, same canvas size; uncovered pixels become (0, 0, 0, 0).
Image rotate_bicubic(const Image& src, double degrees);

}  // namespace elvarin
