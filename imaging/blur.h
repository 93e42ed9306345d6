#pragma once
#include "imaging/image.h"

namespace elvarin {

// Gaussian blur of standard deviation sigma on each of the four straight
// channels separately (a transparent pixel counts as black, so glows darken
// toward their fringe). sigma <= 0 leaves the image unchanged. Only the region
// that can become non-transparent is processed.
void gaussian_blur(Image& img, double sigma);

// How far beyond its non-zero pixels gaussian_blur works, in pixels: an
// image that has this much transparent room around what is drawn blurs
// exactly as a larger one would.
int blur_reach(double sigma);

}  // namespace elvarin
