#include "imaging/rotate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "imaging/simd_p.h"

namespace elvarin {

namespace {

using detail::load_pixel;
using detail::premultiply;
using detail::px4;
using detail::store_unpremultiplied;

// Keys' cubic convolution with a = −0.5: interpolating, so a sample that lands
// exactly on a pixel centre returns that pixel unchanged.
inline void cubic_weights(double t, float w[4]) {
    constexpr double a = -0.5;
    auto near = [](double x) { return ((a + 2) * x - (a + 3)) * x * x + 1; };
    auto far = [](double x) { return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a; };
    w[0] = static_cast<float>(far(1 + t));
    w[1] = static_cast<float>(near(t));
    w[2] = static_cast<float>(near(1 - t));
    w[3] = static_cast<float>(far(2 - t));
}

// cos and sin of a clockwise angle, exact for whole quarter turns so a quarter
// turn moves pixels without resampling them.
void exact_cos_sin(double degrees, double& c, double& s) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360.0;
    if (d == 0) { c = 1; s = 0; return; }
    if (d == 90) { c = 0; s = 1; return; }
    if (d == 180) { c = -1; s = 0; return; }
    if (d == 270) { c = 0; s = -1; return; }
    const double rad = d * (std::numbers::pi / 180.0);
    c = std::cos(rad);
    s = std::sin(rad);
}

}  // namespace

Image rotate_bicubic(const Image& src, double degrees) {
    const int w = src.width(), h = src.height();
    if (src.empty() || !std::isfinite(degrees)) return src;
    double c, s;
    exact_cos_sin(degrees, c, s);
    if (c == 1 && s == 0) return src;

    // Premultiplied so the colour of transparent pixels never bleeds in.
    std::vector<px4> pre(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = src.row(y);
        for (int x = 0; x < w; ++x) pre[static_cast<std::size_t>(y) * w + x] = premultiply(load_pixel(row + x * 4));
    }

    Image dst(w, h);
    const double cx = w / 2.0, cy = h / 2.0;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* d = dst.row(y);
        const double dy = y + 0.5 - cy;
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - cx;
            // Output pixel → source point: the inverse (anticlockwise) turn.
            const double ux = dx * c + dy * s + cx;
            const double uy = -dx * s + dy * c + cy;
            if (!(ux >= 0 && ux < w && uy >= 0 && uy < h)) continue;
            const double fx = ux - 0.5, fy = uy - 0.5;
            const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
            float wx[4], wy[4];
            cubic_weights(fx - ix, wx);
            cubic_weights(fy - iy, wy);
            int cols[4];
            for (int i = 0; i < 4; ++i) cols[i] = std::clamp(ix - 1 + i, 0, w - 1);
            px4 acc = {0, 0, 0, 0};
            for (int j = 0; j < 4; ++j) {
                const px4* rowp = pre.data() + static_cast<std::size_t>(std::clamp(iy - 1 + j, 0, h - 1)) * w;
                const px4 r = rowp[cols[0]] * wx[0] + rowp[cols[1]] * wx[1] + rowp[cols[2]] * wx[2] + rowp[cols[3]] * wx[3];
                acc += r * wy[j];
            }
            store_unpremultiplied(d + x * 4, acc);
        }
    }
    return dst;
}

}  // namespace elvarin
