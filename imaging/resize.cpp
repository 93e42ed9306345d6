#include "imaging/resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "imaging/resize_p.h"
#include "imaging/simd_p.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ELVARIN_X86 1
#endif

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
    std::vector<px4> line;  // one premultiplied source row, zero taps' worth of padding after it
    std::vector<px4> mid;   // the horizontal pass of the source rows the vertical pass reads
    std::vector<float> pair_weights;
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

// The vector passes do, lane for lane, the plain passes' multiplications and
// additions in the same order (no FMA), so the bytes are the same. Where a
// group of outputs has taps of different counts, the shorter ones add
// products with zero weights: the premultiplied values are never negative, so
// such a product is +0 and adding it changes no sum (at most the sign of a
// zero, which no later step can see).

__attribute__((target("avx2"))) inline __m256 premultiply_pair(__m256 v) {
    const __m256 a = _mm256_mul_ps(_mm256_permute_ps(v, 0xFF), _mm256_set1_ps(1.0f / 255.0f));
    return _mm256_mul_ps(v, _mm256_blend_ps(a, _mm256_set1_ps(1.0f), 0x88));
}

__attribute__((target("avx2"))) void premultiply_row_avx2(const std::uint8_t* in, int sw, px4* line) {
    int x = 0;
    for (; x + 2 <= sw; x += 2) {
        const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + x * 4)));
        _mm256_storeu_ps(reinterpret_cast<float*>(line + x), premultiply_pair(_mm256_cvtepi32_ps(v)));
    }
    for (; x < sw; ++x) line[x] = premultiply(load_pixel(in + x * 4));
}

// Each output pair's weights as eight floats: the first output's four times, then the second's.
void make_pair_weights(const Taps& tx, float* pw) {
    const int width = static_cast<int>(tx.first.size());
    for (int x = 0; x + 1 < width; x += 2)
        for (int k = 0; k < tx.max_taps; ++k) {
            float* w = pw + (static_cast<std::size_t>(x / 2) * tx.max_taps + k) * 8;
            const float a = tx.weights[static_cast<std::size_t>(x) * tx.max_taps + k];
            const float b = tx.weights[static_cast<std::size_t>(x + 1) * tx.max_taps + k];
            for (int c = 0; c < 4; ++c) {
                w[c] = a;
                w[4 + c] = b;
            }
        }
}

// The k-th taps of two outputs whose first taps are at a and b.
__attribute__((target("avx2"))) inline __m256 load_pair(const px4* a, const px4* b, int k) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(reinterpret_cast<const float*>(a + k))),
                                _mm_loadu_ps(reinterpret_cast<const float*>(b + k)), 1);
}

__attribute__((target("avx2"))) void horizontal_avx2(const std::uint8_t* in, int sw, const Taps& tx, const float* pw,
                                                     px4* line, px4* out) {
    premultiply_row_avx2(in, sw, line);
    const int width = static_cast<int>(tx.first.size());
    const int* first = tx.first.data();
    const int* count = tx.count.data();
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const int taps = *std::max_element(count + x, count + x + 8);
        // Four named sums rather than an array, so that they stay in registers.
        __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
        const float* w = pw + static_cast<std::size_t>(x / 2) * tx.max_taps * 8;
        const std::size_t pair_step = static_cast<std::size_t>(tx.max_taps) * 8;
        const px4* f[8];
        for (int j = 0; j < 8; ++j) f[j] = line + first[x + j];
        for (int k = 0; k < taps; ++k, w += 8) {
            a0 = _mm256_add_ps(a0, _mm256_mul_ps(load_pair(f[0], f[1], k), _mm256_loadu_ps(w)));
            a1 = _mm256_add_ps(a1, _mm256_mul_ps(load_pair(f[2], f[3], k), _mm256_loadu_ps(w + pair_step)));
            a2 = _mm256_add_ps(a2, _mm256_mul_ps(load_pair(f[4], f[5], k), _mm256_loadu_ps(w + 2 * pair_step)));
            a3 = _mm256_add_ps(a3, _mm256_mul_ps(load_pair(f[6], f[7], k), _mm256_loadu_ps(w + 3 * pair_step)));
        }
        float* o = reinterpret_cast<float*>(out + x);
        _mm256_storeu_ps(o, a0);
        _mm256_storeu_ps(o + 8, a1);
        _mm256_storeu_ps(o + 16, a2);
        _mm256_storeu_ps(o + 24, a3);
    }
    for (; x < width; ++x)
        out[x] = sum_taps(line + first[x], tx.weights.data() + static_cast<std::size_t>(x) * tx.max_taps, count[x]);
}

// Eight premultiplied pixels (four pairs) back to straight 8-bit, as
// store_unpremultiplied does each.
__attribute__((target("avx2"))) inline void store_unpremultiplied8(std::uint8_t* d, const __m256* v) {
    __m256i q[4];
    for (int j = 0; j < 4; ++j) {
        const __m256 alpha = _mm256_permute_ps(v[j], 0xFF);
        const __m256 inv = _mm256_div_ps(_mm256_set1_ps(255.0f), alpha);
        const __m256 colour = _mm256_mul_ps(v[j], _mm256_blend_ps(inv, _mm256_setzero_ps(), 0x88));
        const __m256 out = _mm256_blend_ps(colour, _mm256_min_ps(alpha, _mm256_set1_ps(255.0f)), 0x88);
        const __m256 shown = _mm256_cmp_ps(alpha, _mm256_set1_ps(0.5f), _CMP_NLT_UQ);
        q[j] = _mm256_and_si256(_mm256_cvtps_epi32(out), _mm256_castps_si256(shown));
    }
    // The packs work within 128-bit halves: pixels come out as 0 2 4 6 | 1 3 5 7.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(q[0], q[1]), _mm256_packs_epi32(q[2], q[3]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                        _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
}

__attribute__((target("avx2"))) void vertical_avx2(const px4* mid, int width, const Taps& ty, int row_lo, Image& dst) {
    for (int y = 0; y < dst.height(); ++y) {
        const float* w = ty.weights.data() + static_cast<std::size_t>(y) * ty.max_taps;
        const px4* rows = mid + static_cast<std::size_t>(ty.first[y] - row_lo) * width;
        const int taps = ty.count[y];
        std::uint8_t* d = dst.row(y);
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
            const float* in = reinterpret_cast<const float*>(rows + x);
            const std::size_t row_step = static_cast<std::size_t>(width) * 4;
            for (int k = 0; k < taps; ++k, in += row_step) {
                const __m256 wk = _mm256_set1_ps(w[k]);
                a0 = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_loadu_ps(in), wk));
                a1 = _mm256_add_ps(a1, _mm256_mul_ps(_mm256_loadu_ps(in + 8), wk));
                a2 = _mm256_add_ps(a2, _mm256_mul_ps(_mm256_loadu_ps(in + 16), wk));
                a3 = _mm256_add_ps(a3, _mm256_mul_ps(_mm256_loadu_ps(in + 24), wk));
            }
            const __m256 acc[4] = {a0, a1, a2, a3};
            store_unpremultiplied8(d + x * 4, acc);
        }
        for (; x < width; ++x) {
            px4 acc = {0, 0, 0, 0};
            for (int k = 0; k < taps; ++k) acc += rows[static_cast<std::size_t>(k) * width + x] * w[k];
            store_unpremultiplied(d + x * 4, acc);
        }
    }
}

#endif

}  // namespace

namespace detail {

std::vector<ResizeForm> resize_forms() {
    std::vector<ResizeForm> forms{{"plain", false}};
#ifdef ELVARIN_X86
    if (__builtin_cpu_supports("avx2")) forms.push_back({"avx2", true});
#endif
    return forms;
}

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
    px4* line = at_least(s.line, static_cast<std::size_t>(sw) + tx.max_taps);
    std::fill(line + sw, line + sw + tx.max_taps, px4{0, 0, 0, 0});
    px4* mid = at_least(s.mid, static_cast<std::size_t>(width) * (rows.hi - rows.lo));
    Image dst(width, height);

    // Horizontal pass on premultiplied pixels, so a transparent pixel's colour
    // never bleeds into its neighbours; then the vertical pass and back to straight alpha.
#ifdef ELVARIN_X86
    if (form.avx2) {
        float* pw = at_least(s.pair_weights, static_cast<std::size_t>(width / 2) * tx.max_taps * 8);
        make_pair_weights(tx, pw);
        for (int y = rows.lo; y < rows.hi; ++y)
            horizontal_avx2(src.row(y), sw, tx, pw, line, mid + static_cast<std::size_t>(y - rows.lo) * width);
        vertical_avx2(mid, width, ty, rows.lo, dst);
        return dst;
    }
#endif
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
