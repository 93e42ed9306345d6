#include "imaging/png_filter.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imaging/deflate.h"

namespace elvarin {

namespace {

// The loops below have no dependency between output bytes (the encoder reads
// only unfiltered bytes), so the compiler vectorises them; `left` and `upleft`
// are zero for the first pixel of the row, as the format defines.
void filter_sub(const std::uint8_t* row, std::size_t bytes, std::size_t bpp, std::uint8_t* out) {
    std::memcpy(out, row, bpp < bytes ? bpp : bytes);
    for (std::size_t i = bpp; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(row[i] - row[i - bpp]);
}

void filter_up(const std::uint8_t* row, const std::uint8_t* prev, std::size_t bytes, std::uint8_t* out) {
    for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(row[i] - prev[i]);
}

void filter_average(const std::uint8_t* row, const std::uint8_t* prev, std::size_t bytes, std::size_t bpp,
                    std::uint8_t* out) {
    const std::size_t head = bpp < bytes ? bpp : bytes;
    for (std::size_t i = 0; i < head; ++i) out[i] = static_cast<std::uint8_t>(row[i] - (prev[i] >> 1));
    for (std::size_t i = bpp; i < bytes; ++i) {
        out[i] = static_cast<std::uint8_t>(row[i] - ((unsigned(row[i - bpp]) + prev[i]) >> 1));
    }
}

// Branch-free Paeth predictor: the same choice (a, then b, then c on ties) as
// the format's definition.
inline std::uint8_t paeth_predict(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int ab = pb < pa ? b : a;
    const int best = pb < pa ? pb : pa;
    return static_cast<std::uint8_t>(pc < best ? c : ab);
}

#if defined(__SSE2__)
// Sixteen bytes at a time, in the baseline x86-64 instruction set: the
// predictors in 16-bit lanes, the same choices as paeth_predict.
inline __m128i paeth_half(__m128i a, __m128i b, __m128i c) {
    const __m128i zero = _mm_setzero_si128();
    auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
    const __m128i pa = abs16(bc), pb = abs16(ac), pc = abs16(_mm_add_epi16(bc, ac));
    const __m128i b_wins = _mm_cmplt_epi16(pb, pa);
    const __m128i ab = _mm_or_si128(_mm_and_si128(b_wins, b), _mm_andnot_si128(b_wins, a));
    const __m128i best = _mm_min_epi16(pa, pb);
    const __m128i c_wins = _mm_cmplt_epi16(pc, best);
    return _mm_or_si128(_mm_and_si128(c_wins, c), _mm_andnot_si128(c_wins, ab));
}

inline __m128i paeth16(__m128i a, __m128i b, __m128i c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = paeth_half(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
    const __m128i hi = paeth_half(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
    return _mm_packus_epi16(lo, hi);
}

// floor((a + b) / 2) per byte: pavgb rounds up.
inline __m128i average16(__m128i a, __m128i b) {
    return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

// The sum of the magnitudes of sixteen residuals read as signed bytes, as
// two 64-bit halves.
inline __m128i magnitudes16(__m128i v) {
    const __m128i negative = _mm_cmpgt_epi8(_mm_setzero_si128(), v);
    return _mm_sad_epu8(_mm_sub_epi8(_mm_xor_si128(v, negative), negative), _mm_setzero_si128());
}

inline __m128i load16(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

inline unsigned halves_sum(__m128i v) {
    return static_cast<unsigned>(_mm_cvtsi128_si32(v)) + static_cast<unsigned>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
}
#endif

void filter_paeth(const std::uint8_t* row, const std::uint8_t* prev, std::size_t bytes, std::size_t bpp,
                  std::uint8_t* out) {
    const std::size_t head = bpp < bytes ? bpp : bytes;
    // With a = c = 0 the predictor is b.
    for (std::size_t i = 0; i < head; ++i) out[i] = static_cast<std::uint8_t>(row[i] - prev[i]);
    std::size_t i = bpp;
#if defined(__SSE2__)
    for (; i + 16 <= bytes; i += 16) {
        const __m128i pred = paeth16(load16(row + i - bpp), load16(prev + i), load16(prev + i - bpp));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi8(load16(row + i), pred));
    }
#endif
    for (; i < bytes; ++i) {
        out[i] = static_cast<std::uint8_t>(row[i] - paeth_predict(row[i - bpp], prev[i], prev[i - bpp]));
    }
}

inline unsigned magnitude(int residual) {
    const int s = static_cast<std::int8_t>(static_cast<std::uint8_t>(residual));
    return static_cast<unsigned>(s < 0 ? -s : s);
}

// The filter whose output has the smallest sum of magnitudes (the usual
// adaptive heuristic), scoring all five in one pass over the row without
// writing any of them: the loop has no dependency between bytes, so it
// vectorises. Ties go to the lower filter number.
PngFilter least_magnitude_filter(const std::uint8_t* row, const std::uint8_t* prev, std::size_t bytes, std::size_t bpp) {
    unsigned sums[PNG_FILTER_COUNT] = {};
    const std::size_t head = bpp < bytes ? bpp : bytes;
    for (std::size_t i = 0; i < head; ++i) {
        const int x = row[i], b = prev[i];
        sums[0] += magnitude(x);
        sums[1] += magnitude(x);
        sums[2] += magnitude(x - b);
        sums[3] += magnitude(x - (b >> 1));
        sums[4] += magnitude(x - b);
    }
    std::size_t i = bpp;
#if defined(__SSE2__)
    __m128i acc[PNG_FILTER_COUNT] = {};
    for (; i + 16 <= bytes; i += 16) {
        const __m128i x = load16(row + i), a = load16(row + i - bpp), b = load16(prev + i), c = load16(prev + i - bpp);
        acc[0] = _mm_add_epi64(acc[0], magnitudes16(x));
        acc[1] = _mm_add_epi64(acc[1], magnitudes16(_mm_sub_epi8(x, a)));
        acc[2] = _mm_add_epi64(acc[2], magnitudes16(_mm_sub_epi8(x, b)));
        acc[3] = _mm_add_epi64(acc[3], magnitudes16(_mm_sub_epi8(x, average16(a, b))));
        acc[4] = _mm_add_epi64(acc[4], magnitudes16(_mm_sub_epi8(x, paeth16(a, b, c))));
    }
    for (int f = 0; f < PNG_FILTER_COUNT; ++f) sums[f] += halves_sum(acc[f]);
#endif
    unsigned none = 0, sub = 0, up = 0, average = 0, paeth = 0;
    for (; i < bytes; ++i) {
        const int x = row[i], a = row[i - bpp], b = prev[i], c = prev[i - bpp];
        none += magnitude(x);
        sub += magnitude(x - a);
        up += magnitude(x - b);
        average += magnitude(x - ((a + b) >> 1));
        paeth += magnitude(x - paeth_predict(a, b, c));
    }
    sums[0] += none;
    sums[1] += sub;
    sums[2] += up;
    sums[3] += average;
    sums[4] += paeth;
    int best = 0;
    for (int f = 1; f < PNG_FILTER_COUNT; ++f) {
        if (sums[f] < sums[best]) best = f;
    }
    return static_cast<PngFilter>(best);
}

}  // namespace

void filter_row(PngFilter filter, const std::uint8_t* row, const std::uint8_t* prev, std::size_t bytes, int bpp,
                std::uint8_t* out) {
    const auto step = static_cast<std::size_t>(bpp);
    if (!prev) {
        // Above the first row everything is zero: up is none, average halves
        // the left byte, Paeth is sub.
        static_assert(static_cast<int>(PngFilter::none) == 0);
        if (filter == PngFilter::up) filter = PngFilter::none;
        if (filter == PngFilter::paeth) filter = PngFilter::sub;
        if (filter == PngFilter::average) {
            const std::size_t head = step < bytes ? step : bytes;
            std::memcpy(out, row, head);
            for (std::size_t i = step; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(row[i] - (row[i - step] >> 1));
            return;
        }
    }
    switch (filter) {
        case PngFilter::none: std::memcpy(out, row, bytes); return;
        case PngFilter::sub: filter_sub(row, bytes, step, out); return;
        case PngFilter::up: filter_up(row, prev, bytes, out); return;
        case PngFilter::average: filter_average(row, prev, bytes, step, out); return;
        case PngFilter::paeth: filter_paeth(row, prev, bytes, step, out); return;
    }
}

std::vector<std::uint8_t> filter_image(const std::uint8_t* pixels, std::size_t row_bytes, int rows, int bpp,
                                       FilterPlan plan) {
    const std::size_t line = row_bytes + 1;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(rows) * line);
    std::vector<std::uint8_t> zero_row;
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * row_bytes;
        const std::uint8_t* prev = y > 0 ? row - row_bytes : nullptr;
        std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * line;
        PngFilter filter = static_cast<PngFilter>(plan);
        if (plan == FilterPlan::adaptive) {
            // Above the first row the format reads zeros.
            if (!prev) zero_row.assign(row_bytes, 0);
            filter = least_magnitude_filter(row, prev ? prev : zero_row.data(), row_bytes, static_cast<std::size_t>(bpp));
        } else if (plan == FilterPlan::compressed) {
            // The candidate row is compressed after the row chosen above it:
            // deflate sees what it will see in the file, which the magnitude
            // heuristic does not (measured: that one row of context does as
            // well as more, at a fraction of the cost).
            const std::size_t context = y > 0 ? line : 0;
            std::vector<std::uint8_t> window(context + line);
            if (context) std::memcpy(window.data(), dst - line, line);
            std::size_t best = ~std::size_t{0};
            for (int f = 0; f < PNG_FILTER_COUNT; ++f) {
                window[context] = static_cast<std::uint8_t>(f);
                filter_row(static_cast<PngFilter>(f), row, prev, row_bytes, bpp, window.data() + context + 1);
                const std::size_t size = zlib_compress(window.data(), window.size(), DEFLATE_LEVEL_MIN).size();
                if (size < best) {
                    best = size;
                    filter = static_cast<PngFilter>(f);
                }
            }
        }
        dst[0] = static_cast<std::uint8_t>(filter);
        filter_row(filter, row, prev, row_bytes, bpp, dst + 1);
    }
    return out;
}

}  // namespace elvarin
