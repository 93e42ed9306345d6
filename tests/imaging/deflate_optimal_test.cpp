// Our own deflate against zlib's inflate on every kind of input its parts
// meet (no match, runs longer than a match, distances to the window's end,
// incompressible stretches stored, codes deep enough to need the length
// limit), and against libdeflate's strongest level on picture rows.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "imaging/deflate.h"
#include "imaging/deflate_blocks_p.h"
#include "imaging/png_filter.h"

namespace elvarin {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes inflated(const Bytes& z, std::size_t expected, int& status) {
    Bytes out(expected + 1);
    uLongf n = static_cast<uLongf>(out.size());
    status = uncompress(out.data(), &n, z.data(), static_cast<uLong>(z.size()));
    out.resize(n);
    return out;
}

// A soft disc on transparency with a ring around it: the antialiased edges,
// gradients and flat runs of an animation frame.
Bytes picture_rows(int size, double ring) {
    Bytes px(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - size / 2.0, y - size / 2.0);
            const double disc = std::clamp(size / 4.0 - d, 0.0, 1.0);
            const double glow = std::max(0.0, 1.0 - std::abs(d - ring) / 6.0);
            std::uint8_t* p = px.data() + (static_cast<std::size_t>(y) * size + x) * 4;
            const double a = std::max(disc, glow * 0.7);
            p[0] = static_cast<std::uint8_t>(disc > 0 ? 40 + x : 250);
            p[1] = static_cast<std::uint8_t>(disc > 0 ? 90 + y / 2 : 200);
            p[2] = static_cast<std::uint8_t>(disc > 0 ? 160 : 60);
            p[3] = static_cast<std::uint8_t>(std::lround(a * 255));
            if (p[3] == 0) p[0] = p[1] = p[2] = 0;
        }
    }
    return filter_image(px.data(), static_cast<std::size_t>(size) * 4, size, 4, FilterPlan::none);
}

std::vector<std::pair<std::string, Bytes>> inputs() {
    std::vector<std::pair<std::string, Bytes>> in;
    in.emplace_back("empty", Bytes{});
    in.emplace_back("one byte", Bytes{7});
    in.emplace_back("two bytes", Bytes{7, 7});
    in.emplace_back("one match", Bytes{1, 2, 3, 1, 2, 3, 9});
    in.emplace_back("long run", Bytes(100000, 0));
    std::mt19937 rng(3);
    Bytes noise(70000);  // more than one stored block holds
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
    in.emplace_back("noise", noise);
    // Symbol counts growing like Fibonacci numbers: an unlimited code would
    // be deeper than fifteen bits.
    Bytes skewed;
    std::uint32_t a = 1, b = 1;
    for (int s = 0; s < 26; ++s) {
        for (std::uint32_t k = 0; k < a; ++k) skewed.push_back(static_cast<std::uint8_t>(s * 9));
        const std::uint32_t next = a + b;
        a = b;
        b = next;
    }
    std::shuffle(skewed.begin(), skewed.end(), rng);
    in.emplace_back("skewed", skewed);
    // The same stretch again just inside and just beyond the window.
    Bytes far(80000);
    for (auto& x : far) x = static_cast<std::uint8_t>(rng());
    std::copy_n(far.begin(), 300, far.begin() + 32768);
    std::copy_n(far.begin() + 1000, 300, far.begin() + 1000 + 32769);
    in.emplace_back("far repeats", far);
    Bytes mixed = noise;
    mixed.resize(20000);
    mixed.insert(mixed.end(), 5000, 0xab);
    const Bytes rows = picture_rows(64, 24);
    mixed.insert(mixed.end(), rows.begin(), rows.end());
    in.emplace_back("noise, run, picture", mixed);
    in.emplace_back("picture", picture_rows(128, 40));
    return in;
}

// The encoder's own stream, not the checked one, which would hide a fault
// behind libdeflate's.
TEST(OptimalDeflate, InflatesToTheInputAndIsDeterministic) {
    for (const auto& [name, data] : inputs()) {
        const Bytes z = detail::optimal_zlib_stream(data.data(), data.size());
        int status = 0;
        EXPECT_EQ(inflated(z, data.size(), status), data) << name;
        EXPECT_EQ(status, Z_OK) << name;
        EXPECT_EQ(detail::optimal_zlib_stream(data.data(), data.size()), z) << name;
        EXPECT_EQ(zlib_compress_optimal(data.data(), data.size()), z) << name;
        // Incompressible input costs little more than storing it.
        if (name == "noise") {
            EXPECT_LT(z.size(), data.size() + 64);
        }
    }
}

TEST(OptimalDeflate, SmallerThanTheStrongestLibraryLevelOnPictureRows) {
    std::size_t ours = 0, level12 = 0;
    for (double ring : {30.0, 40.0, 50.0}) {
        const Bytes rows = picture_rows(128, ring);
        ours += zlib_compress_optimal(rows.data(), rows.size()).size();
        level12 += zlib_compress(rows.data(), rows.size(), DEFLATE_LEVEL_MAX).size();
    }
    EXPECT_LT(ours, level12);
}

TEST(OptimalDeflate, CodeLengthsFormCompleteCodesWithinTheLimit) {
    std::mt19937 rng(11);
    for (int trial = 0; trial < 2000; ++trial) {
        const int limit = trial % 2 ? 7 : 15;
        const std::size_t n = limit == 7 ? 19 : 286;
        std::vector<std::uint32_t> counts(n, 0);
        const int shape = trial % 4;
        for (std::size_t s = 0; s < n; ++s) {
            if (rng() % 3 == 0) continue;
            counts[s] = shape == 0 ? 1u + rng() % 5 : shape == 1 ? 1u << (rng() % 24) : 1u + rng() % 100000;
        }
        if (trial < 8) std::fill(counts.begin(), counts.end(), 0);  // none used
        if (trial >= 8 && trial < 16) counts[trial % n] = 5;  // at least one
        std::vector<std::uint8_t> lengths(n);
        detail::code_lengths(counts, limit, lengths);
        double kraft = 0;
        int used = 0;
        for (std::size_t s = 0; s < n; ++s) {
            if (counts[s]) {
                EXPECT_GT(lengths[s], 0) << trial;
            }
            EXPECT_LE(lengths[s], limit) << trial;
            if (lengths[s]) {
                kraft += std::ldexp(1.0, -lengths[s]);
                ++used;
            }
        }
        EXPECT_GE(used, 2) << trial;
        EXPECT_DOUBLE_EQ(kraft, 1.0) << trial;
    }
}

}  // namespace
}  // namespace elvarin
