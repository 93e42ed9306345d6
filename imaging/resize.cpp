#include "imaging/resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "imaging/resize_p.h"
#include "imaging/simd_p.h"
#include "imaging/x86_p.h"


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

// Tap tables by (source size, output size), kept for the life of the
// process: a picture pulses through the same dozen sizes on every frame
// generation and every preview refresh, and each table costs thousands of sines.
constexpr std::size_t MAX_CACHED_TAPS = 64;

std::shared_ptr<const Taps> cached_taps(int in_size, int out_size) {
    struct Cache {
        std::mutex lock;
        std::map<std::pair<int, int>, std::shared_ptr<const Taps>> tables;
    };
    static Cache* const cache = new Cache;  // never destroyed: pool threads may still resample at exit
    const std::pair<int, int> key{in_size, out_size};
    {
        std::lock_guard<std::mutex> hold(cache->lock);
        const auto it = cache->tables.find(key);
        if (it != cache->tables.end()) return it->second;
    }
    auto made = std::make_shared<const Taps>(make_taps(in_size, out_size));
    std::lock_guard<std::mutex> hold(cache->lock);
    if (cache->tables.size() >= MAX_CACHED_TAPS) cache->tables.clear();
    cache->tables.emplace(key, made);
    return made;
}

// Floats the passes keep between calls: each pool thread resamples many
// frames, and fresh buffers of a megabyte would be cleared and faulted in
// every time. Only what a call writes is read back.
struct ResizeScratch {
    std::vector<px4> line;  // one premultiplied source row
    std::vector<px4> mid;   // the horizontal pass of the source rows the vertical pass reads
    std::vector<float> line_planes, mid_planes;  // the same as planes of floats, one per channel
};

ResizeScratch& resize_scratch() {
    thread_local ResizeScratch s;
    return s;
}

template <class T>
T* at_least(std::vector<T>& v, std::size_t n) {
    if (v.size() < n) v.resize(n);
    return v.data();
}

// The rows of the source some output row reads: [lo, hi).
struct RowRange {
    int lo, hi;
};

RowRange rows_read(const Taps& ty) {
    RowRange r{ty.first.front(), 0};
    for (std::size_t y = 0; y < ty.first.size(); ++y) r.hi = std::max(r.hi, ty.first[y] + ty.count[y]);
    return r;
}

// One output sample of the horizontal pass: the taps summed in order from zero.
inline px4 sum_taps(const px4* p, const float* w, int count) {
    px4 acc = {0, 0, 0, 0};
    for (int k = 0; k < count; ++k) acc += p[k] * w[k];
    return acc;
}

void horizontal_plain(const std::uint8_t* in, int sw, const Taps& tx, px4* line, px4* out) {
    for (int x = 0; x < sw; ++x) line[x] = premultiply(load_pixel(in + x * 4));
    const int width = static_cast<int>(tx.first.size());
    for (int x = 0; x < width; ++x)
        out[x] = sum_taps(line + tx.first[x], tx.weights.data() + static_cast<std::size_t>(x) * tx.max_taps, tx.count[x]);
}

void vertical_plain(const px4* mid, int width, const Taps& ty, int row_lo, Image& dst) {
    std::vector<px4> acc(static_cast<std::size_t>(width));
    for (int y = 0; y < dst.height(); ++y) {
        std::fill(acc.begin(), acc.end(), px4{0, 0, 0, 0});
        const float* w = ty.weights.data() + static_cast<std::size_t>(y) * ty.max_taps;
        for (int k = 0; k < ty.count[y]; ++k) {
            const px4* in = mid + static_cast<std::size_t>(ty.first[y] + k - row_lo) * width;
            const float wk = w[k];
            for (int x = 0; x < width; ++x) acc[x] += in[x] * wk;
        }
        std::uint8_t* d = dst.row(y);
        for (int x = 0; x < width; ++x) store_unpremultiplied(d + x * 4, acc[x]);
    }
}

#ifdef ELVARIN_X86

// The vector form keeps each channel in its own plane of floats, eight
// neighbouring pixels per register, and does, value for value, the plain
// form's multiplications and additions in the same order (no FMA), so the
// bytes are the same. Where outputs of one register have taps at different
// places, each adds products with zero weights outside its own taps: the
// premultiplied values are never negative, so such a product is +0 and adding
// it changes no sum (at most the sign of a zero, which no later step can see).

// The horizontal taps of eight neighbouring outputs as one weight register per
// source offset: output j of group g reads source pixel start[g] + j + s, for
// s in [0, span[g]), with weight weights[(offset[g] + s) × 8 + j].
struct GroupTaps {
    std::vector<int> start, span, offset;
    std::vector<float> weights;
    int front = 0;  // zero pixels the planes need before the row …
    int back = 0;   // … and after it
};

GroupTaps group_taps(const Taps& tx, int sw) {
    const int width = static_cast<int>(tx.first.size());
    GroupTaps g;
    for (int x0 = 0; x0 < width; x0 += 8) {
        const int n = std::min(8, width - x0);
        int lo = tx.first[x0], hi = lo;
        for (int j = 0; j < n; ++j) {
            lo = std::min(lo, tx.first[x0 + j] - j);
            hi = std::max(hi, tx.first[x0 + j] - j + tx.count[x0 + j]);
        }
        const int offset = static_cast<int>(g.weights.size() / 8);
        g.start.push_back(lo);
        g.span.push_back(hi - lo);
        g.offset.push_back(offset);
        g.weights.resize(g.weights.size() + static_cast<std::size_t>(hi - lo) * 8, 0.0f);
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < tx.count[x0 + j]; ++k) {
                const int at = tx.first[x0 + j] - j + k - lo;
                g.weights[static_cast<std::size_t>(offset + at) * 8 + j] =
                    tx.weights[static_cast<std::size_t>(x0 + j) * tx.max_taps + k];
            }
        g.front = std::max(g.front, -lo);
        g.back = std::max(g.back, hi + 7 - sw);
    }
    return g;
}

// Planes of one row: red, green, blue, alpha, each plane_size floats apart.
struct Planes {
    float* at;  // the row's first red value
    std::size_t plane_size;
    float* plane(int c) const { return at + c * plane_size; }
};

// One source row premultiplied into planes, eight pixels at a time.
__attribute__((target("avx2"))) void premultiply_to_planes(const std::uint8_t* in, int sw, Planes out) {
    // Within each 128-bit half: the four reds, greens, blues, alphas.
    const __m256i by_channel = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1,
                                                5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m256 to_fraction = _mm256_set1_ps(1.0f / 255.0f);
    int x = 0;
    for (; x + 8 <= sw; x += 8) {
        const __m256i v = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x * 4)), by_channel);
        // Eight reds, eight greens | eight blues, eight alphas.
        const __m256i channels = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        const __m128i rg = _mm256_castsi256_si128(channels), ba = _mm256_extracti128_si256(channels, 1);
        const __m256 alpha = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(ba, 8)));
        const __m256 a = _mm256_mul_ps(alpha, to_fraction);
        _mm256_storeu_ps(out.plane(0) + x, _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(rg)), a));
        _mm256_storeu_ps(out.plane(1) + x, _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(rg, 8))), a));
        _mm256_storeu_ps(out.plane(2) + x, _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(ba)), a));
        _mm256_storeu_ps(out.plane(3) + x, alpha);
    }
    for (; x < sw; ++x) {
        const px4 p = premultiply(load_pixel(in + x * 4));
        for (int c = 0; c < 4; ++c) out.plane(c)[x] = p[c];
    }
}

// The horizontal pass of ROWS source rows (their planes rows_apart floats
// apart) into mid planes of the same layout, group after group of eight
// outputs; the rows share each weight load, and their 4 × ROWS sums in flight
// hide the additions' latency.
template <int ROWS>
__attribute__((target("avx2"))) void horizontal_rows(const Planes& line, std::size_t line_rows_apart, const GroupTaps& g,
                                                     const Planes& mid, std::size_t mid_rows_apart) {
    for (std::size_t group = 0; group < g.start.size(); ++group) {
        __m256 acc[4 * ROWS];
#pragma GCC unroll 8
        for (int i = 0; i < 4 * ROWS; ++i) acc[i] = _mm256_setzero_ps();
        const float* w = g.weights.data() + static_cast<std::size_t>(g.offset[group]) * 8;
        const float* in = line.at + g.start[group];
        for (int s = 0; s < g.span[group]; ++s, w += 8, ++in) {
            const __m256 ws = _mm256_loadu_ps(w);
#pragma GCC unroll 2
            for (int r = 0; r < ROWS; ++r)
#pragma GCC unroll 4
                for (int c = 0; c < 4; ++c)
                    acc[4 * r + c] = _mm256_add_ps(
                        acc[4 * r + c], _mm256_mul_ps(_mm256_loadu_ps(in + r * line_rows_apart + c * line.plane_size), ws));
        }
#pragma GCC unroll 2
        for (int r = 0; r < ROWS; ++r)
#pragma GCC unroll 4
            for (int c = 0; c < 4; ++c)
                _mm256_storeu_ps(mid.at + r * mid_rows_apart + c * mid.plane_size + group * 8, acc[4 * r + c]);
    }
}

// Eight premultiplied pixels in planes back to straight 8-bit, as
// store_unpremultiplied does each; n <= 8 of them are written.
__attribute__((target("avx2"))) inline void store_unpremultiplied_planes(std::uint8_t* d, const __m256* v, int n) {
    const __m256 alpha = v[3];
    const __m256 inv = _mm256_div_ps(_mm256_set1_ps(255.0f), alpha);
    const __m256i shown = _mm256_castps_si256(_mm256_cmp_ps(alpha, _mm256_set1_ps(0.5f), _CMP_NLT_UQ));
    const __m256i r = _mm256_and_si256(_mm256_cvtps_epi32(_mm256_mul_ps(v[0], inv)), shown);
    const __m256i g = _mm256_and_si256(_mm256_cvtps_epi32(_mm256_mul_ps(v[1], inv)), shown);
    const __m256i b = _mm256_and_si256(_mm256_cvtps_epi32(_mm256_mul_ps(v[2], inv)), shown);
    const __m256i a = _mm256_and_si256(_mm256_cvtps_epi32(_mm256_min_ps(alpha, _mm256_set1_ps(255.0f))), shown);
    // The saturating packs clamp as store_pixel's do; within each 128-bit half
    // the bytes come out as four reds, greens, blues, alphas, then are put in pixel order.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(r, g), _mm256_packs_epi32(b, a));
    const __m256i pixels = _mm256_shuffle_epi8(bytes, _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,
                                                                       0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
    // Pixels 0–3 in the low half, 4–7 in the high half.
    if (n == 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), pixels);
        return;
    }
    alignas(32) std::uint8_t tmp[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(tmp), pixels);
    std::memcpy(d, tmp, static_cast<std::size_t>(n) * 4);
}

// Output pixels [x, x + 8 GROUPS) of one output row; mid rows are rows_apart floats apart.
template <int GROUPS>
__attribute__((target("avx2"))) inline void vertical_group(const Planes& rows, std::size_t rows_apart, const float* w,
                                                           int taps, int x, int width, std::uint8_t* d) {
    __m256 acc[4 * GROUPS];
#pragma GCC unroll 8
    for (int i = 0; i < 4 * GROUPS; ++i) acc[i] = _mm256_setzero_ps();
    const float* in = rows.at + x;
    for (int k = 0; k < taps; ++k, in += rows_apart) {
        const __m256 wk = _mm256_set1_ps(w[k]);
#pragma GCC unroll 2
        for (int g = 0; g < GROUPS; ++g)
#pragma GCC unroll 4
            for (int c = 0; c < 4; ++c)
                acc[4 * g + c] = _mm256_add_ps(acc[4 * g + c], _mm256_mul_ps(_mm256_loadu_ps(in + c * rows.plane_size + 8 * g), wk));
    }
#pragma GCC unroll 2
    for (int g = 0; g < GROUPS; ++g)
        store_unpremultiplied_planes(d + (x + 8 * g) * 4, acc + 4 * g, std::min(8, width - x - 8 * g));
}

__attribute__((target("avx2"))) void resize_planes_avx2(const Image& src, const Taps& tx, const Taps& ty, RowRange rows,
                                                        ResizeScratch& scratch, Image& dst) {
    const int sw = src.width(), width = dst.width();
    const GroupTaps g = group_taps(tx, sw);
    const int row_count = rows.hi - rows.lo;

    // Source planes with their zero margins, two rows at a time.
    const std::size_t line_plane = static_cast<std::size_t>(g.front) + sw + g.back;
    const std::size_t line_rows_apart = 4 * line_plane;
    float* line_buf = at_least(scratch.line_planes, 2 * line_rows_apart);
    std::fill(line_buf, line_buf + 2 * line_rows_apart, 0.0f);
    const Planes line{line_buf + g.front, line_plane};

    const std::size_t mid_plane = static_cast<std::size_t>(g.start.size()) * 8;
    const std::size_t mid_rows_apart = 4 * mid_plane;
    float* mid_buf = at_least(scratch.mid_planes, static_cast<std::size_t>(row_count) * mid_rows_apart);

    int y = 0;
    for (; y + 2 <= row_count; y += 2) {
        premultiply_to_planes(src.row(rows.lo + y), sw, line);
        premultiply_to_planes(src.row(rows.lo + y + 1), sw, {line.at + line_rows_apart, line_plane});
        horizontal_rows<2>(line, line_rows_apart, g, {mid_buf + y * mid_rows_apart, mid_plane}, mid_rows_apart);
    }
    if (y < row_count) {
        premultiply_to_planes(src.row(rows.lo + y), sw, line);
        horizontal_rows<1>(line, line_rows_apart, g, {mid_buf + y * mid_rows_apart, mid_plane}, mid_rows_apart);
    }

    for (int oy = 0; oy < dst.height(); ++oy) {
        const float* w = ty.weights.data() + static_cast<std::size_t>(oy) * ty.max_taps;
        const Planes first_row{mid_buf + static_cast<std::size_t>(ty.first[oy] - rows.lo) * mid_rows_apart, mid_plane};
        std::uint8_t* d = dst.row(oy);
        int x = 0;
        for (; x + 16 <= width; x += 16) vertical_group<2>(first_row, mid_rows_apart, w, ty.count[oy], x, width, d);
        for (; x < width; x += 8) vertical_group<1>(first_row, mid_rows_apart, w, ty.count[oy], x, width, d);
    }
}

#endif

}  // namespace

namespace detail {

Image resize_lanczos_as(const Image& src, int width, int height, const ResizeForm& form) {
    if (width < 1 || height < 1) throw std::invalid_argument("resize_lanczos: the size must be at least 1 × 1");
    if (src.empty()) throw std::invalid_argument("resize_lanczos: empty picture");
    const int sw = src.width(), sh = src.height();
    if (sw == width && sh == height) return src;

    const std::shared_ptr<const Taps> x_taps = cached_taps(sw, width), y_taps = cached_taps(sh, height);
    const Taps& tx = *x_taps;
    const Taps& ty = *y_taps;
    const RowRange rows = rows_read(ty);

    ResizeScratch& s = resize_scratch();
    Image dst(width, height);

    // Horizontal pass on premultiplied pixels, so a transparent pixel's colour
    // never bleeds into its neighbours; then the vertical pass and back to straight alpha.
#ifdef ELVARIN_X86
    if (form.avx2) {
        resize_planes_avx2(src, tx, ty, rows, s, dst);
        return dst;
    }
#endif
    px4* line = at_least(s.line, static_cast<std::size_t>(sw));
    px4* mid = at_least(s.mid, static_cast<std::size_t>(width) * (rows.hi - rows.lo));
    for (int y = rows.lo; y < rows.hi; ++y)
        horizontal_plain(src.row(y), sw, tx, line, mid + static_cast<std::size_t>(y - rows.lo) * width);
    vertical_plain(mid, width, ty, rows.lo, dst);
    return dst;
}

}  // namespace detail

Image resize_lanczos(const Image& src, int width, int height) {
    static const detail::ResizeForm best = detail::resize_forms().back();
    return detail::resize_lanczos_as(src, width, height, best);
}

}  // namespace elvarin
