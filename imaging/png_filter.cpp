#include "imaging/png_filter.h"

#include <cstdlib>
#include <cstring>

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

void filter_paeth(const std::uint8_t* row, const std::uint8_t* prev, std::size_t bytes, std::size_t bpp,
                  std::uint8_t* out) {
    const std::size_t head = bpp < bytes ? bpp : bytes;
    // With a = c = 0 the predictor is b.
    for (std::size_t i = 0; i < head; ++i) out[i] = static_cast<std::uint8_t>(row[i] - prev[i]);
    for (std::size_t i = bpp; i < bytes; ++i) {
        out[i] = static_cast<std::uint8_t>(row[i] - paeth_predict(row[i - bpp], prev[i], prev[i - bpp]));
    }
}

unsigned long magnitude_sum(const std::uint8_t* v, std::size_t n) {
    unsigned long sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int s = static_cast<std::int8_t>(v[i]);
        sum += static_cast<unsigned long>(s < 0 ? -s : s);
    }
    return sum;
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
    std::vector<std::uint8_t> trial(plan == FilterPlan::adaptive ? row_bytes : 0);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * row_bytes;
        const std::uint8_t* prev = y > 0 ? row - row_bytes : nullptr;
        std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * line;
        PngFilter filter = static_cast<PngFilter>(plan);
        if (plan == FilterPlan::adaptive) {
            unsigned long best = ~0UL;
            for (int f = 0; f < PNG_FILTER_COUNT; ++f) {
                filter_row(static_cast<PngFilter>(f), row, prev, row_bytes, bpp, trial.data());
                const unsigned long sum = magnitude_sum(trial.data(), row_bytes);
                if (sum < best) {
                    best = sum;
                    filter = static_cast<PngFilter>(f);
                }
            }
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
