#include "imaging/resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "imaging/simd_p.h"

namespace elvarin {

namespace {

using detail::load_pixel;
using detail::premultiply;
using detail::px4;
using detail::store_unpremultiplied;

constexpr double LANCZOS_A = 3.0;

double sinc(double x) {
    if (x == 0.0) return 1.0;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

double lanczos(double x) {
    if (x <= -LANCZOS_A || x >= LANCZOS_A) return 0.0;
    return sinc(x) * sinc(x / LANCZOS_A);
}

// For each output sample, the first source index and the normalised weights
// of its taps. When shrinking, the kernel is stretched by the scale so every
// source pixel contributes (no aliasing); taps outside the source are dropped
// and the rest renormalised, which keeps edges from darkening.
struct Taps {
    int max_taps = 0;
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights;  // max_taps per output sample
};

Taps make_taps(int in_size, int out_size) {
    const double scale = static_cast<double>(in_size) / out_size;
    const double fscale = std::max(1.0, scale);
    const double support = LANCZOS_A * fscale;
    Taps t;
    t.max_taps = static_cast<int>(std::ceil(support)) * 2 + 1;
    t.first.resize(out_size);
    t.count.resize(out_size);
    t.weights.assign(static_cast<std::size_t>(out_size) * t.max_taps, 0.0f);
    std::vector<double> w(t.max_taps);
    for (int o = 0; o < out_size; ++o) {
        const double centre = (o + 0.5) * scale;
        int lo = static_cast<int>(std::floor(centre - support));
        int hi = static_cast<int>(std::ceil(centre + support));
        lo = std::max(lo, 0);
        hi = std::min(hi, in_size);
        if (hi - lo > t.max_taps) hi = lo + t.max_taps;
        double sum = 0;
        int n = 0;
        for (int i = lo; i < hi; ++i, ++n) {
            w[n] = lanczos((i + 0.5 - centre) / fscale);
            sum += w[n];
        }
        // Trim zero-weight taps at both ends so the inner loops stay short.
        int a = 0, b = n;
        while (a < b && w[a] == 0.0) ++a;
        while (b > a && w[b - 1] == 0.0) --b;
        if (a == b || sum == 0.0) {
            const int nearest = std::clamp(static_cast<int>(centre), 0, in_size - 1);
            t.first[o] = nearest;
            t.count[o] = 1;
            t.weights[static_cast<std::size_t>(o) * t.max_taps] = 1.0f;
            continue;
        }
        t.first[o] = lo + a;
        t.count[o] = b - a;
        for (int k = a; k < b; ++k) t.weights[static_cast<std::size_t>(o) * t.max_taps + (k - a)] = static_cast<float>(w[k] / sum);
    }
    return t;
}

}  // namespace

Image resize_lanczos(const Image& src, int width, int height) {
    if (width < 1 || height < 1) throw std::invalid_argument("resize_lanczos: the size must be at least 1 × 1");
    if (src.empty()) throw std::invalid_argument("resize_lanczos: empty picture");
    const int sw = src.width(), sh = src.height();
    if (sw == width && sh == height) return src;

    const Taps tx = make_taps(sw, width);
    const Taps ty = make_taps(sh, height);

    // Only the source rows some output row reads need the horizontal pass.
    const int row_lo = ty.first.front();
    int row_hi = 0;
    for (int y = 0; y < height; ++y) row_hi = std::max(row_hi, ty.first[y] + ty.count[y]);

    // Horizontal pass on premultiplied pixels, so a transparent pixel's colour
    // never bleeds into its neighbours.
    std::vector<px4> line(static_cast<std::size_t>(sw));
    std::vector<px4> mid(static_cast<std::size_t>(width) * sh);
    for (int y = row_lo; y < row_hi; ++y) {
        const std::uint8_t* in = src.row(y);
        for (int x = 0; x < sw; ++x) line[x] = premultiply(load_pixel(in + x * 4));
        px4* out = mid.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const float* w = tx.weights.data() + static_cast<std::size_t>(x) * tx.max_taps;
            const px4* p = line.data() + tx.first[x];
            px4 acc = {0, 0, 0, 0};
            for (int k = 0; k < tx.count[x]; ++k) acc += p[k] * w[k];
            out[x] = acc;
        }
    }

    // Vertical pass, then back to straight alpha.
    Image dst(width, height);
    std::vector<px4> acc(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::fill(acc.begin(), acc.end(), px4{0, 0, 0, 0});
        const float* w = ty.weights.data() + static_cast<std::size_t>(y) * ty.max_taps;
        for (int k = 0; k < ty.count[y]; ++k) {
            const px4* in = mid.data() + static_cast<std::size_t>(ty.first[y] + k) * width;
            const float wk = w[k];
            for (int x = 0; x < width; ++x) acc[x] += in[x] * wk;
        }
        std::uint8_t* d = dst.row(y);
        for (int x = 0; x < width; ++x) store_unpremultiplied(d + x * 4, acc[x]);
    }
    return dst;
}

}  // namespace elvarin
