#include "imaging/blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace elvarin {

namespace {

// Bounding box of pixels with any non-zero byte: a transparent pixel may still
// carry colour, and every channel is blurred on its own.
bool nonzero_bbox(const Image& img, int& l, int& t, int& r, int& b) {
    l = img.width();
    r = -1;
    t = -1;
    b = -1;
    const auto* words = reinterpret_cast<const std::uint32_t*>(img.data());
    for (int y = 0; y < img.height(); ++y) {
        const std::uint32_t* p = words + static_cast<std::size_t>(y) * img.width();
        int first = -1;
        for (int x = 0; x < img.width(); ++x)
            if (p[x]) { first = x; break; }
        if (first < 0) continue;
        int last = first;
        for (int x = img.width() - 1; x > first; --x)
            if (p[x]) { last = x; break; }
        if (t < 0) t = y;
        b = y;
        l = std::min(l, first);
        r = std::max(r, last);
    }
    return t >= 0;
}

}  // namespace

void gaussian_blur(Image& img, double sigma) {
    if (!(sigma > 0) || img.empty()) return;
    int l, t, r, b;
    if (!nonzero_bbox(img, l, t, r, b)) return;
    const int rad = static_cast<int>(std::ceil(sigma * 3.0));
    l = std::max(0, l - rad - 1);
    t = std::max(0, t - rad - 1);
    r = std::min(img.width() - 1, r + rad + 1);
    b = std::min(img.height() - 1, b + rad + 1);
    const int w = r - l + 1, h = b - t + 1;

    std::vector<float> k(2 * rad + 1);
    double sum = 0;
    for (int i = -rad; i <= rad; ++i) sum += k[i + rad] = static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)));
    for (auto& v : k) v = static_cast<float>(v / sum);

    std::vector<float> a(static_cast<std::size_t>(w) * h * 4), tmp(a.size());
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = img.row(t + y) + static_cast<std::size_t>(l) * 4;
        for (int i = 0; i < w * 4; ++i) a[static_cast<std::size_t>(y) * w * 4 + i] = p[i];
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                float s = 0;
                for (int i = -rad; i <= rad; ++i) {
                    const int xx = std::clamp(x + i, 0, w - 1);
                    s += k[i + rad] * a[(static_cast<std::size_t>(y) * w + xx) * 4 + c];
                }
                tmp[(static_cast<std::size_t>(y) * w + x) * 4 + c] = s;
            }
    for (int y = 0; y < h; ++y) {
        std::uint8_t* p = img.row(t + y) + static_cast<std::size_t>(l) * 4;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                float s = 0;
                for (int i = -rad; i <= rad; ++i) {
                    const int yy = std::clamp(y + i, 0, h - 1);
                    s += k[i + rad] * tmp[(static_cast<std::size_t>(yy) * w + x) * 4 + c];
                }
                p[x * 4 + c] = static_cast<std::uint8_t>(std::clamp(std::lround(s), 0L, 255L));
            }
    }
}

}  // namespace elvarin
