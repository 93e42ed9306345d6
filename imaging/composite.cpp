/*
 * Combines and derives four-byte-per-pixel images: layering one over another, changing brightness,
 * tinting an alpha channel, cropping and finding the visible area. Apart from layering, which
 * writes into its destination, the operations leave their source alone and return a new result.
 * Brightness first builds a 256-entry table, then applies it either byte by byte or, where an
 * equivalent integer multiplier was found, with AVX2; both ways must give identical bytes.
 */
#include "imaging/composite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "imaging/composite_p.h"
#include "imaging/over_row.h"
#include "imaging/x86_p.h"


namespace elvarin {

// Clips in dst coordinates, then maps back to src by subtracting x and y. With x = −2, a src 5
// wide and a dst 10 wide, x0 = 0 and x1 = 3: three pixels are blended, starting at src column 2.
// No overlap leaves dst untouched.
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

namespace {

struct BrightnessTable {
    std::uint8_t lut[256];
    // m with lut[v] == min(255, (v m) >> MULTIPLIER_SHIFT) for every v, or 0 when no whole m gives the table.
    std::uint32_t multiplier = 0;
};

constexpr int MULTIPLIER_SHIFT = 23;  // 255 × m stays below 2^32 for factors up to 2

// NaN and negative factors count as 0, giving black. From 2 upwards the multiplier stays 0, since
// 255 × m could then exceed 32 bits, and the table alone serves.
BrightnessTable brightness_table(double factor) {
    if (std::isnan(factor) || factor < 0) factor = 0;
    BrightnessTable t;
    for (int v = 0; v < 256; ++v) t.lut[v] = static_cast<std::uint8_t>(std::min(255.0, std::floor(v * factor)));
    if (!(factor < 2)) return t;
    // The scaled factor rounded down or up: one of them almost always reproduces every entry.
    const auto low = static_cast<std::uint32_t>(factor * (1u << MULTIPLIER_SHIFT));
    // For factor 1.1, low is 9227468 and maps 10 to 10, while the table says 11; low + 1 maps it
    // to 11. Checking all 256 entries is what lets the AVX2 form replace the table.
    for (std::uint32_t m : {low, low + 1}) {
        bool exact = true;
        for (std::uint32_t v = 0; v < 256 && exact; ++v)
            exact = std::min<std::uint32_t>(255, (v * m) >> MULTIPLIER_SHIFT) == t.lut[v];
        if (exact) {
            t.multiplier = m;
            break;
        }
    }
    return t;
}

void brightness_row_plain(std::uint8_t* p, std::size_t n, const BrightnessTable& t) {
    for (std::size_t i = 0; i < n * 4; i += 4) {
        p[i] = t.lut[p[i]];
        p[i + 1] = t.lut[p[i + 1]];
        p[i + 2] = t.lut[p[i + 2]];
    }
}

#ifdef ELVARIN_X86

// Widens two pixels to eight 32-bit channels, multiplies and shifts. Results may exceed 255 here
// (up to 510); the packs in the caller cap them.
__attribute__((target("avx2"))) inline __m256i scale_pair(const std::uint8_t* p, __m256i m) {
    const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    return _mm256_srli_epi32(_mm256_mullo_epi32(v, m), MULTIPLIER_SHIFT);
}

// The saturating packs cap at 255 as the table does; alpha bytes are put back as they were.
__attribute__((target("avx2"))) void brightness_row_avx2(std::uint8_t* p, std::size_t n, const BrightnessTable& t) {
    const __m256i m = _mm256_set1_epi32(static_cast<int>(t.multiplier));
    // Selects the fourth byte of each little-endian pixel, the alpha, for the blend below.
    const __m256i alpha_bytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8, p += 32) {
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i lo = _mm256_packus_epi32(scale_pair(p, m), scale_pair(p + 8, m));
        const __m256i hi = _mm256_packus_epi32(scale_pair(p + 16, m), scale_pair(p + 24, m));
        // The packs work within 128-bit halves: pixels come out as 0 2 4 6 | 1 3 5 7.
        const __m256i scaled =
            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lo, hi), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_blendv_epi8(scaled, before, alpha_bytes));
    }
    // Up to seven pixels remain; p has already moved past the finished ones, and the table gives
    // them the same values the multiplier would.
    brightness_row_plain(p, n - i, t);
}

#endif

}  // namespace

namespace detail {

Image brightness_as(const Image& src, double factor, const BrightnessForm& form) {
    Image out = src;
    const BrightnessTable t = brightness_table(factor);
    const std::size_t n = out.byte_size() / 4;
#ifdef ELVARIN_X86
    // A zero multiplier means the table has no usable integer equivalent, or is all zeros; the
    // plain form handles both.
    if (form.avx2 && t.multiplier != 0) {
        brightness_row_avx2(out.data(), n, t);
        return out;
    }
#endif
    brightness_row_plain(out.data(), n, t);
    return out;
}

}  // namespace detail

Image brightness(const Image& src, double factor) {
    // The form is chosen once, at the first call, and kept for the life of the process.
    static const detail::BrightnessForm best = detail::brightness_forms().back();
    return detail::brightness_as(src, factor, best);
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
    // Clamping all four edges keeps the row copies inside src: left −3 and right 9 on a width of 4
    // become 0 and 4. A rectangle that is inverted or wholly outside yields an empty Image.
    const int l = std::clamp(rect.left, 0, src.width()), r = std::clamp(rect.right, 0, src.width());
    const int t = std::clamp(rect.top, 0, src.height()), b = std::clamp(rect.bottom, 0, src.height());
    if (l >= r || t >= b) return Image();
    Image out(r - l, b - t);
    for (int y = t; y < b; ++y) std::memcpy(out.row(y - t), src.row(y) + static_cast<std::size_t>(l) * 4, static_cast<std::size_t>(r - l) * 4);
    return out;
}

// Scans each row inwards from both ends, so fully transparent rows cost one pass and others stop
// at their outermost visible pixels. The result's right and bottom are exclusive: a single visible
// pixel at (4, 2) gives {4, 2, 5, 3}.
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
        // Stops at first at the latest, which is known to be visible, so last is always set.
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
