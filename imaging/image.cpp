#include "imaging/image.h"

#include <stdexcept>

namespace elvarin {

Image::Image(int width, int height, Rgba fill_colour) {
    if (width < 0 || height < 0) throw std::invalid_argument("image size must not be negative");
    w_ = width;
    h_ = height;
    px_.resize(static_cast<std::size_t>(width) * height * 4);
    if (fill_colour != Rgba{}) fill(fill_colour);
}

void Image::fill(Rgba c) {
    for (std::size_t i = 0; i < px_.size(); i += 4) {
        px_[i] = c.r; px_[i + 1] = c.g; px_[i + 2] = c.b; px_[i + 3] = c.a;
    }
}

}  // namespace elvarin
