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
#include "imaging/x86_p.h"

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

// Eight pixels at once.
inline bool block_is_zero(const std::uint8_t* p) {
    std::uint64_t w[4];
    std::memcpy(w, p, 32);
    return (w[0] | w[1] | w[2] | w[3]) == 0;
}

bool pixel_is_zero(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v == 0;
}

// The first and last pixels of each row with any non-zero byte ({-1, -1}
// for an empty row), and their bounding box: a transparent pixel may still
// carry colour, and every channel is blurred on its own.
bool nonzero_extents(const Image& img, std::vector<std::pair<int, int>>& rows, int& l, int& t, int& r, int& b) {
    const int w = img.width();
    rows.assign(static_cast<std::size_t>(img.height()), {-1, -1});
    l = w;
    r = -1;
    t = -1;
    b = -1;
    for (int y = 0; y < img.height(); ++y) {
        const std::uint8_t* p = img.row(y);
        int first = 0;
        while (first + 8 <= w && block_is_zero(p + first * 4)) first += 8;
        while (first < w && pixel_is_zero(p + first * 4)) ++first;
        if (first == w) continue;
        int last = w - 1;
        while (last - 8 >= first && block_is_zero(p + (last - 7) * 4)) last -= 8;
        while (pixel_is_zero(p + last * 4)) --last;
        rows[static_cast<std::size_t>(y)] = {first, last};
        if (t < 0) t = y;
        b = y;
        l = std::min(l, first);
        r = std::max(r, last);
    }
    return t >= 0;
}

// Exact zeros. An output whose whole window is zero is zero, and a running
// sum starts afresh after such a stretch: the exact Gaussian of an empty
// neighbourhood, rather than the rounding residue a running sum would carry
// through it. That is what lets a ring's empty middle, and the corners
// around it, be skipped in every pass, rows and columns alike. Where an
// output is zero is known from where the picture is, not from the values
// computed: each pass's zero stretches are the previous pass's shrunk by its
// reach.

// A stretch of a pass's outputs [from, to) that is zero. Within it,
// [hole_from, hole_to) is left unwritten where the next pass never reads it.
struct Skip {
    int from, to;
    int hole_from = 0, hole_to = 0;
};
using Skips = std::vector<Skip>;

// A stretch [a, b] (inclusive) of line positions where a pass's input is zero.
struct Run {
    int a, b;
};
using Runs = std::vector<Run>;

// The outputs of a pass of that reach whose whole window lies in a zero stretch.
void shrink_runs(Runs& runs, int by) {
    std::size_t kept = 0;
    for (const Run& r : runs)
        if (r.b - r.a >= 2 * by) runs[kept++] = {r.a + by, r.b - by};
    runs.resize(kept);
}

// The skips of every pass of one line (`n` pixels, `pad` repeated at each
// end) from the stretches where its pixels are zero. Pass p's output index i
// is line position i - (pad - p reach). After a zero stretch [a, b] of its
// input, the next pass reads no further in than a + 2 reach - 1 and from
// b - 2 reach + 1 on, so the middle is left unwritten; the last pass's
// output is read whole.
void plan_skips(Runs runs, const Filter& f, int n, int pad, std::vector<Skips>& plan) {
    plan.resize(static_cast<std::size_t>(f.passes));
    for (int p = 1; p <= f.passes; ++p) {
        const int ext = pad - p * f.reach, outputs = n + 2 * ext;
        shrink_runs(runs, f.reach);
        Skips& k = plan[static_cast<std::size_t>(p - 1)];
        k.clear();
        for (const Run& r : runs) {
            Skip s{std::max(0, r.a + ext), std::min(outputs, r.b + ext + 1)};
            if (s.to <= s.from) continue;
            if (p < f.passes) {
                const int hole_from = std::max(s.from, r.a + 2 * f.reach + ext);
                const int hole_to = std::min(s.to, r.b - 2 * f.reach + ext + 1);
                if (hole_from < hole_to) {
                    s.hole_from = hole_from;
                    s.hole_to = hole_to;
                }
            }
            k.push_back(s);
        }
    }
}

void fill_zero(px4* out, const Skip& k) {
    const px4 zero = {0, 0, 0, 0};
    if (k.hole_from < k.hole_to) {
        std::fill(out + k.from, out + k.hole_from, zero);
        std::fill(out + k.hole_to, out + k.to, zero);
    } else {
        std::fill(out + k.from, out + k.to, zero);
    }
}

void load_pixels(const std::uint8_t* src, px4* line, int from, int to) {
    int i = from;
    for (; i + 4 <= to; i += 4) load_pixels4(src + i * 4, line + i);
    for (; i < to; ++i) line[i] = load_pixel(src + i * 4);
}

// Converts a row of bytes into a line, except where the first pass never
// reads it: [a + 2 reach, b - 2 reach] of each zero stretch [a, b]. The
// first and last pixels are always read, since the repeated edges come from them.
void load_line(const std::uint8_t* src, px4* line, int w, int reach, const Runs& zeros) {
    int i = 0;
    for (const Run& r : zeros) {
        const int lo = std::max(1, r.a + 2 * reach), hi = std::min(w - 2, r.b - 2 * reach);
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
    for (int i = 0; i < n;) {
        if (next != skips.end() && i == next->from) {
            fill_zero(out, *next);
            i = next->to;
            ++next;
            sum = px4{0, 0, 0, 0};
            continue;
        }
        const int stop = next != skips.end() ? next->from : n;
        for (; i < stop; ++i) {
            const px4 right = in[i + l + 1];
            out[i] = sum * norm + (in[i - l - 1] + right) * end;
            sum += right - in[i - l];
        }
    }
}

constexpr int GROUP = 4;

// Outputs [from, to) of four lines at once: each running sum is a chain of
// dependent additions, and four independent chains keep the adders busy.
__attribute__((always_inline)) inline void box_lines4_span(const px4* const in[GROUP], px4* const out[GROUP], int from,
                                                           int to, const BoxKernel& k, px4* sums) {
    const int l = k.l;
    const px4 *i0 = in[0], *i1 = in[1], *i2 = in[2], *i3 = in[3];
    px4 *o0 = out[0], *o1 = out[1], *o2 = out[2], *o3 = out[3];
    // Named sums, not an array, so they live in registers.
    px4 s0 = sums[0], s1 = sums[1], s2 = sums[2], s3 = sums[3];
    const float norm = k.norm, end = k.end * k.norm;
    for (int i = from; i < to; ++i) {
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
    sums[0] = s0;
    sums[1] = s1;
    sums[2] = s2;
    sums[3] = s3;
}

// box_pass_line on four lines, each with its own skips, with exactly its
// results. While only some lines are in a skip, all four are computed and
// those lines' outputs and sums are put right when their skip ends; where
// all four are, nothing is computed.
void box_pass_lines4(const px4* const in[GROUP], px4* const out[GROUP], int n, const BoxKernel& k,
                     const Skips* const skips[GROUP]) {
    const int l = k.l;
    px4 sums[GROUP];
    for (int r = 0; r < GROUP; ++r) {
        sums[r] = px4{0, 0, 0, 0};
        for (int j = -l; j <= l; ++j) sums[r] += in[r][j];
    }
    std::size_t next[GROUP] = {};
    const Skip* current[GROUP] = {};
    for (int i = 0; i < n;) {
        int stop = n;
        bool all_skipping = true;
        for (int r = 0; r < GROUP; ++r) {
            const Skips& s = *skips[r];
            if (!current[r] && next[r] < s.size() && s[next[r]].from == i) current[r] = &s[next[r]++];
            if (current[r]) {
                stop = std::min(stop, current[r]->to);
            } else {
                all_skipping = false;
                if (next[r] < s.size()) stop = std::min(stop, s[next[r]].from);
            }
        }
        if (!all_skipping) box_lines4_span(in, out, i, stop, k, sums);
        i = stop;
        for (int r = 0; r < GROUP; ++r) {
            if (current[r] && current[r]->to == i) {
                fill_zero(out[r], *current[r]);
                sums[r] = px4{0, 0, 0, 0};
                current[r] = nullptr;
            }
        }
    }
}

// A sampled kernel: out[i] = taps[0] in[i] + sum_j taps[j] (in[i-j] + in[i+j]).
void direct_pass_line(const px4* in, px4* out, int n, const std::vector<float>& taps, const Skips& zeros) {
    const int r = static_cast<int>(taps.size()) - 1;
    auto next = zeros.begin();
    for (int i = 0; i < n; ++i) {
        if (next != zeros.end() && i == next->from) {
            fill_zero(out, *next);
            i = next->to - 1;
            ++next;
            continue;
        }
        px4 acc = in[i] * taps[0];
        for (int j = 1; j <= r; ++j) acc += (in[i - j] + in[i + j]) * taps[j];
        out[i] = acc;
    }
}

void line_pass(const Filter& f, const px4* in, px4* out, int n, const Skips& skips) {
    if (f.box) box_pass_line(in, out, n, f.k, skips);
    else direct_pass_line(in, out, n, f.taps, skips);
}

void replicate_pads(px4* line, int n, int pad) {
    for (int j = 1; j <= pad; ++j) {
        line[-j] = line[0];
        line[n - 1 + j] = line[n - 1];
    }
}

// Two pixels side by side; with AVX one register, otherwise two.
typedef float px8 __attribute__((vector_size(32), aligned(16), may_alias));
typedef std::int32_t lanes8 __attribute__((vector_size(32), aligned(16), may_alias));

// Columns per vertical strip: the running sums of a whole strip stay in
// registers (eight AVX registers), and its rows stay in cache.
constexpr int STRIP_PIXELS = 16;
constexpr int STRIP_PAIRS = STRIP_PIXELS / 2;
constexpr std::uint16_t WHOLE_STRIP = 0xFFFF;

// Which of a strip's columns may be non-zero, one bit per column.
using ColumnBits = std::uint16_t;

// For each column of a strip, the last row so far in which the horizontal
// passes' output may be non-zero: an output of a vertical pass is zero where
// its column has none in the pass's window. Rows are kept as 16-bit numbers.
class ColumnSupport {
public:
    // Rows from -LIMIT to LIMIT.
    static constexpr int LIMIT = 16000;

    void clear() {
#if defined(__SSE2__)
        lo_ = hi_ = _mm_set1_epi16(NONE);
#else
        std::fill(std::begin(last_), std::end(last_), NONE);
#endif
    }

    void see(ColumnBits columns, int row) {
        if (!columns) return;
        const short at = static_cast<short>(row + OFFSET);
#if defined(__SSE2__)
        const __m128i v = _mm_set1_epi16(static_cast<short>(columns));
        const __m128i bits_lo = _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128);
        const __m128i bits_hi = _mm_setr_epi16(256, 512, 1024, 2048, 4096, 8192, 16384, static_cast<short>(0x8000));
        const __m128i m_lo = _mm_cmpeq_epi16(_mm_and_si128(v, bits_lo), bits_lo);
        const __m128i m_hi = _mm_cmpeq_epi16(_mm_and_si128(v, bits_hi), bits_hi);
        const __m128i r = _mm_set1_epi16(at);
        lo_ = _mm_or_si128(_mm_and_si128(m_lo, r), _mm_andnot_si128(m_lo, lo_));
        hi_ = _mm_or_si128(_mm_and_si128(m_hi, r), _mm_andnot_si128(m_hi, hi_));
#else
        for (int i = 0; i < STRIP_PIXELS; ++i)
            if (columns >> i & 1) last_[i] = at;
#endif
    }

    // The columns with nothing from `row` on.
    ColumnBits empty_since(int row) const {
        const short from = static_cast<short>(row + OFFSET);
#if defined(__SSE2__)
        const __m128i t = _mm_set1_epi16(from);
        const __m128i e = _mm_packs_epi16(_mm_cmpgt_epi16(t, lo_), _mm_cmpgt_epi16(t, hi_));
        return static_cast<ColumnBits>(_mm_movemask_epi8(e));
#else
        ColumnBits e = 0;
        for (int i = 0; i < STRIP_PIXELS; ++i)
            if (last_[i] < from) e |= static_cast<ColumnBits>(1u << i);
        return e;
#endif
    }

private:
    static constexpr int OFFSET = 16384;
    static constexpr short NONE = -32768;
#if defined(__SSE2__)
    __m128i lo_, hi_;
#else
    short last_[STRIP_PIXELS];
#endif
};

struct StripSums {
    px8 s[STRIP_PAIRS];
};

// `row(j)` gives the j-th row of the window.
template <class Rows>
__attribute__((always_inline)) inline void strip_sums_start(StripSums& sums, int count, Rows row) {
#pragma GCC unroll 8
    for (int i = 0; i < STRIP_PAIRS; ++i) sums.s[i] = px8{0, 0, 0, 0, 0, 0, 0, 0};
    for (int j = 0; j < count; ++j) {
        const px8* r = reinterpret_cast<const px8*>(row(j));
#pragma GCC unroll 8
        for (int i = 0; i < STRIP_PAIRS; ++i) sums.s[i] += r[i];
    }
}

__attribute__((always_inline)) inline void strip_step(StripSums& sums, const px4* far_up, const px4* far_down,
                                                      const px4* leaving, px4* out, float norm, float end) {
    const px8* up8 = reinterpret_cast<const px8*>(far_up);
    const px8* down8 = reinterpret_cast<const px8*>(far_down);
    const px8* leave8 = reinterpret_cast<const px8*>(leaving);
    px8* o8 = reinterpret_cast<px8*>(out);
#pragma GCC unroll 8
    for (int i = 0; i < STRIP_PAIRS; ++i) {
        o8[i] = sums.s[i] * norm + (up8[i] + down8[i]) * end;
        sums.s[i] += down8[i] - leave8[i];
    }
}

__attribute__((always_inline)) inline void strip_zero(StripSums& sums) {
#pragma GCC unroll 8
    for (int i = 0; i < STRIP_PAIRS; ++i) sums.s[i] = px8{0, 0, 0, 0, 0, 0, 0, 0};
}

// Zeroes the output and the running sum of the columns given.
__attribute__((always_inline)) inline void strip_zero_columns(StripSums& sums, px4* out, ColumnBits columns) {
    static const lanes8 keep[4] = {{-1, -1, -1, -1, -1, -1, -1, -1},
                                   {0, 0, 0, 0, -1, -1, -1, -1},
                                   {-1, -1, -1, -1, 0, 0, 0, 0},
                                   {0, 0, 0, 0, 0, 0, 0, 0}};
    px8* o8 = reinterpret_cast<px8*>(out);
#pragma GCC unroll 8
    for (int i = 0; i < STRIP_PAIRS; ++i) {
        const unsigned pair = columns >> (2 * i) & 3u;
        if (!pair) continue;
        o8[i] = reinterpret_cast<px8>(reinterpret_cast<lanes8>(o8[i]) & keep[pair]);
        sums.s[i] = reinterpret_cast<px8>(reinterpret_cast<lanes8>(sums.s[i]) & keep[pair]);
    }
}

__attribute__((always_inline)) inline void strip_store(std::uint8_t* d, const px4* row, int keep) {
    int i = 0;
    for (; i + 4 <= keep; i += 4) store_pixels4(d + i * 4, row + i);
    for (; i < keep; ++i) store_pixel(d + i * 4, row[i]);
}

// What a strip reads for a row known to be zero: memory that stays in the
// first-level cache, where writing and reading the zeros would cost a
// trip further out for every strip.
alignas(32) const px4 zero_strip_row[STRIP_PIXELS] = {};

// A ring of rows of one strip, with where to read each: its memory, or
// zero_strip_row where it is zero.
struct StripRing {
    px4* rows;
    const px4** slots;
    int mask;
    const px4* read(int y) const { return slots[y & mask]; }
    px4* write(int y) const {
        px4* p = rows + static_cast<std::ptrdiff_t>(y & mask) * STRIP_PIXELS;
        slots[y & mask] = p;
        return p;
    }
    void write_zero(int y) const { slots[y & mask] = zero_strip_row; }
};

// Pass-1 rows a strip computes before the later passes follow.
constexpr int STRIP_CHUNK = 8;

// The smallest power of two of rows a ring needs for a pass of that reach:
// a pass reads 2 reach + 1 rows of the one before, which runs a chunk ahead.
int ring_rows(int reach) {
    int n = 1;
    while (n < 2 * reach + 1 + STRIP_CHUNK) n <<= 1;
    return n;
}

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

// What the strips of one blur share.
struct StripJob {
    RegionRows region;
    const ColumnBits* support;  // per region row, per strip: the columns the horizontal passes may leave non-zero
    int strips;
    int w;
    const Filter* filter;
    px4* rings;                 // per strip, two rings (box filter)
    const px4** ring_slots;     // per strip, where to read the rows of its two rings and of the region
    ColumnBits* ring_zero_columns;  // per strip, the zero columns of the second and third passes' rows
    int ring;                   // rows per ring
    px4* scratch_row;
    std::uint8_t* dst;          // the region's first picture row
    std::ptrdiff_t dst_stride;
    ColumnBits support_of(int y, int s) const {
        return support[static_cast<std::size_t>(std::clamp(y, 0, region.h - 1)) * strips + s];
    }
    // A region row of strip s; where it is wholly zero the horizontal passes need not have written it.
    const px4* region_row(int y, int s) const { return support_of(y, s) ? region.row(y) + s * STRIP_PIXELS : zero_strip_row; }
    StripRing ring_of(int s, int which) const {
        const std::ptrdiff_t at = (static_cast<std::ptrdiff_t>(s) * 2 + which) * ring;
        return {rings + at * STRIP_PIXELS, ring_slots + (static_cast<std::ptrdiff_t>(s) * 3 + which) * ring, ring - 1};
    }
    const px4** region_slots(int s) const { return ring_slots + (static_cast<std::ptrdiff_t>(s) * 3 + 2) * ring; }
};

// One strip's place in its passes.
struct StripState {
    StripSums s1{}, s2{}, s3{};
    ColumnSupport support;
    bool quiet = false;  // every pass's window empty, and no new row brings anything
};

// The rows that decide the first outputs: a vertical pass's window reaches
// 2 reach per pass back from the newest row seen.
__attribute__((always_inline)) inline void strip_support_start(StripState& st, const StripJob& job, int s, int newest,
                                                               int passes, int reach) {
    st.support.clear();
    for (int q = newest - 2 * passes * reach; q < newest; ++q) st.support.see(job.support_of(q, s), q);
}

// Advances strip s through pass-1 steps t_from…t_to; the second and third
// passes follow reach and 2 reach rows behind, and the third writes bytes
// into the picture. Each pass does exactly the arithmetic of box_pass_line
// on the strip's columns, zero stretches included. The passes take turns
// over a few rows at a time, so each loop holds only its own sums in registers.
__attribute__((always_inline)) inline void box_strip_advance_body(StripState& st, const StripJob& job, int s,
                                                                  int t_from, int t_to) {
    const BoxKernel& k = job.filter->k;
    const int l = k.l, reach = l + 1;
    const float norm = k.norm, end = k.end * k.norm;
    const int x0 = s * STRIP_PIXELS, keep = std::min(STRIP_PIXELS, job.w - x0);
    const StripRing first = job.ring_of(s, 0), second = job.ring_of(s, 1);
    ColumnBits* const zero2 = job.ring_zero_columns + static_cast<std::ptrdiff_t>(s) * 2 * job.ring;
    ColumnBits* const zero3 = zero2 + job.ring;
    const int mask = job.ring - 1;
    // The region rows pass 1 reads, from 2 reach + 1 rows back to the newest.
    const px4** const region_slots = job.region_slots(s);
    auto see_region_row = [&](int y) {
        const ColumnBits columns = job.support_of(y, s);
        region_slots[y & mask] = columns ? job.region.row(y) + x0 : zero_strip_row;
        return columns;
    };
    auto region_row = [&](int y) { return region_slots[y & mask]; };
    px4* const last = job.scratch_row;
    // Local copies: the sums stay in registers, which the stores through
    // the rows (that may alias anything) would otherwise forbid.
    StripSums s1 = st.s1, s2 = st.s2, s3 = st.s3;
    if (t_from == -2 * reach) {
        strip_support_start(st, job, s, t_from + reach, BOX_PASSES, reach);
        st.quiet = false;
        for (int y = t_from - reach; y < t_from + reach; ++y) see_region_row(y);
        strip_sums_start(s1, 2 * l + 1, [&](int j) { return region_row(t_from - l + j); });
    }
    for (int c0 = t_from; c0 <= t_to; c0 += STRIP_CHUNK) {
        const int c1 = std::min(t_to, c0 + STRIP_CHUNK - 1);
        for (int t = c0; t <= c1; ++t) {
            // Every pass's window ends at the newest row: which of its
            // outputs are zero is known here, for the later passes too.
            const int newest = t + reach;
            const ColumnBits arriving = see_region_row(newest);
            if (st.quiet && !arriving) {
                zero2[(t - reach) & mask] = zero3[(t - 2 * reach) & mask] = WHOLE_STRIP;
                first.write_zero(t);
                continue;
            }
            st.support.see(arriving, newest);
            zero2[(t - reach) & mask] = st.support.empty_since(newest - 4 * reach);
            const ColumnBits zero3_now = st.support.empty_since(newest - 6 * reach);
            zero3[(t - 2 * reach) & mask] = zero3_now;
            st.quiet = zero3_now == WHOLE_STRIP;
            const ColumnBits zero = st.support.empty_since(newest - 2 * reach);
            if (zero == WHOLE_STRIP) {
                strip_zero(s1);
                first.write_zero(t);
                continue;
            }
            px4* out = first.write(t);
            strip_step(s1, region_row(t - reach), region_row(t + reach), region_row(t - l), out, norm, end);
            if (zero) strip_zero_columns(s1, out, zero);
        }
        for (int y2 = std::max(c0 - reach, -reach); y2 <= c1 - reach; ++y2) {
            if (y2 == -reach) strip_sums_start(s2, 2 * l + 1, [&](int j) { return first.read(y2 - l + j); });
            const ColumnBits zero = zero2[y2 & mask];
            if (zero == WHOLE_STRIP) {
                strip_zero(s2);
                second.write_zero(y2);
                continue;
            }
            px4* out = second.write(y2);
            strip_step(s2, first.read(y2 - reach), first.read(y2 + reach), first.read(y2 - l), out, norm, end);
            if (zero) strip_zero_columns(s2, out, zero);
        }
        for (int y3 = std::max(c0 - 2 * reach, 0); y3 <= c1 - 2 * reach; ++y3) {
            if (y3 == 0) strip_sums_start(s3, 2 * l + 1, [&](int j) { return second.read(-l + j); });
            const ColumnBits zero = zero3[y3 & mask];
            // A zero output lies in an empty neighbourhood: its pixel is zero already.
            if (zero == WHOLE_STRIP) {
                strip_zero(s3);
                continue;
            }
            strip_step(s3, second.read(y3 - reach), second.read(y3 + reach), second.read(y3 - l), last, norm, end);
            if (zero) strip_zero_columns(s3, last, zero);
            strip_store(job.dst + y3 * job.dst_stride + x0 * 4, last, keep);
        }
    }
    st.s1 = s1;
    st.s2 = s2;
    st.s3 = s3;
}

// The one vertical pass of a sampled kernel, output rows t_from…t_to, with
// exactly the arithmetic of direct_pass_line.
__attribute__((always_inline)) inline void direct_strip_advance_body(StripState& st, const StripJob& job, int s,
                                                                     int t_from, int t_to) {
    const std::vector<float>& taps = job.filter->taps;
    const int reach = job.filter->reach;
    const int x0 = s * STRIP_PIXELS, keep = std::min(STRIP_PIXELS, job.w - x0);
    auto region_row = [&](int y) { return reinterpret_cast<const px8*>(job.region_row(y, s)); };
    px8* const acc = reinterpret_cast<px8*>(job.scratch_row);
    if (t_from == 0) strip_support_start(st, job, s, reach, 1, reach);
    for (int y = t_from; y <= t_to; ++y) {
        const int newest = y + reach;
        st.support.see(job.support_of(newest, s), newest);
        if (st.support.empty_since(y - reach) == WHOLE_STRIP) continue;
        const px8* c = region_row(y);
        px8 a[STRIP_PAIRS];
#pragma GCC unroll 8
        for (int i = 0; i < STRIP_PAIRS; ++i) a[i] = c[i] * taps[0];
        for (int j = 1; j <= reach; ++j) {
            const px8* up = region_row(y - j);
            const px8* down = region_row(y + j);
            const float t = taps[static_cast<std::size_t>(j)];
#pragma GCC unroll 8
            for (int i = 0; i < STRIP_PAIRS; ++i) a[i] += (up[i] + down[i]) * t;
        }
#pragma GCC unroll 8
        for (int i = 0; i < STRIP_PAIRS; ++i) acc[i] = a[i];
        strip_store(job.dst + y * job.dst_stride + x0 * 4, job.scratch_row, keep);
    }
}

using StripAdvance = void (*)(StripState&, const StripJob&, int, int, int);

void box_strip_advance_plain(StripState& st, const StripJob& job, int s, int t_from, int t_to) {
    box_strip_advance_body(st, job, s, t_from, t_to);
}

void direct_strip_advance_plain(StripState& st, const StripJob& job, int s, int t_from, int t_to) {
    direct_strip_advance_body(st, job, s, t_from, t_to);
}

#ifdef ELVARIN_X86
// Built without FMA: a fused multiply-add rounds differently.
__attribute__((target("avx2"))) void box_strip_advance_avx2(StripState& st, const StripJob& job, int s, int t_from,
                                                             int t_to) {
    box_strip_advance_body(st, job, s, t_from, t_to);
}

__attribute__((target("avx2"))) void direct_strip_advance_avx2(StripState& st, const StripJob& job, int s, int t_from,
                                                                int t_to) {
    direct_strip_advance_body(st, job, s, t_from, t_to);
}
#endif


// Working memory kept per thread between blurs. A frame's glow layers are blurred
// one after another, and fresh multi-megabyte buffers would each cost the
// system's page mapping and zeroing again (a large share of an animation's time).
// Contents are not kept: every caller writes before it reads what matters.
// New memory starts zeroed, so that the lines computed and then discarded
// within a skip (box_pass_lines4) only ever see ordinary numbers.
class Scratch {
public:
    px4* get(std::size_t n) {
        if (n > capacity_) {
            buf_ = std::make_unique<px4[]>(n);
            capacity_ = n;
        }
        return buf_.get();
    }

private:
    std::unique_ptr<px4[]> buf_;
    std::size_t capacity_ = 0;
};

enum ScratchSlot { REGION, LINES, COLUMN, RINGS, SLOT_COUNT };

px4* scratch(ScratchSlot slot, std::size_t n) {
    thread_local Scratch pool[SLOT_COUNT];
    return pool[slot].get(n);
}

// The stretches of zero pixels of a row of bytes whose first and last
// non-zero pixels are known, in line positions: a zero at either end
// carries on through the repeated edge pixels.
void zero_pixel_runs(const std::uint8_t* p, int n, int pad, int first, int last, Runs& out) {
    out.clear();
    if (first > 0) out.push_back({-pad, first - 1});
    for (int i = first; i <= last;) {
        if (!pixel_is_zero(p + i * 4)) {
            ++i;
            continue;
        }
        int j = i + 1;  // first pixel after the stretch, at most `last`
        while (j + 8 <= last && block_is_zero(p + j * 4)) j += 8;
        while (pixel_is_zero(p + j * 4)) ++j;
        out.push_back({i, j - 1});
        i = j;
    }
    if (last < n - 1) out.push_back({last + 1, n - 1 + pad});
}

// The columns of each strip that the last horizontal pass may leave non-zero.
void strip_support(const Skips& last_pass, int w, ColumnBits* out, int strips) {
    for (int s = 0; s < strips; ++s) {
        const int width = std::min(STRIP_PIXELS, w - s * STRIP_PIXELS);
        out[s] = static_cast<ColumnBits>((1u << width) - 1);
    }
    for (const Skip& k : last_pass) {
        for (int x = k.from; x < k.to;) {
            const int s = x / STRIP_PIXELS, x0 = s * STRIP_PIXELS;
            const int upto = std::min(k.to - x0, STRIP_PIXELS);
            out[s] &= static_cast<ColumnBits>(~(((1u << upto) - 1) & ~((1u << (x - x0)) - 1)));
            x = x0 + upto;
        }
    }
}

// The zero stretches of column x, from the strips' support, in line positions.
void column_zero_runs(const ColumnBits* support, int strips, int x, int h, int pad, Runs& out) {
    out.clear();
    auto zero = [&](int y) { return !(support[static_cast<std::size_t>(y) * strips + x / STRIP_PIXELS] >> (x % STRIP_PIXELS) & 1); };
    for (int y = 0; y < h;) {
        if (!zero(y)) {
            ++y;
            continue;
        }
        int j = y + 1;
        while (j < h && zero(j)) ++j;
        out.push_back({y == 0 ? -pad : y, j == h ? h - 1 + pad : j - 1});
        y = j;
    }
}

// Beyond passes × reach nothing can change; one more pixel keeps the
// region's border zero, so replicating it acts as the transparent
// surroundings while the image's own borders repeat their edge pixels.
int margin_of(const Filter& f) { return f.passes * f.reach + 1; }

}  // namespace

std::vector<BlurForm> blur_forms() {
    std::vector<BlurForm> forms{{"plain", false, false}, {"fused", false, true}};
#ifdef ELVARIN_X86
    if (cpu_has_avx2()) forms.push_back({"fused avx2", true, true});
#endif
    return forms;
}

void gaussian_blur_as(Image& img, double sigma, const BlurForm& form) {
    if (!(sigma > 0) || img.empty()) return;
    int left, top, right, bottom;
    thread_local std::vector<std::pair<int, int>> extents;
    if (!nonzero_extents(img, extents, left, top, right, bottom)) return;
    const Filter f = filter_for(sigma);
    const int margin = margin_of(f);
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
    const int strips = (w + STRIP_PIXELS - 1) / STRIP_PIXELS;

    // The fused form keeps the horizontal passes' rows in a ring, a band of
    // rows ahead of the vertical passes, so the rows between them stay in
    // cache; each row a whole number of strips wide (the columns past the
    // region are zero). Very wide kernels take the line-by-line route, whose
    // memory does not grow with the reach.
    const bool fused = form.fused && reach <= 128 && h + 8 * reach < ColumnSupport::LIMIT;
    constexpr int BAND = 32;
    const int ring_w = strips * STRIP_PIXELS;
    int band_rows = 1;
    while (band_rows < BAND + 2 * reach + 8) band_rows <<= 1;
    const std::ptrdiff_t row_stride = fused ? ring_w : w;
    px4* const region = scratch(REGION, static_cast<std::size_t>(fused ? band_rows : h) * row_stride);
    const RegionRows region_rows{region, fused ? band_rows - 1 : -1, row_stride, h};
    thread_local std::vector<ColumnBits> support;
    support.resize(static_cast<std::size_t>(h) * strips);

    const std::size_t line_len = static_cast<std::size_t>(std::max(w, h) + 2 * pad);
    px4* const lines = scratch(LINES, line_len * 2 * GROUP);
    const int group_max = fused && f.box ? GROUP : 1;
    int group_rows[GROUP];
    int group_size = 0;
    thread_local Runs row_runs[GROUP];
    thread_local std::vector<Skips> plans[GROUP];  // per pass
    // The horizontal passes of the rows gathered so far: four at a time
    // with the box filter in the fused form, one by one otherwise.
    auto flush = [&] {
        px4* a[GROUP];
        px4* b[GROUP];
        const bool together = group_size == GROUP;
        for (int r = 0; r < group_size; ++r) {
            a[r] = lines + line_len * (2 * r) + pad;
            b[r] = lines + line_len * (2 * r + 1) + pad;
            const std::uint8_t* src = img.row(top + group_rows[r]) + static_cast<std::size_t>(left) * 4;
            const auto [first, last] = extents[static_cast<std::size_t>(top + group_rows[r])];
            zero_pixel_runs(src, w, pad, first - left, last - left, row_runs[r]);
            plan_skips(row_runs[r], f, w, pad, plans[r]);
            // The fused vertical passes never read a wholly zero strip of a row.
            if (fused)
                for (Skip& k : plans[r].back()) {
                    k.hole_from = (k.from + STRIP_PIXELS - 1) / STRIP_PIXELS * STRIP_PIXELS;
                    k.hole_to = k.to / STRIP_PIXELS * STRIP_PIXELS;
                }
            load_line(src, a[r], w, reach, row_runs[r]);
            replicate_pads(a[r], w, pad);
        }
        for (int p = 1; p <= f.passes; ++p) {
            const int ext = pad - p * reach;  // pixels still valid beyond each end
            const int n = w + 2 * ext;
            const auto pass = static_cast<std::size_t>(p - 1);
            auto out_line = [&](int r) { return p == f.passes ? region_rows.row(group_rows[r]) : b[r] - ext; };
            if (together) {
                const px4* in[GROUP];
                px4* out[GROUP];
                const Skips* skips[GROUP];
                for (int r = 0; r < GROUP; ++r) {
                    in[r] = a[r] - ext;
                    out[r] = out_line(r);
                    skips[r] = &plans[r][pass];
                }
                box_pass_lines4(in, out, n, f.k, skips);
            } else {
                for (int r = 0; r < group_size; ++r) line_pass(f, a[r] - ext, out_line(r), n, plans[r][pass]);
            }
            for (int r = 0; r < group_size; ++r) std::swap(a[r], b[r]);
        }
        for (int r = 0; r < group_size; ++r) {
            px4* out = region_rows.row(group_rows[r]);
            std::fill(out + w, out + row_stride, px4{0, 0, 0, 0});
            strip_support(plans[r].back(), w, support.data() + static_cast<std::size_t>(group_rows[r]) * strips, strips);
        }
        group_size = 0;
    };

    // The fused vertical passes: every strip advances once a band of rows is ready.
    StripAdvance advance = f.box ? box_strip_advance_plain : direct_strip_advance_plain;
#ifdef ELVARIN_X86
    if (form.avx2) advance = f.box ? box_strip_advance_avx2 : direct_strip_advance_avx2;
#endif
    const int lead = (f.passes - 1) * reach;  // pass-1 steps before the first row and after the last
    thread_local std::vector<StripState> strip_states;
    thread_local std::vector<const px4*> ring_slots;
    thread_local std::vector<ColumnBits> ring_zero_columns;
    StripJob job{region_rows, support.data(), strips, w, &f, nullptr, nullptr, nullptr, 0, nullptr,
                 img.row(top) + static_cast<std::size_t>(left) * 4, static_cast<std::ptrdiff_t>(img.width()) * 4};
    int t_next = -lead;
    if (fused) {
        strip_states.assign(static_cast<std::size_t>(strips), StripState{});
        job.ring = f.box ? ring_rows(reach) : 0;
        const std::size_t ring_count = static_cast<std::size_t>(strips) * 2 * job.ring;
        job.rings = scratch(RINGS, ring_count * STRIP_PIXELS + STRIP_PIXELS);
        job.scratch_row = job.rings + ring_count * STRIP_PIXELS;
        ring_slots.resize(static_cast<std::size_t>(strips) * 3 * job.ring);
        ring_zero_columns.resize(ring_count);
        job.ring_slots = ring_slots.data();
        job.ring_zero_columns = ring_zero_columns.data();
    }
    auto advance_to = [&](int t_to) {
        for (int s = 0; s < strips; ++s) advance(strip_states[static_cast<std::size_t>(s)], job, s, t_next, t_to);
        t_next = t_to + 1;
    };
    // Rows 0…y are written: the strips go as far as those rows allow.
    auto rows_ready = [&](int y) {
        if (!fused) return;
        if (y == h - 1) advance_to(h - 1 + lead);
        else if (y - reach - t_next + 1 >= BAND) advance_to(y - reach);
    };
    for (int y = 0; y < h; ++y) {
        if (extents[static_cast<std::size_t>(top + y)].first < 0) {  // an empty row stays empty across the row
            if (group_size) {
                const int before = group_rows[group_size - 1];
                flush();
                rows_ready(before);
            }
            if (!fused) std::memset(static_cast<void*>(region_rows.row(y)), 0, sizeof(px4) * static_cast<std::size_t>(row_stride));
            std::fill_n(support.data() + static_cast<std::size_t>(y) * strips, strips, ColumnBits{0});
            rows_ready(y);
            continue;
        }
        group_rows[group_size++] = y;
        if (group_size == group_max) {
            flush();
            rows_ready(y);
        }
    }
    if (group_size) {
        flush();
        rows_ready(h - 1);
    }
    if (fused) return;

    // Line by line: each column through the same passes as the rows, its zero
    // stretches from where the rows' output may be non-zero.
    px4* a = lines + pad;
    px4* b = lines + line_len + pad;
    px4* const column = scratch(COLUMN, static_cast<std::size_t>(h));
    Runs runs;
    std::vector<Skips> plan;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) a[y] = region[static_cast<std::size_t>(y) * w + x];
        replicate_pads(a, h, pad);
        column_zero_runs(support.data(), strips, x, h, pad, runs);
        plan_skips(runs, f, h, pad, plan);
        px4 *in = a, *out = b;
        for (int p = 1; p <= f.passes; ++p) {
            const int ext = pad - p * reach;
            const bool last = p == f.passes;
            line_pass(f, in - ext, last ? column : out - ext, h + 2 * ext, plan[static_cast<std::size_t>(p - 1)]);
            std::swap(in, out);
        }
        for (int y = 0; y < h; ++y) store_pixel(img.row(top + y) + static_cast<std::size_t>(left + x) * 4, column[y]);
    }
}

}  // namespace detail

void gaussian_blur(Image& img, double sigma) {
    static const detail::BlurForm fastest = detail::blur_forms().back();
    detail::gaussian_blur_as(img, sigma, fastest);
}

int blur_reach(double sigma) { return sigma > 0 ? detail::margin_of(detail::filter_for(sigma)) : 0; }

}  // namespace elvarin
