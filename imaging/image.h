#pragma once
// The one picture type of the program: RGBA, 8 bits per channel, straight
// (not premultiplied) alpha, rows top to bottom, no padding between rows.
#include <cstdint>
#include <memory>
#include <vector>

namespace elvarin {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A rectangle with right and bottom exclusive: (left, top)–(right, bottom).
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Leaves the elements a vector grows by as they are, for buffers that are
// written whole before they are read.
template <class T>
struct UnsetAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <class U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
};

class Image {
public:
    // The pixels of an image made this way are left unset: its maker writes
    // every one before anything reads them.
    struct Unset {};

    Image() = default;
    Image(int width, int height, Rgba fill = {});
    Image(int width, int height, Unset);
    // Copies are made whole, byte by byte as one block.
    Image(const Image& other);
    Image& operator=(const Image& other);
    Image(Image&&) noexcept = default;
    Image& operator=(Image&&) noexcept = default;

    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return w_ == 0 || h_ == 0; }

    std::uint8_t* data() { return px_.data(); }
    const std::uint8_t* data() const { return px_.data(); }
    std::uint8_t* row(int y) { return px_.data() + static_cast<std::size_t>(y) * w_ * 4; }
    const std::uint8_t* row(int y) const { return px_.data() + static_cast<std::size_t>(y) * w_ * 4; }
    std::size_t byte_size() const { return px_.size(); }

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    Rgba pixel(int x, int y) const {
        const std::uint8_t* p = row(y) + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    void set_pixel(int x, int y, Rgba c) {
        std::uint8_t* p = row(y) + x * 4;
        p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
    }
    void fill(Rgba c);

    friend bool operator==(const Image&, const Image&) = default;

private:
    int w_ = 0, h_ = 0;
    std::vector<std::uint8_t, UnsetAllocator<std::uint8_t>> px_;
};

}  // namespace elvarin
