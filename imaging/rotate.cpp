#include "imaging/rotate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace elvarin {

namespace {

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

    std::vector<float> pre(static_cast<std::size_t>(w) * h * 4);
    const std::uint8_t* sp = src.data();
    for (std::size_t i = 0; i < pre.size(); i += 4) {
        const float a = sp[i + 3] * (1.0f / 255.0f);
        pre[i] = sp[i] * a;
        pre[i + 1] = sp[i + 1] * a;
        pre[i + 2] = sp[i + 2] * a;
        pre[i + 3] = sp[i + 3];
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
            float acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < 4; ++j) {
                const int yy = std::clamp(iy - 1 + j, 0, h - 1);
                const float* rowp = pre.data() + static_cast<std::size_t>(yy) * w * 4;
                float racc[4] = {0, 0, 0, 0};
                for (int i = 0; i < 4; ++i) {
                    const int xx = std::clamp(ix - 1 + i, 0, w - 1);
                    const float* p = rowp + static_cast<std::size_t>(xx) * 4;
                    for (int k = 0; k < 4; ++k) racc[k] += wx[i] * p[k];
                }
                for (int k = 0; k < 4; ++k) acc[k] += wy[j] * racc[k];
            }
            const float a = std::clamp(acc[3], 0.0f, 255.0f);
            const int ai = static_cast<int>(a + 0.5f);
            if (ai == 0) continue;
            const float inv = 255.0f / a;
            for (int k = 0; k < 3; ++k) d[x * 4 + k] = static_cast<std::uint8_t>(std::clamp(acc[k] * inv, 0.0f, 255.0f) + 0.5f);
            d[x * 4 + 3] = static_cast<std::uint8_t>(ai);
        }
    }
    return dst;
}

}  // namespace elvarin
