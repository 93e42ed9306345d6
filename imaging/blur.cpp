// Gaussian blur as three passes of an extended box filter (Gwosdek et al.,
// "Theoretical foundations of Gaussian convolution by extended box
// filtering"): a box of 2l + 1 taps plus a fractional tap at each end, sized
// so that the three passes have exactly the Gaussian's variance. The cost is
// the same at every sigma, and the filter's support is finite (3 (l + 1)),
// so only the pixels that can become non-zero are touched. Below
// DIRECT_SIGMA_MAX the boxes are too short to look Gaussian, and a sampled
// Gaussian kernel of a few taps is both exact and cheap.
#include "imaging/blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/blur_p.h"
#include "imaging/simd_p.h"

namespace elvarin {

namespace detail {

namespace {

constexpr int BOX_PASSES = 3;
constexpr double DIRECT_SIGMA_MAX = 2.0;

struct BoxKernel {
    int l = 0;          // whole taps on each side of the centre
    float end = 0;      // weight of the fractional tap at distance l + 1
    float norm = 1;     // 1 / total weight
    int reach() const { return l + 1; }
};

BoxKernel kernel_for(double sigma) {
    const double s2 = sigma * sigma / BOX_PASSES;  // variance of one pass
    BoxKernel k;
    k.l = static_cast<int>(std::floor((std::sqrt(12 * s2 + 1) - 1) / 2));
    const double l = k.l;
    const double alpha = (2 * l + 1) * (l * (l + 1) - 3 * s2) / (6 * (s2 - (l + 1) * (l + 1)));
    k.end = static_cast<float>(alpha);
    k.norm = static_cast<float>(1.0 / (2 * l + 1 + 2 * alpha));
    return k;
}

// Either BOX_PASSES extended boxes or one pass of a sampled Gaussian.
struct Filter {
    bool box = true;
    BoxKernel k;
    std::vector<float> taps;  // direct kernel: taps[j] is the weight at distance j
    int passes = BOX_PASSES;
    int reach = 1;            // how far one pass reads beyond the pixel
};

Filter filter_for(double sigma) {
    Filter f;
    if (sigma >= DIRECT_SIGMA_MAX) {
        f.k = kernel_for(sigma);
        f.reach = f.k.reach();
        return f;
    }
    f.box = false;
    f.passes = 1;
    f.reach = static_cast<int>(std::ceil(3.5 * sigma));
    std::vector<double> w(static_cast<std::size_t>(f.reach) + 1);
    double sum = 0;
    for (int j = 0; j <= f.reach; ++j) {
        w[j] = std::exp(-0.5 * j * j / (sigma * sigma));
        sum += j ? 2 * w[j] : w[j];
    }
    for (double v : w) f.taps.push_back(static_cast<float>(v / sum));
    return f;
}

// Bounding box of pixels with any non-zero byte: a transparent pixel may still
// carry colour, and every channel is blurred on its own.
bool nonzero_bbox(const Image& img, int& l, int& t, int& r, int& b) {
    l = img.width();
    r = -1;
    t = -1;
    b = -1;
    for (int y = 0; y < img.height(); ++y) {
        const std::uint8_t* p = img.row(y);
        int first = -1;
        for (int x = 0; x < img.width(); ++x) {
            std::uint32_t v;
            std::memcpy(&v, p + x * 4, 4);
            if (v) { first = x; break; }
        }
        if (first < 0) continue;
        int last = first;
        for (int x = img.width() - 1; x > first; --x) {
            std::uint32_t v;
            std::memcpy(&v, p + x * 4, 4);
            if (v) { last = x; break; }
        }
        if (t < 0) t = y;
        b = y;
        l = std::min(l, first);
        r = std::max(r, last);
    }
    return t >= 0;
}


// A stretch of a pass's outputs [from, to) that equals the output just
// before it: the input is constant over every window those outputs read.
// Within it, [hole_from, hole_to) is left unwritten where the next pass
// never reads it.
struct Skip {
    int from, to;
    int hole_from = 0, hole_to = 0;
};
using Skips = std::vector<Skip>;

// A stretch [a, b] (inclusive) of a line or a column where the input is constant.
struct Run {
    int a, b;
};
using Runs = std::vector<Run>;

// Shorter stretches are not worth the bookkeeping.
constexpr int MIN_SKIP = 8;

// For a box pass whose input index k is line position k - ext: output i
// equals output i - 1 (and the running sum does not change) when the input
// is constant on [i - reach - 1, i + reach], since the sum then adds and
// removes the same value and the end taps read the same values. With inputs
// only added and subtracted, that is exact: the skipped outputs are copies of
// what the arithmetic would give.
void box_skips(const Runs& runs, int ext, int reach, int n, Skips& out) {
    out.clear();
    for (const Run& r : runs) {
        const int from = std::max(1, r.a + ext + reach + 1), to = std::min(n, r.b + ext - reach + 1);
        if (to - from >= MIN_SKIP) out.push_back({from, to});
    }
}

// For a sampled kernel of radius `reach`: output i is exactly zero where the
// input is zero on [i - reach, i + reach].
void zero_skips(const Runs& zero_runs, int ext, int reach, int n, Skips& out) {
    out.clear();
    for (const Run& r : zero_runs) {
        const int from = std::max(0, r.a + ext + reach), to = std::min(n, r.b + ext - reach + 1);
        if (to - from >= MIN_SKIP) out.push_back({from, to});
    }
}

// The input of the next box pass is constant where this pass's output is.
void shrink_runs(Runs& runs, int by) {
    std::size_t kept = 0;
    for (const Run& r : runs)
        if (r.b - r.a >= 2 * by) runs[kept++] = {r.a + by, r.b - by};
    runs.resize(kept);
}

// The stretches common to two lists (each sorted, disjoint).
void intersect_runs(Runs& a, const Runs& b) {
    Runs out;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const int lo = std::max(a[i].a, b[j].a), hi = std::min(a[i].b, b[j].b);
        if (lo <= hi) out.push_back({lo, hi});
        if (a[i].b < b[j].b) ++i;
        else ++j;
    }
    a.swap(out);
}

// Copies the output before the stretch over it, hole aside.
void fill_skip(px4* out, const Skip& k) {
    const px4 v = out[k.from - 1];
    if (k.hole_from < k.hole_to) {
        std::fill(out + k.from, out + k.hole_from, v);
        std::fill(out + k.hole_to, out + k.to, v);
    } else {
        std::fill(out + k.from, out + k.to, v);
    }
}

// The skips of every horizontal pass of one line (or of lines handled
// together) from the stretches where its pixels are zero. Box passes read
// their input over [i - reach, i + reach] for each output they compute, so
// the middle of a stretch the next pass skips need not be written: in this
// pass's indices, [from' + 2 reach, to') of the next pass's skip [from', to').
void plan_skips(Runs runs, const Filter& f, int w, int pad, std::vector<Skips>& plan) {
    plan.resize(static_cast<std::size_t>(f.passes));
    for (int p = 1; p <= f.passes; ++p) {
        const int ext = pad - p * f.reach;
        Skips& k = plan[static_cast<std::size_t>(p - 1)];
        if (f.box) box_skips(runs, ext, f.reach, w + 2 * ext, k);
        else zero_skips(runs, ext, f.reach, w + 2 * ext, k);
        shrink_runs(runs, f.reach);
    }
    for (std::size_t p = 0; p + 1 < plan.size(); ++p) {
        auto next = plan[p + 1].begin();
        for (Skip& k : plan[p]) {
            while (next != plan[p + 1].end() && next->to <= k.from) ++next;
            if (next == plan[p + 1].end()) break;
            if (next->from >= k.from && next->to <= k.to) {
                k.hole_from = next->from + 2 * f.reach;
                k.hole_to = next->to;
            }
        }
    }
}

void load_pixels(const std::uint8_t* src, px4* line, int from, int to) {
    int i = from;
    for (; i + 4 <= to; i += 4) load_pixels4(src + i * 4, line + i);
    for (; i < to; ++i) line[i] = load_pixel(src + i * 4);
}

// Converts a row of bytes into a line, except where the first pass never
// reads it: [from + reach, to - reach - 1] in line positions for each of its
// skips (ext = pad - reach). The first and last pixels are always read,
// since the repeated edges come from them.
void load_line(const std::uint8_t* src, px4* line, int w, int ext, int reach, const Skips& first_pass) {
    int i = 0;
    for (const Skip& k : first_pass) {
        const int lo = std::max(1, k.from + reach - ext), hi = std::min(w - 2, k.to - reach - 1 - ext);
        if (lo > hi || lo < i) continue;
        load_pixels(src, line, i, lo);
        i = hi + 1;
    }
    load_pixels(src, line, i, w);
}

// One pass along a line of pixels: n outputs, reading the input from l + 1
// pixels before the first to l + 1 after the last.
//   out[i] = norm (sum_{|k|<=l} in[i+k] + end (in[i-l-1] + in[i+l+1]))
void box_pass_line(const px4* in, px4* out, int n, const BoxKernel& k, const Skips& skips) {
    const int l = k.l;
    px4 sum = {0, 0, 0, 0};
    for (int j = -l; j <= l; ++j) sum += in[j];
    const float norm = k.norm, end = k.end * k.norm;
    auto next = skips.begin();
    for (int i = 0; i < n; ++i) {
        if (next != skips.end() && i == next->from) {
            fill_skip(out, *next);
            i = next->to - 1;
            ++next;
            continue;
        }
        const px4 right = in[i + l + 1];
        out[i] = sum * norm + (in[i - l - 1] + right) * end;
        sum += right - in[i - l];
    }
}

// The same on four lines at once: each running sum is a chain of dependent
// additions, and four independent chains keep the adders busy. The skips
// must hold for all four lines.
void box_pass_lines4(const px4* const in[4], px4* const out[4], int n, const BoxKernel& k, const Skips& skips) {
    const int l = k.l;
    const px4 *i0 = in[0], *i1 = in[1], *i2 = in[2], *i3 = in[3];
    px4 *o0 = out[0], *o1 = out[1], *o2 = out[2], *o3 = out[3];
    // Named sums, not an array, so they live in registers.
    px4 s0 = {0, 0, 0, 0}, s1 = s0, s2 = s0, s3 = s0;
    for (int j = -l; j <= l; ++j) {
        s0 += i0[j];
        s1 += i1[j];
        s2 += i2[j];
        s3 += i3[j];
    }
    const float norm = k.norm, end = k.end * k.norm;
    auto next = skips.begin();
    for (int i = 0; i < n; ++i) {
        if (next != skips.end() && i == next->from) {
            fill_skip(o0, *next);
            fill_skip(o1, *next);
            fill_skip(o2, *next);
            fill_skip(o3, *next);
            i = next->to - 1;
            ++next;
            continue;
        }
        const int r = i + l + 1, q = i - l - 1, lv = i - l;
        const px4 r0 = i0[r], r1 = i1[r], r2 = i2[r], r3 = i3[r];
        o0[i] = s0 * norm + (i0[q] + r0) * end;
        o1[i] = s1 * norm + (i1[q] + r1) * end;
        o2[i] = s2 * norm + (i2[q] + r2) * end;
        o3[i] = s3 * norm + (i3[q] + r3) * end;
        s0 += r0 - i0[lv];
        s1 += r1 - i1[lv];
        s2 += r2 - i2[lv];
        s3 += r3 - i3[lv];
    }
}

void replicate_pads(px4* line, int n, int pad) {
    for (int j = 1; j <= pad; ++j) {
        line[-j] = line[0];
        line[n - 1 + j] = line[n - 1];
    }
}

// Two pixels side by side; with AVX one register, otherwise two.
typedef float px8 __attribute__((vector_size(32), aligned(16), may_alias));

// Vertical passes over a strip of `width` columns, rows `in_stride` and
// `out_stride` pixels apart: the running sums are a strip row wide and
// independent of each other, so the loop pipelines well. Built twice (plain
// and AVX2, without FMA: a fused multiply-add rounds differently), the AVX2
// build chosen at run time where the processor has it.
// Columns per vertical strip: the running sums of a whole strip stay in
// registers (eight AVX registers), and its rows in two buffers stay in cache.
constexpr int STRIP_PIXELS = 16;

// A whole strip, its sums held in registers rather than memory.
__attribute__((always_inline)) inline void box_pass_strip(const px4* in, std::ptrdiff_t in_stride, px4* out,
                                                          std::ptrdiff_t out_stride, int rows, const BoxKernel& k) {
    constexpr int PAIRS = STRIP_PIXELS / 2;
    const int l = k.l;
    px8 s[PAIRS];
#pragma GCC unroll 8
    for (int i = 0; i < PAIRS; ++i) s[i] = px8{0, 0, 0, 0, 0, 0, 0, 0};
    for (int j = -l; j <= l; ++j) {
        const px8* r = reinterpret_cast<const px8*>(in + j * in_stride);
#pragma GCC unroll 8
        for (int i = 0; i < PAIRS; ++i) s[i] += r[i];
    }
    const float norm = k.norm, end = k.end * k.norm;
    for (int y = 0; y < rows; ++y) {
        const px4* c = in + y * in_stride;
        const px8* up8 = reinterpret_cast<const px8*>(c - (l + 1) * in_stride);
        const px8* down8 = reinterpret_cast<const px8*>(c + (l + 1) * in_stride);
        const px8* leave8 = reinterpret_cast<const px8*>(c - l * in_stride);
        px8* o8 = reinterpret_cast<px8*>(out + y * out_stride);
#pragma GCC unroll 8
        for (int i = 0; i < PAIRS; ++i) {
            o8[i] = s[i] * norm + (up8[i] + down8[i]) * end;
            s[i] += down8[i] - leave8[i];
        }
    }
}

__attribute__((always_inline)) inline void box_pass_columns_body(const px4* in, std::ptrdiff_t in_stride, px4* out,
                                                                 std::ptrdiff_t out_stride, int rows, int width,
                                                                 const BoxKernel& k, px4* sum) {
    if (width == STRIP_PIXELS) {
        box_pass_strip(in, in_stride, out, out_stride, rows, k);
        return;
    }
    const int l = k.l;
    const int pairs = width / 2;
    const bool odd = width % 2 != 0;
    px8* s8 = reinterpret_cast<px8*>(sum);
    for (int i = 0; i < width; ++i) sum[i] = px4{0, 0, 0, 0};
    for (int j = -l; j <= l; ++j) {
        const px4* r = in + j * in_stride;
        for (int i = 0; i < width; ++i) sum[i] += r[i];
    }
    const float norm = k.norm, end = k.end * k.norm;
    for (int y = 0; y < rows; ++y) {
        const px4* c = in + y * in_stride;
        const px4* far_up = c - (l + 1) * in_stride;
        const px4* far_down = c + (l + 1) * in_stride;
        const px4* leaving = c - l * in_stride;
        px4* o = out + y * out_stride;
        const px8* up8 = reinterpret_cast<const px8*>(far_up);
        const px8* down8 = reinterpret_cast<const px8*>(far_down);
        const px8* leave8 = reinterpret_cast<const px8*>(leaving);
        px8* o8 = reinterpret_cast<px8*>(o);
        for (int i = 0; i < pairs; ++i) {
            o8[i] = s8[i] * norm + (up8[i] + down8[i]) * end;
            s8[i] += down8[i] - leave8[i];
        }
        if (odd) {
            const int i = width - 1;
            o[i] = sum[i] * norm + (far_up[i] + far_down[i]) * end;
            sum[i] += far_down[i] - leaving[i];
        }
    }
}

// The three vertical box passes of one whole strip in a single sweep: each
// pass's rows go into a small ring of rows that stays in the first-level
// cache, and the last pass writes bytes straight into the picture. Each pass
// does exactly the arithmetic of box_pass_strip, in the same order.
struct StripRing {
    px4* rows;
    int mask;
    px4* row(int y) const { return rows + static_cast<std::ptrdiff_t>(y & mask) * STRIP_PIXELS; }
};

// The smallest power of two of rows a ring needs for a pass of that reach.
int ring_rows(int reach) {
    int n = 1;
    while (n < 2 * reach + 2) n <<= 1;
    return n;
}

struct StripSums {
    px8 s[STRIP_PIXELS / 2];
};

__attribute__((always_inline)) inline void strip_sums_start(StripSums& sums, const px4* const* rows, int count) {
#pragma GCC unroll 8
    for (int i = 0; i < STRIP_PIXELS / 2; ++i) sums.s[i] = px8{0, 0, 0, 0, 0, 0, 0, 0};
    for (int j = 0; j < count; ++j) {
        const px8* r = reinterpret_cast<const px8*>(rows[j]);
#pragma GCC unroll 8
        for (int i = 0; i < STRIP_PIXELS / 2; ++i) sums.s[i] += r[i];
    }
}

__attribute__((always_inline)) inline void strip_step(StripSums& sums, const px4* far_up, const px4* far_down,
                                                      const px4* leaving, px4* out, float norm, float end) {
    const px8* up8 = reinterpret_cast<const px8*>(far_up);
    const px8* down8 = reinterpret_cast<const px8*>(far_down);
    const px8* leave8 = reinterpret_cast<const px8*>(leaving);
    px8* o8 = reinterpret_cast<px8*>(out);
#pragma GCC unroll 8
    for (int i = 0; i < STRIP_PIXELS / 2; ++i) {
        o8[i] = sums.s[i] * norm + (up8[i] + down8[i]) * end;
        sums.s[i] += down8[i] - leave8[i];
    }
}

// Kernels up to this reach fit a strip's start window; wider ones (sigma
// above about 35) take the pass-by-pass route.
constexpr int FUSED_MAX_L = 31;

// The rows of the horizontal passes' output that the vertical passes still
// need: a ring of `mask` + 1 rows, `stride` pixels apart. Rows above the
// first and below the last read as the first and the last (the repeated edge).
struct RegionRows {
    px4* rows;
    int mask;
    std::ptrdiff_t stride;
    int h;
    px4* row(int y) const { return rows + static_cast<std::ptrdiff_t>(std::clamp(y, 0, h - 1) & mask) * stride; }
};

// One strip's place in its three passes: the running sums and two rings.
struct StripState {
    StripSums s1{}, s2{}, s3{};
};

// Advances a strip (the region's columns from x0) through pass-1 steps
// t_from…t_to; the second and third passes follow reach and 2 reach rows
// behind, and the third writes bytes into the picture (`dst`: the strip's
// first picture row; `keep`: how many of its pixels are in the picture).
__attribute__((always_inline)) inline void box_strip_advance_body(StripState& st, const RegionRows& region, int x0,
                                                                  int t_from, int t_to, const BoxKernel& k,
                                                                  px4* ring_memory, px4* last, std::uint8_t* dst,
                                                                  std::ptrdiff_t dst_stride, int keep) {
    const int l = k.l, reach = l + 1;
    const float norm = k.norm, end = k.end * k.norm;
    const int ring = ring_rows(reach);
    const StripRing first{ring_memory, ring - 1}, second{ring_memory + static_cast<std::ptrdiff_t>(ring) * STRIP_PIXELS, ring - 1};
    auto region_row = [&](int y) -> const px4* { return region.row(y) + x0; };
    const px4* window[2 * FUSED_MAX_L + 1];
    if (t_from == -2 * reach) {
        for (int j = -l; j <= l; ++j) window[j + l] = region_row(-2 * reach + j);
        strip_sums_start(st.s1, window, 2 * l + 1);
    }
    for (int t = t_from; t <= t_to; ++t) {
        strip_step(st.s1, region_row(t - reach), region_row(t + reach), region_row(t - l), first.row(t), norm, end);
        const int y2 = t - reach;
        if (y2 < -reach) continue;
        if (y2 == -reach) {
            for (int j = -l; j <= l; ++j) window[j + l] = first.row(y2 + j);
            strip_sums_start(st.s2, window, 2 * l + 1);
        }
        strip_step(st.s2, first.row(y2 - reach), first.row(y2 + reach), first.row(y2 - l), second.row(y2), norm, end);
        const int y3 = y2 - reach;
        if (y3 < 0) continue;
        if (y3 == 0) {
            for (int j = -l; j <= l; ++j) window[j + l] = second.row(j);
            strip_sums_start(st.s3, window, 2 * l + 1);
        }
        strip_step(st.s3, second.row(y3 - reach), second.row(y3 + reach), second.row(y3 - l), last, norm, end);
        std::uint8_t* d = dst + y3 * dst_stride;
        int i = 0;
        for (; i + 4 <= keep; i += 4) store_pixels4(d + i * 4, last + i);
        for (; i < keep; ++i) store_pixel(d + i * 4, last[i]);
    }
}

using BoxStrip = void (*)(StripState&, const RegionRows&, int, int, int, const BoxKernel&, px4*, px4*, std::uint8_t*,
                         std::ptrdiff_t, int);

void box_strip_advance_plain(StripState& st, const RegionRows& region, int x0, int t_from, int t_to, const BoxKernel& k,
                             px4* ring_memory, px4* last, std::uint8_t* dst, std::ptrdiff_t dst_stride, int keep) {
    box_strip_advance_body(st, region, x0, t_from, t_to, k, ring_memory, last, dst, dst_stride, keep);
}

void box_pass_columns_plain(const px4* in, std::ptrdiff_t in_stride, px4* out, std::ptrdiff_t out_stride, int rows,
                            int width, const BoxKernel& k, px4* sum) {
    box_pass_columns_body(in, in_stride, out, out_stride, rows, width, k, sum);
}

#if defined(__x86_64__) || defined(__i386__)
#define ELVARIN_BLUR_AVX2 1
__attribute__((target("avx2"))) void box_strip_advance_avx2(StripState& st, const RegionRows& region, int x0,
                                                             int t_from, int t_to, const BoxKernel& k, px4* ring_memory,
                                                             px4* last, std::uint8_t* dst, std::ptrdiff_t dst_stride,
                                                             int keep) {
    box_strip_advance_body(st, region, x0, t_from, t_to, k, ring_memory, last, dst, dst_stride, keep);
}

__attribute__((target("avx2"))) void box_pass_columns_avx2(const px4* in, std::ptrdiff_t in_stride, px4* out,
                                                           std::ptrdiff_t out_stride, int rows, int width,
                                                           const BoxKernel& k, px4* sum) {
    box_pass_columns_body(in, in_stride, out, out_stride, rows, width, k, sum);
}
#endif

void direct_pass_line(const px4* in, px4* out, int n, const std::vector<float>& taps, const Skips& zeros) {
    const int r = static_cast<int>(taps.size()) - 1;
    auto next = zeros.begin();
    for (int i = 0; i < n; ++i) {
        if (next != zeros.end() && i == next->from) {
            std::fill(out + i, out + next->to, px4{0, 0, 0, 0});
            i = next->to - 1;
            ++next;
            continue;
        }
        px4 acc = in[i] * taps[0];
        for (int j = 1; j <= r; ++j) acc += (in[i - j] + in[i + j]) * taps[j];
        out[i] = acc;
    }
}

void direct_pass_columns(const px4* in, std::ptrdiff_t in_stride, px4* out, std::ptrdiff_t out_stride, int rows, int width,
                         const std::vector<float>& taps, const Skips& zeros) {
    const int r = static_cast<int>(taps.size()) - 1;
    auto next = zeros.begin();
    for (int y = 0; y < rows; ++y) {
        px4* o = out + y * out_stride;
        if (next != zeros.end() && y == next->from) {  // zero rows: the caller does not read them
            y = next->to - 1;
            ++next;
            continue;
        }
        const px4* c = in + y * in_stride;
        for (int i = 0; i < width; ++i) o[i] = c[i] * taps[0];
        for (int j = 1; j <= r; ++j) {
            const px4* up = c - j * in_stride;
            const px4* down = c + j * in_stride;
            const float t = taps[j];
            for (int i = 0; i < width; ++i) o[i] += (up[i] + down[i]) * t;
        }
    }
}

using BoxColumns = void (*)(const px4*, std::ptrdiff_t, px4*, std::ptrdiff_t, int, int, const BoxKernel&, px4*);

void line_pass(const Filter& f, const px4* in, px4* out, int n, const Skips& skips) {
    if (f.box) box_pass_line(in, out, n, f.k, skips);
    else direct_pass_line(in, out, n, f.taps, skips);
}

void replicate_rows(px4* first_row, int rows, int pad, int width) {
    const std::size_t bytes = sizeof(px4) * static_cast<std::size_t>(width);
    for (int j = 1; j <= pad; ++j) {
        std::memcpy(first_row - static_cast<std::ptrdiff_t>(j) * width, first_row, bytes);
        std::memcpy(first_row + static_cast<std::ptrdiff_t>(rows - 1 + j) * width, first_row + static_cast<std::ptrdiff_t>(rows - 1) * width, bytes);
    }
}

bool row_is_empty(const std::uint8_t* p, int pixels) {
    for (int i = 0; i < pixels; i += 2) {
        std::uint64_t v = 0;
        std::memcpy(&v, p + i * 4, i + 1 < pixels ? 8 : 4);
        if (v) return false;
    }
    return true;
}


// Working memory kept per thread between blurs. A frame's glow layers are blurred
// one after another, and fresh multi-megabyte buffers would each cost the
// system's page mapping and zeroing again (a large share of an animation's time).
// Contents are not kept: every caller writes before it reads.
class Scratch {
public:
    px4* get(std::size_t n) {
        if (n > capacity_) {
            buf_ = std::make_unique_for_overwrite<px4[]>(n);
            capacity_ = n;
        }
        return buf_.get();
    }

private:
    std::unique_ptr<px4[]> buf_;
    std::size_t capacity_ = 0;
};

enum ScratchSlot { REGION, LINES, COLUMN_A, COLUMN_B, SUMS, RINGS, SLOT_COUNT };

px4* scratch(ScratchSlot slot, std::size_t n) {
    thread_local Scratch pool[SLOT_COUNT];
    return pool[slot].get(n);
}


bool zero_words(const void* p, std::size_t bytes) {
    const auto* c = static_cast<const unsigned char*>(p);
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        std::uint64_t w[4];
        std::memcpy(w, c + i, 32);
        any |= w[0] | w[1] | w[2] | w[3];
        if (any) return false;
    }
    for (; i < bytes; ++i) any |= c[i];
    return any == 0;
}

bool pixel_is_zero(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v == 0;
}

// The stretches of zero pixels of a row of bytes, in line positions: a zero
// at either end carries on through the repeated edge pixels.
void zero_pixel_runs(const std::uint8_t* p, int n, int pad, Runs& out) {
    out.clear();
    for (int i = 0; i < n;) {
        if (!pixel_is_zero(p + i * 4)) {
            ++i;
            continue;
        }
        int j = i + 1;  // first pixel after the stretch
        while (j + 8 <= n && zero_words(p + j * 4, 32)) j += 8;
        while (j < n && pixel_is_zero(p + j * 4)) ++j;
        out.push_back({i == 0 ? -pad : i, j == n ? n - 1 + pad : j - 1});
        i = j;
    }
}

// The stretches of rows of a strip (rows `stride` apart, `width` pixels
// each) that are wholly zero, the repeated rows above and below included.
void zero_row_runs(const px4* first_row, std::ptrdiff_t stride, int rows, int width, int pad, Runs& out) {
    out.clear();
    auto empty = [&](int y) { return zero_words(first_row + y * stride, sizeof(px4) * static_cast<std::size_t>(width)); };
    for (int y = 0; y < rows;) {
        if (!empty(y)) {
            ++y;
            continue;
        }
        int j = y;
        while (j + 1 < rows && empty(j + 1)) ++j;
        out.push_back({y == 0 ? -pad : y, j == rows - 1 ? rows - 1 + pad : j});
        y = j + 1;
    }
}

}  // namespace

std::vector<BlurForm> blur_forms() {
    std::vector<BlurForm> forms{{"plain", false, false, false}, {"plain+shortcuts", false, true, true}};
#ifdef ELVARIN_BLUR_AVX2
    if (__builtin_cpu_supports("avx2")) {
        forms.push_back({"avx2", true, false, false});
        forms.push_back({"avx2+shortcuts", true, true, true});
    }
#endif
    return forms;
}

void gaussian_blur_as(Image& img, double sigma, const BlurForm& form) {
    if (!(sigma > 0) || img.empty()) return;
    int left, top, right, bottom;
    if (!nonzero_bbox(img, left, top, right, bottom)) return;
    const Filter f = filter_for(sigma);
    BoxColumns box_columns = box_pass_columns_plain;
    BoxStrip box_strip = box_strip_advance_plain;
#ifdef ELVARIN_BLUR_AVX2
    if (form.avx2) {
        box_columns = box_pass_columns_avx2;
        box_strip = box_strip_advance_avx2;
    }
#endif
    // Beyond passes × reach nothing can change; one more pixel keeps the
    // region's border zero, so replicating it acts as the transparent
    // surroundings while the image's own borders repeat their edge pixels.
    const int margin = f.passes * f.reach + 1;
    left = std::max(0, left - margin);
    top = std::max(0, top - margin);
    right = std::min(img.width() - 1, right + margin);
    bottom = std::min(img.height() - 1, bottom + margin);
    const int w = right - left + 1, h = bottom - top + 1;
    // The edge pixels are repeated once, before the first pass, as far as the
    // passes reach; each pass then yields a shorter valid run, the last
    // one exactly the region. That is the Gaussian of the edge-extended
    // picture, not a re-extension of each intermediate result.
    const int reach = f.reach;
    const int pad = f.passes * reach;

    // With the box filter the vertical passes follow the horizontal ones a
    // band of rows behind, so the rows between them stay in cache: a ring of
    // rows, each a whole number of strips wide (the columns past the region
    // are zero and never stored). Otherwise the whole region is kept, with
    // `pad` extra rows above and below.
    const bool banded = form.fused && f.box && f.passes == 3 && f.k.l <= FUSED_MAX_L;
    constexpr int BAND = 32;
    const int ring_w = (w + STRIP_PIXELS - 1) / STRIP_PIXELS * STRIP_PIXELS;
    int band_rows = 1;
    while (band_rows < BAND + 2 * reach + 8) band_rows <<= 1;
    // Left uninitialised: every row is written below, empty ones with zeros.
    px4* const region = banded ? scratch(REGION, static_cast<std::size_t>(band_rows) * ring_w)
                               : scratch(REGION, static_cast<std::size_t>(w) * (h + 2 * pad)) + static_cast<std::size_t>(pad) * w;
    const RegionRows ring_rows_of_region{region, band_rows - 1, ring_w, h};
    auto region_row = [&](int y) {
        return banded ? region + static_cast<std::ptrdiff_t>(y & (band_rows - 1)) * ring_w : region + static_cast<std::ptrdiff_t>(y) * w;
    };
    constexpr int GROUP = 4;
    const std::size_t line_len = static_cast<std::size_t>(w + 2 * pad);
    px4* const lines = scratch(LINES, line_len * 2 * GROUP);
    int group_rows[GROUP];
    int group_size = 0;
    // Where each row's input is constant (zero, at first); a ring's empty
    // middle is filled rather than summed.
    thread_local Runs row_runs[GROUP];
    thread_local std::vector<Skips> plans[GROUP];  // per pass
    thread_local Skips skips;
    // Runs the passes on the rows gathered so far: four at a time with the
    // box filter, one by one otherwise.
    auto flush = [&] {
        px4* a[GROUP];
        px4* b[GROUP];
        const std::uint8_t* src[GROUP];
        const bool together = f.box && group_size == GROUP;
        for (int r = 0; r < group_size; ++r) {
            a[r] = lines + line_len * (2 * r) + pad;
            b[r] = lines + line_len * (2 * r + 1) + pad;
            src[r] = img.row(top + group_rows[r]) + static_cast<std::size_t>(left) * 4;
            row_runs[r].clear();
            if (form.skip_runs) zero_pixel_runs(src[r], w, pad, row_runs[r]);
        }
        if (together) {
            for (int r = 1; r < GROUP; ++r) intersect_runs(row_runs[0], row_runs[r]);
            plan_skips(row_runs[0], f, w, pad, plans[0]);
        } else {
            for (int r = 0; r < group_size; ++r) plan_skips(row_runs[r], f, w, pad, plans[r]);
        }
        for (int r = 0; r < group_size; ++r) {
            load_line(src[r], a[r], w, pad - reach, reach, plans[together ? 0 : r][0]);
            replicate_pads(a[r], w, pad);
        }
        for (int p = 1; p <= f.passes; ++p) {
            const int ext = pad - p * reach;  // pixels still valid beyond each end
            const int n = w + 2 * ext;
            const bool last = p == f.passes;
            auto out_line = [&](int r) { return last ? region_row(group_rows[r]) : b[r] - ext; };
            // The last pass's output is read whole by the vertical passes.
            auto skips_of = [&](int r) -> const Skips& {
                Skips& k = plans[together ? 0 : r][static_cast<std::size_t>(p - 1)];
                if (last)
                    for (Skip& s : k) s.hole_from = s.hole_to = 0;
                return k;
            };
            if (together) {
                const px4* in[GROUP];
                px4* out[GROUP];
                for (int r = 0; r < GROUP; ++r) {
                    in[r] = a[r] - ext;
                    out[r] = out_line(r);
                }
                box_pass_lines4(in, out, n, f.k, skips_of(0));
            } else {
                for (int r = 0; r < group_size; ++r) line_pass(f, a[r] - ext, out_line(r), n, skips_of(r));
            }
            for (int r = 0; r < group_size; ++r) std::swap(a[r], b[r]);
        }
        if (banded)
            for (int r = 0; r < group_size; ++r) std::fill(region_row(group_rows[r]) + w, region_row(group_rows[r]) + ring_w, px4{0, 0, 0, 0});
        group_size = 0;
    };
    // The banded vertical passes: every strip advances once a band of rows is ready.
    const int strips = (w + STRIP_PIXELS - 1) / STRIP_PIXELS;
    const int strip_ring = 2 * ring_rows(reach) * STRIP_PIXELS;
    thread_local std::vector<StripState> strip_states;
    px4* strip_rings = nullptr;
    px4* last_row = nullptr;
    int t_next = -2 * reach;
    if (banded) {
        strip_states.assign(static_cast<std::size_t>(strips), StripState{});
        strip_rings = scratch(RINGS, static_cast<std::size_t>(strips) * strip_ring + STRIP_PIXELS);
        last_row = strip_rings + static_cast<std::size_t>(strips) * strip_ring;
    }
    auto advance_to = [&](int t_to) {
        for (int s = 0; s < strips; ++s) {
            const int x0 = s * STRIP_PIXELS;
            box_strip(strip_states[static_cast<std::size_t>(s)], ring_rows_of_region, x0, t_next, t_to, f.k,
                      strip_rings + static_cast<std::size_t>(s) * strip_ring, last_row,
                      img.row(top) + static_cast<std::size_t>(left + x0) * 4, static_cast<std::ptrdiff_t>(img.width()) * 4,
                      std::min(STRIP_PIXELS, w - x0));
        }
        t_next = t_to + 1;
    };
    // Rows 0…y are written: the strips go as far as those rows allow.
    auto rows_ready = [&](int y) {
        if (!banded) return;
        if (y == h - 1) advance_to(h - 1 + 2 * reach);
        else if (y - reach - t_next + 1 >= BAND) advance_to(y - reach);
    };
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = img.row(top + y) + static_cast<std::size_t>(left) * 4;
        if (row_is_empty(src, w)) {  // an empty row stays empty across the row
            if (group_size) {
                const int before = group_rows[group_size - 1];
                flush();
                rows_ready(before);
            }
            std::memset(static_cast<void*>(region_row(y)), 0, sizeof(px4) * (banded ? ring_w : w));
            rows_ready(y);
            continue;
        }
        group_rows[group_size++] = y;
        if (group_size == GROUP) {
            flush();
            rows_ready(y);
        }
    }
    if (group_size) {
        flush();
        rows_ready(h - 1);
    }
    if (banded) return;

    // Vertical passes, strip by strip: the first reads the region in place,
    // the others work in two strip buffers that stay in cache.
    replicate_rows(region, h, pad, w);
    const int strip_max = std::min(w, STRIP_PIXELS);
    const std::size_t column_len = (static_cast<std::size_t>(h) + 2 * pad) * strip_max;
    px4* const col_a = scratch(COLUMN_A, column_len);
    px4* const col_b = scratch(COLUMN_B, column_len);
    px4* const sums = scratch(SUMS, static_cast<std::size_t>(strip_max));
    thread_local Runs zero_rows;
    for (int x0 = 0; x0 < w; x0 += STRIP_PIXELS) {
        const int sw = std::min(STRIP_PIXELS, w - x0);
        px4* a = col_a + static_cast<std::size_t>(pad) * sw;
        px4* b = col_b + static_cast<std::size_t>(pad) * sw;
        std::ptrdiff_t ext = pad - reach;
        const int n = h + 2 * static_cast<int>(ext);
        if (f.box) {
            box_columns(region + x0 - ext * w, w, a - ext * sw, sw, n, sw, f.k, sums);
            for (int p = 2; p <= f.passes; ++p) {
                ext = pad - p * reach;
                box_columns(a - ext * sw, sw, b - ext * sw, sw, h + 2 * static_cast<int>(ext), sw, f.k, sums);
                std::swap(a, b);
            }
        } else {
            // One sampled pass: rows whose whole neighbourhood is empty stay zero.
            zero_rows.clear();
            if (form.skip_runs) zero_row_runs(region + x0, w, h, sw, pad, zero_rows);
            zero_skips(zero_rows, static_cast<int>(ext), reach, n, skips);
            direct_pass_columns(region + x0 - ext * w, w, a - ext * sw, sw, n, sw, f.taps, skips);
        }
        // Rows skipped as zero were zero in the picture too (they lie in
        // their own empty neighbourhood): they keep their bytes.
        auto skipped = f.box ? skips.end() : skips.begin();
        for (int y = 0; y < h; ++y) {
            if (skipped != skips.end() && y == skipped->from) {
                y = skipped->to - 1;
                ++skipped;
                continue;
            }
            std::uint8_t* dst = img.row(top + y) + static_cast<std::size_t>(left + x0) * 4;
            const px4* s = a + static_cast<std::size_t>(y) * sw;
            int i = 0;
            for (; i + 4 <= sw; i += 4) store_pixels4(dst + i * 4, s + i);
            for (; i < sw; ++i) store_pixel(dst + i * 4, s[i]);
        }
    }
}

}  // namespace detail

void gaussian_blur(Image& img, double sigma) {
    static const detail::BlurForm fastest = detail::blur_forms().back();
    detail::gaussian_blur_as(img, sigma, fastest);
}

}  // namespace elvarin
