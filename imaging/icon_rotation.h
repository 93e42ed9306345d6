#pragma once
// The turn of a picture for the eight directions.
#include "imaging/image.h"

namespace elvarin {

// Turns about the centre, clockwise, bicubic; angle 0 returns the image as is.
// A square picture keeps its canvas (corners that leave it are cut); any other
// is first centred on a transparent square of its longer side, so a turn by a
// quarter loses none of it.
Image rotate_icon(const Image& img, double angle_degrees);

}  // namespace elvarin
