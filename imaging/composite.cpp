#include "imaging/composite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "imaging/over_row.h"

namespace elvarin {

void alpha_composite(Image& dst, const Image& src, int x, int y) {
    const long x0 = std::max<long>(0, x), y0 = std::max<long>(0, y);
    const long x1 = std::min<long>(dst.width(), static_cast<long>(x) + src.width());
    const long y1 = std::min<long>(dst.height(), static_cast<long>(y) + src.height());
    if (x0 >= x1 || y0 >= y1) return;
    const detail::OverRow over = detail::over_row();
    for (long yy = y0; yy < y1; ++yy)
        over(dst.row(static_cast<int>(yy)) + x0 * 4, src.row(static_cast<int>(yy - y)) + (x0 - x) * 4,
             static_cast<std::size_t>(x1 - x0));
}

Image brightness(const Image& src, double factor) {
    Image out = src;
    if (std::isnan(factor) || factor < 0) factor = 0;
    std::uint8_t lut[256];
    for (int v = 0; v < 256; ++v) lut[v] = static_cast<std::uint8_t>(std::min(255.0, std::floor(v * factor)));
    std::uint8_t* p = out.data();
    const std::size_t n = out.byte_size();
    for (std::size_t i = 0; i < n; i += 4) {
        p[i] = lut[p[i]];
        p[i + 1] = lut[p[i + 1]];
        p[i + 2] = lut[p[i + 2]];
    }
    return out;
}

Image colour_with_alpha(Rgba colour, const Image& alpha_src) {
    Image out(alpha_src.width(), alpha_src.height());
    std::uint8_t* d = out.data();
    const std::uint8_t* s = alpha_src.data();
    const std::size_t n = out.byte_size();
    for (std::size_t i = 0; i < n; i += 4) {
        d[i] = colour.r;
        d[i + 1] = colour.g;
        d[i + 2] = colour.b;
        d[i + 3] = s[i + 3];
    }
    return out;
}

Image crop(const Image& src, Rect rect) {
    const int l = std::clamp(rect.left, 0, src.width()), r = std::clamp(rect.right, 0, src.width());
    const int t = std::clamp(rect.top, 0, src.height()), b = std::clamp(rect.bottom, 0, src.height());
    if (l >= r || t >= b) return Image();
    Image out(r - l, b - t);
    for (int y = t; y < b; ++y) std::memcpy(out.row(y - t), src.row(y) + static_cast<std::size_t>(l) * 4, static_cast<std::size_t>(r - l) * 4);
    return out;
}

std::optional<Rect> visible_bbox(const Image& img) {
    int l = img.width(), r = -1, t = -1, b = -1;
    for (int y = 0; y < img.height(); ++y) {
        const std::uint8_t* p = img.row(y);
        int first = -1, last = -1;
        for (int x = 0; x < img.width(); ++x)
            if (p[x * 4 + 3]) {
                first = x;
                break;
            }
        if (first < 0) continue;
        for (int x = img.width() - 1; x >= first; --x)
            if (p[x * 4 + 3]) {
                last = x;
                break;
            }
        if (t < 0) t = y;
        b = y;
        l = std::min(l, first);
        r = std::max(r, last);
    }
    if (t < 0) return std::nullopt;
    return Rect{l, t, r + 1, b + 1};
}

}  // namespace elvarin
