#pragma once
// The fused vertical passes of the blur over 16-column strips, written once
// and built once per SIMD level (blur_strip_plain.cpp, blur_strip_avx2.cpp):
// the bodies are inlined into each level's entry points, so the compiler
// turns the same arithmetic into that level's instructions. Private to imaging.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/blur_plan_p.h"
#include "imaging/simd_p.h"
#include "imaging/x86_p.h"

namespace elvarin::detail::blur {

// Two pixels side by side; with AVX one register, otherwise two.
typedef float px8 __attribute__((vector_size(32), aligned(16), may_alias));
typedef std::int32_t lanes8 __attribute__((vector_size(32), aligned(16), may_alias));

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
alignas(32) inline const px4 zero_strip_row[STRIP_PIXELS] = {};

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
inline int ring_rows(int reach) {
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

// The entry points of one SIMD level.
struct StripPasses {
    StripAdvance box;
    StripAdvance direct;
};

extern const StripPasses plain_strip_passes;
#ifdef ELVARIN_X86
extern const StripPasses avx2_strip_passes;  // run only where cpu_has_avx2()
#endif

}  // namespace elvarin::detail::blur
