/*
 * Hands square pictures straight to the bicubic rotation and pads the others to a square first.
 */
#include "imaging/icon_rotation.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "imaging/rotate.h"

namespace elvarin {

Image rotate_icon(const Image& img, double angle_degrees) {
    if (angle_degrees == 0) return img;
    if (img.width() == img.height()) return rotate_bicubic(img, angle_degrees);
    const int side = std::max(img.width(), img.height());
    // The default fill is all zero, so the margins around the copied rows are transparent. An odd
    // difference leaves its extra pixel at the right or bottom.
    Image square(side, side);
    const int left = (side - img.width()) / 2, top = (side - img.height()) / 2;
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(square.row(top + y) + static_cast<std::size_t>(left) * 4, img.row(y),
                    static_cast<std::size_t>(img.width()) * 4);
    return rotate_bicubic(square, angle_degrees);
}

}  // namespace elvarin
