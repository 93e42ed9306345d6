// Our PNG writing primitives against the format's own definitions: each row
// filter against a plain reading of the filter equations, every filter plan
// through a plain reverse filter, the compressor through zlib's inflate.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "imaging/deflate.h"
#include "imaging/png_filter.h"

namespace elvarin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Works in plain ints so sums cannot wrap: for average, 200 and 100 give 150. reference_filter
// subtracts this prediction and reference_unfilter adds it back, so both must pass the neighbours
// in the same order.
int reference_predictor(PngFilter f, int a, int b, int c) {
    switch (f) {
        case PngFilter::none: return 0;
        case PngFilter::sub: return a;
        case PngFilter::up: return b;
        case PngFilter::average: return (a + b) / 2;
        case PngFilter::paeth: {
            const int p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            // Ties go to a, then b, then c. With a = 12, b = 6, c = 10, p is 8 and the distances
            // are 4, 2, 2: b wins over c, so 6 is returned. A strict comparison would return 10
            // and break decoding.
            if (pa <= pb && pa <= pc) return a;
            return pb <= pc ? b : c;
        }
    }
    // Reached for a value outside the enum, such as a bad filter byte cast by reference_unfilter,
    // which reports it separately.
    return 0;
}

// a, b, c: left, above, upper left; zero outside the image.
Bytes reference_filter(PngFilter f, const Bytes& row, const Bytes* prev, int bpp) {
    Bytes out(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int a = i >= static_cast<std::size_t>(bpp) ? row[i - bpp] : 0;
        const int b = prev ? (*prev)[i] : 0;
        const int c = prev && i >= static_cast<std::size_t>(bpp) ? (*prev)[i - bpp] : 0;
        // The cast keeps the difference modulo 256: 5 minus a prediction of 250 is −245, stored as
        // 11. Adding 250 back gives 261, which is 5 again as a byte.
        out[i] = static_cast<std::uint8_t>(row[i] - reference_predictor(f, a, b, c));
    }
    return out;
}

// Undoes a filtered stream as a decoder does.
Bytes reference_unfilter(const Bytes& stream, std::size_t row_bytes, int bpp) {
    Bytes out;
    // Each step covers one filter byte and the row_bytes that follow it.
    for (std::size_t pos = 0; pos < stream.size(); pos += row_bytes + 1) {
        const auto f = static_cast<PngFilter>(stream[pos]);
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        EXPECT_LE(stream[pos], 4);
        const std::size_t base = out.size();
        const bool first = base == 0;
        for (std::size_t i = 0; i < row_bytes; ++i) {
            // Neighbours come from out, the bytes already restored, not from the filtered stream.
            // base is where the current row starts, so base - row_bytes + i is the same column one
            // row up.
            const int a = i >= static_cast<std::size_t>(bpp) ? out[base + i - bpp] : 0;
            const int b = first ? 0 : out[base - row_bytes + i];
            const int c = !first && i >= static_cast<std::size_t>(bpp) ? out[base - row_bytes + i - bpp] : 0;
            out.push_back(static_cast<std::uint8_t>(stream[pos + 1 + i] + reference_predictor(f, a, b, c)));
        }
    }
    return out;
}

Bytes inflate_all(const Bytes& z, std::size_t expected) {
    // The spare byte exposes a stream that inflates to too much: one byte over changes the size,
    // more makes uncompress fail. It also keeps the buffer non-empty when nothing is expected.
    Bytes out(expected + 1);
    uLongf n = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &n, z.data(), static_cast<uLong>(z.size())), Z_OK);
    // uncompress has replaced n with the number of bytes it really wrote.
    out.resize(n);
    return out;
}

// Rows of every kind a picture has: noise, smooth ramps, flat runs, and
// extremes where the Paeth ties and byte wrap-around show.
Bytes sample_pixels(std::size_t row_bytes, int rows, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes px(row_bytes * static_cast<std::size_t>(rows));
    for (int y = 0; y < rows; ++y) {
        for (std::size_t i = 0; i < row_bytes; ++i) {
            std::uint8_t v = 0;
            switch (y % 4) {
                case 0: v = static_cast<std::uint8_t>(rng()); break;
                case 1: v = static_cast<std::uint8_t>(i * 3 + y); break;
                // Flat along the row but different between rows, wrapping at 256: y = 2 gives 80,
                // y = 10 gives 400, stored as 144.
                case 2: v = static_cast<std::uint8_t>(y * 40); break;
                default: v = (rng() & 1) ? 255 : 0; break;
            }
            px[static_cast<std::size_t>(y) * row_bytes + i] = v;
        }
    }
    return px;
}

TEST(PngFilter, EveryFilterMatchesTheDefinition) {
    for (int bpp : {1, 2, 3, 4}) {
        for (std::size_t width : {1u, 2u, 7u, 33u, 64u}) {
            const std::size_t row_bytes = width * static_cast<std::size_t>(bpp);
            // Eight rows go through the four row kinds twice. The widths stay below 100, so each
            // bpp and width pair has its own seed.
            const Bytes px = sample_pixels(row_bytes, 8, static_cast<std::uint32_t>(bpp * 100 + width));
            for (int f = 0; f < PNG_FILTER_COUNT; ++f) {
                for (int y = 0; y < 8; ++y) {
                    const Bytes row(px.begin() + y * row_bytes, px.begin() + (y + 1) * row_bytes);
                    // Row 0 has nothing above it. Both sides then get a null pointer, which
                    // reference_filter reads as zeros.
                    const Bytes prev = y ? Bytes(px.begin() + (y - 1) * row_bytes, px.begin() + y * row_bytes) : Bytes();
                    Bytes got(row_bytes);
                    filter_row(static_cast<PngFilter>(f), row.data(), y ? prev.data() : nullptr, row_bytes, bpp, got.data());
                    EXPECT_EQ(got, reference_filter(static_cast<PngFilter>(f), row, y ? &prev : nullptr, bpp))
                        << "filter " << f << " bpp " << bpp << " width " << width << " row " << y;
                }
            }
        }
    }
}

TEST(PngFilter, EveryPlanDecodesToThePixelsAndDeflatesLosslessly) {
    const std::size_t row_bytes = 37 * 4;
    const Bytes px = sample_pixels(row_bytes, 24, 7);
    for (FilterPlan plan : ALL_FILTER_PLANS) {
        const Bytes stream = filter_image(px.data(), row_bytes, 24, 4, plan);
        ASSERT_EQ(stream.size(), 24 * (row_bytes + 1));
        EXPECT_EQ(reference_unfilter(stream, row_bytes, 4), px) << static_cast<int>(plan);
        // A fixed plan writes its filter on every row.
        if (plan != FilterPlan::adaptive && plan != FilterPlan::compressed) {
            // This relies on the numeric value of a fixed plan being the filter byte itself.
            for (std::size_t pos = 0; pos < stream.size(); pos += row_bytes + 1) EXPECT_EQ(stream[pos], static_cast<int>(plan));
        }
        for (int level : {DEFLATE_LEVEL_MIN, 6, DEFLATE_LEVEL_MAX}) {
            const Bytes z = zlib_compress(stream.data(), stream.size(), level);
            EXPECT_EQ(inflate_all(z, stream.size()), stream) << "level " << level;
            EXPECT_EQ(zlib_compress(stream.data(), stream.size(), level), z);  // deterministic
        }
    }
    // The searching plans pick per row: smooth rows get a predicting filter.
    const Bytes adaptive = filter_image(px.data(), row_bytes, 24, 4, FilterPlan::adaptive);
    // Row 1 is the ramp i * 3 + y, and its filter byte sits at offset 149. Subtracting the pixel
    // to the left, 4 bytes back, leaves 12 nearly everywhere, so leaving the row unfiltered should
    // lose.
    EXPECT_NE(adaptive[1 * (row_bytes + 1)], 0);
    EXPECT_THROW(zlib_compress(px.data(), px.size(), 0), std::invalid_argument);
    // 0 and 13 lie on either side of the accepted levels and must be refused, not clamped.
    EXPECT_THROW(zlib_compress(px.data(), px.size(), 13), std::invalid_argument);
    // A null pointer with length 0 is valid input and still has to give a complete zlib stream.
    EXPECT_EQ(inflate_all(zlib_compress(nullptr, 0, 6), 0), Bytes());
}

// The adaptive plan scores every filter in one vectorised pass: each row must
// carry the filter whose plain output has the least sum of magnitudes (the
// lower filter number on a tie), on widths that end inside a vector and after.
TEST(PngFilter, AdaptivePlanPicksTheLeastMagnitudeFilterOfEveryRow) {
    for (int bpp : {1, 3, 4}) {
        for (std::size_t width : {1u, 5u, 16u, 37u, 130u}) {
            const std::size_t row_bytes = width * static_cast<std::size_t>(bpp);
            const int rows = 12;
            const Bytes px = sample_pixels(row_bytes, rows, static_cast<std::uint32_t>(bpp * 1000 + width));
            const Bytes stream = filter_image(px.data(), row_bytes, rows, bpp, FilterPlan::adaptive);
            for (int y = 0; y < rows; ++y) {
                const Bytes row(px.begin() + y * row_bytes, px.begin() + (y + 1) * row_bytes);
                const Bytes prev = y ? Bytes(px.begin() + (y - 1) * row_bytes, px.begin() + y * row_bytes) : Bytes();
                int best = 0;
                unsigned long best_sum = ~0UL;
                for (int f = 0; f < PNG_FILTER_COUNT; ++f) {
                    unsigned long sum = 0;
                    for (std::uint8_t v : reference_filter(static_cast<PngFilter>(f), row, y ? &prev : nullptr, bpp))
                        sum += static_cast<unsigned long>(std::abs(static_cast<int>(static_cast<std::int8_t>(v))));
                    if (sum < best_sum) {
                        best_sum = sum;
                        best = f;
                    }
                }
                EXPECT_EQ(stream[static_cast<std::size_t>(y) * (row_bytes + 1)], best)
                    << "bpp " << bpp << " width " << width << " row " << y;
            }
            EXPECT_EQ(reference_unfilter(stream, row_bytes, bpp), px);
        }
    }
}

}  // namespace
}  // namespace elvarin
