/*
 * Allocates, copies and fills the pixel block, whose length stays width × height × 4 bytes.
 */
#include "imaging/image.h"

#include <cstring>
#include <stdexcept>

namespace elvarin {

Image::Image(int width, int height, Rgba fill_colour) : Image(width, height, Unset{}) { fill(fill_colour); }

Image::Image(int width, int height, Unset) {
    // Checked before the cast to size_t, where a negative size would become a huge one.
    if (width < 0 || height < 0) throw std::invalid_argument("image size must not be negative");
    w_ = width;
    h_ = height;
    // UnsetAllocator leaves these bytes unwritten; the filling constructor delegates here and then
    // calls fill.
    px_.resize(static_cast<std::size_t>(width) * height * 4);
}

Image::Image(const Image& other) : w_(other.w_), h_(other.h_) {
    px_.resize(other.px_.size());
    // An empty vector may hand out a null pointer, which memcpy must not receive.
    if (!px_.empty()) std::memcpy(px_.data(), other.px_.data(), px_.size());
}

Image& Image::operator=(const Image& other) {
    if (this == &other) return *this;
    w_ = other.w_;
    h_ = other.h_;
    px_.resize(other.px_.size());
    if (!px_.empty()) std::memcpy(px_.data(), other.px_.data(), px_.size());
    return *this;
}

void Image::fill(Rgba c) {
    if (c == Rgba{}) {
        if (!px_.empty()) std::memset(px_.data(), 0, px_.size());
        return;
    }
    for (std::size_t i = 0; i < px_.size(); i += 4) {
        px_[i] = c.r; px_[i + 1] = c.g; px_[i + 2] = c.b; px_[i + 3] = c.a;
    }
}

}  // namespace elvarin
