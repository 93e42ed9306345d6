#pragma once
// Small pictures and pixel checks for the fixed icon tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "imaging/image.h"

namespace elvarin::fixed_test {

inline constexpr Rgba FRAME{0x2a, 0xb8, 0xc8, 255};
inline constexpr Rgba SOFT{0x2a, 0xb8, 0xc8, 180};
inline constexpr Rgba MAGENTA{255, 0, 255, 255};
inline constexpr Rgba CLEAR{0, 0, 0, 0};

// An opaque picture in one colour: resized, it stays that colour, so it
// shows exactly where the renderer put it.
inline Image solid(int w, int h, Rgba c = MAGENTA) { return Image(w, h, c); }

// A picture with varied colours and alphas, for tinting.
inline Image motley(int w = 40, int h = 40) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.set_pixel(x, y, Rgba{std::uint8_t(x * 6), std::uint8_t(y * 6), std::uint8_t(255 - x * 3),
                                     std::uint8_t(x < w / 4 ? 0 : 255)});
    return img;
}

inline bool near(Rgba a, Rgba b, int tol = 2) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}

inline std::string show(Rgba c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

// Every pixel of the inclusive box is within tol of c.
inline ::testing::AssertionResult box_is(const Image& img, int x0, int y0, int x1, int y1, Rgba c, int tol = 2) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!near(img.pixel(x, y), c, tol))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << show(img.pixel(x, y))
                                                     << ", expected " << show(c);
    return ::testing::AssertionSuccess();
}

}  // namespace elvarin::fixed_test
