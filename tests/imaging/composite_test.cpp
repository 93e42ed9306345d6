/*
 * Checks alpha compositing, brightness and the small picture helpers against hand-worked pixels, a
 * reference in doubles, and one another. The compositing tests go from single pixels through
 * random pictures to whole rows, where each row kernel must give the same bytes as over_row_plain.
 * The brightness forms are held to the first entry of their list in the same way. Random input
 * comes from fixed seeds, so a failure repeats with the same data.
 */
#include "imaging/composite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "imaging/composite_p.h"
#include "imaging/over_row.h"

#include "imaging/imaging_fixtures.h"

namespace elvarin {
namespace {

// The textbook straight-alpha "over", in doubles.
Rgba over_reference(Rgba d, Rgba s) {
    // The destination shows through whatever the source leaves uncovered, so ra is the joint
    // coverage, and dividing the weighted colours by it returns them to straight alpha. For {255,
    // 0, 0, 128} over opaque blue, sa is about 0.502 and ra is 1, which gives red 128 and blue
    // 127.
    const double sa = s.a / 255.0, da = d.a / 255.0;
    const double ra = sa + da * (1 - sa);
    // ra is zero only when both alphas are zero; returning here avoids a division by zero and
    // keeps the destination's hidden colour.
    if (ra == 0) return d;
    auto ch = [&](int sc, int dc) { return static_cast<std::uint8_t>(std::lround((sc * sa + dc * da * (1 - sa)) / ra)); };
    return {ch(s.r, d.r), ch(s.g, d.g), ch(s.b, d.b), static_cast<std::uint8_t>(std::lround(ra * 255))};
}

struct OverCase {
    Rgba dst, src, expected;
};

TEST(Composite, OverFormulaCases) {
    // In the second row both alphas are 100/255, so ra is about 0.6305 and the alpha comes to 161.
    // Red is 200 * 0.2384 / 0.6305, which rounds to 76.
    const OverCase cases[] = {
        {{0, 0, 255, 255}, {255, 0, 0, 128}, {128, 0, 127, 255}},      // half red over opaque blue
        {{200, 100, 0, 100}, {0, 0, 200, 100}, {76, 38, 124, 161}},    // both half transparent
        {{0, 0, 0, 0}, {10, 20, 30, 40}, {10, 20, 30, 40}},            // onto transparency: the source as is
        {{9, 8, 7, 6}, {1, 2, 3, 0}, {9, 8, 7, 6}},                    // invisible source: nothing changes
        {{9, 8, 7, 6}, {1, 2, 3, 255}, {1, 2, 3, 255}},                // opaque source replaces
        {{255, 255, 255, 255}, {0, 0, 0, 1}, {254, 254, 254, 255}},
    };
    for (const auto& c : cases) {
        Image dst(1, 1, c.dst);
        alpha_composite(dst, Image(1, 1, c.src));
        // The alphas are cast to int because a std::uint8_t would be streamed as a character.
        EXPECT_EQ(dst.pixel(0, 0), c.expected) << int(c.src.a) << " over " << int(c.dst.a);
    }
}

TEST(Composite, MatchesTheFormulaOnRandomPixels) {
    const Image a = testing::random_image(64, 64, 1), b = testing::random_image(64, 64, 2);
    Image out = a;
    alpha_composite(out, b);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const Rgba got = out.pixel(x, y), want = over_reference(a.pixel(x, y), b.pixel(x, y));
            // A colour may be one step off the rounded reference, but the alpha must match it
            // exactly.
            ASSERT_NEAR(got.r, want.r, 1);
            ASSERT_NEAR(got.g, want.g, 1);
            ASSERT_NEAR(got.b, want.b, 1);
            ASSERT_EQ(got.a, want.a);
        }
}

// Every form of the row "over" this processor can run gives the plain form's
// bytes: random colours, alphas drawn so that runs of transparent, opaque and
// mixed pixels all occur, every row length around the vector width.
TEST(Composite, EveryRowKernelMatchesThePlainOne) {
    std::mt19937 rng(11);
    auto alpha = [&](int kind) -> std::uint8_t {
        switch (kind) {
            case 0: return 0;
            case 1: return 255;
            // The range is 1 to 254, so this kind leaves out fully transparent and fully opaque
            // pixels.
            case 2: return static_cast<std::uint8_t>(1 + rng() % 254);
            default: return static_cast<std::uint8_t>(rng());
        }
    };
    const auto kernels = detail::over_row_kernels();
    ASSERT_EQ(kernels.front().name, "plain");
    for (int trial = 0; trial < 400; ++trial) {
        // n runs from 0 to 39, so the empty row is covered too. The two kinds go through all 25
        // pairings every 25 trials, and kind 4 picks one of the other kinds afresh for each pixel.
        const std::size_t n = trial % 40;
        std::vector<std::uint8_t> src(n * 4), dst(n * 4);
        const int src_kind = trial % 5, dst_kind = (trial / 5) % 5;
        for (std::size_t i = 0; i < n * 4; ++i) {
            src[i] = static_cast<std::uint8_t>(rng());
            dst[i] = static_cast<std::uint8_t>(rng());
        }
        // The loop above also filled the alpha bytes, so this one has to come second to overwrite
        // them.
        for (std::size_t i = 0; i < n; ++i) {
            src[i * 4 + 3] = alpha(src_kind == 4 ? static_cast<int>(rng() % 4) : src_kind);
            dst[i * 4 + 3] = alpha(dst_kind == 4 ? static_cast<int>(rng() % 4) : dst_kind);
        }
        std::vector<std::uint8_t> want = dst;
        detail::over_row_plain(want.data(), src.data(), n);
        for (const auto& k : kernels) {
            // A kernel writes its result over the destination, so each one starts from a fresh
            // copy of dst.
            std::vector<std::uint8_t> got = dst;
            k.run(got.data(), src.data(), n);
            ASSERT_EQ(got, want) << k.name << " trial " << trial;
        }
    }
    // Every source and destination alpha against every other, on fixed colours.
    std::vector<std::uint8_t> src, dst;
    for (int sa = 0; sa < 256; ++sa)
        for (int da = 0; da < 256; ++da) {
            // The product wraps to a byte, as 100 * 7 = 700 becomes 188. All 65536 alpha pairs end
            // up in one long row.
            src.insert(src.end(), {static_cast<std::uint8_t>(sa * 7), 255, 0, static_cast<std::uint8_t>(sa)});
            dst.insert(dst.end(), {static_cast<std::uint8_t>(da * 3), 0, 255, static_cast<std::uint8_t>(da)});
        }
    std::vector<std::uint8_t> want = dst;
    detail::over_row_plain(want.data(), src.data(), src.size() / 4);
    for (const auto& k : kernels) {
        std::vector<std::uint8_t> got = dst;
        k.run(got.data(), src.data(), src.size() / 4);
        EXPECT_EQ(got, want) << k.name;
    }
}

// Every form of the brightness change gives the plain form's bytes: the
// pulse's factors, factors whose products land exactly on whole numbers,
// factors no whole multiplier reproduces (the vector form falls back), and
// picture widths around the vector width.
TEST(Composite, EveryBrightnessFormGivesThePlainFormsBytes) {
    const auto forms = detail::brightness_forms();
    ASSERT_EQ(forms.front().name, "plain");
    // Zero, a negative factor and NaN have no expected picture of their own here; the forms only
    // have to agree on them.
    std::vector<double> factors{0, 0.5, 1.0, 1.0 / 3, 1.1, 1.15, 1.035, 1.2, 1.9999999, 2.0, 2.5, -1, std::nan("")};
    std::mt19937 rng(5);
    for (int k = 0; k < 60; ++k) factors.push_back(1.035 + 0.115 * (rng() % 100000) / 100000.0);
    // One sine period in 24 steps: 1.0925 at i = 0, the peak 1.15 at i = 6 and the low 1.035 at i
    // = 18.
    for (int i = 0; i < 24; ++i) factors.push_back(1.15 * (0.9 + 0.1 * (std::sin(2 * 3.14159265358979323846 * i / 24) + 1) / 2));
    std::uint32_t seed = 30;
    for (int w : {1, 7, 8, 9, 31, 64}) {
        const Image src = testing::random_image(w, 5, seed++);
        for (double f : factors) {
            const Image want = detail::brightness_as(src, f, forms.front());
            for (const auto& form : forms) ASSERT_TRUE(detail::brightness_as(src, f, form) == want) << form.name << " " << f;
        }
    }
}

TEST(Composite, ClipsTheSourceToTheDestination) {
    const Rgba red{255, 0, 0, 255};
    Image dst(4, 4);
    // At offset (-2, 2) the source covers x -2 to 0 and y 2 to 4, of which x 0 and y 2 to 3 lie
    // inside. A Rect's right and bottom are exclusive, hence {0, 2, 1, 4}.
    alpha_composite(dst, Image(3, 3, red), -2, 2);
    EXPECT_EQ(visible_bbox(dst), (Rect{0, 2, 1, 4}));
    // This source misses the picture entirely, so the final box may grow only by the single pixel
    // that the next call leaves at (3, 3).
    alpha_composite(dst, Image(3, 3, red), 100, -100);
    alpha_composite(dst, Image(3, 3, red), 3, 3);
    EXPECT_EQ(dst.pixel(3, 3), red);
    EXPECT_EQ(visible_bbox(dst), (Rect{0, 2, 4, 4}));
}

TEST(Composite, BrightnessTruncatesCapsAndKeepsAlpha) {
    Image img(3, 1);
    img.set_pixel(0, 0, {200, 100, 3, 77});
    img.set_pixel(1, 0, {0, 1, 255, 0});
    // 200 * 1.5 = 300 is capped at 255, and 3 * 1.5 = 4.5 drops to 4. The second pixel's colour is
    // scaled even though its alpha is 0.
    const Image up = brightness(img, 1.5), down = brightness(img, 0.5);
    EXPECT_EQ(up.pixel(0, 0), (Rgba{255, 150, 4, 77}));
    EXPECT_EQ(down.pixel(0, 0), (Rgba{100, 50, 1, 77}));
    EXPECT_EQ(up.pixel(1, 0), (Rgba{0, 1, 255, 0}));
    EXPECT_EQ(brightness(img, 1.0), img);
}

TEST(Composite, ColourWithAlphaCropAndBbox) {
    Image img(5, 4);
    EXPECT_FALSE(visible_bbox(img));
    img.set_pixel(0, 0, {9, 9, 9, 0});  // colour without alpha is not visible
    EXPECT_FALSE(visible_bbox(img));
    img.set_pixel(3, 1, {1, 2, 3, 4});
    img.set_pixel(1, 2, {1, 2, 3, 255});
    EXPECT_EQ(visible_bbox(img), (Rect{1, 1, 4, 3}));

    // Colour comes from the first argument and the alpha pattern from the picture, so even the
    // invisible pixel takes the new colour.
    const Image flat = colour_with_alpha({10, 20, 30, 255}, img);
    EXPECT_EQ(flat.pixel(3, 1), (Rgba{10, 20, 30, 4}));
    EXPECT_EQ(flat.pixel(0, 0), (Rgba{10, 20, 30, 0}));

    // Positions shift by the crop's corner: (3, 1) becomes (2, 0) and (1, 2) becomes (0, 1).
    const Image part = crop(img, {1, 1, 4, 3});
    ASSERT_EQ(part.width(), 3);
    ASSERT_EQ(part.height(), 2);
    EXPECT_EQ(part.pixel(2, 0), (Rgba{1, 2, 3, 4}));
    EXPECT_EQ(part.pixel(0, 1), (Rgba{1, 2, 3, 255}));
    // The rectangle is cut to x 0 to 5 and y 2 to 4, which leaves 5 by 2 pixels; an inverted one
    // gives an empty picture.
    const Image clipped = crop(img, {-3, 2, 99, 99});
    EXPECT_EQ(clipped.width(), 5);
    EXPECT_EQ(clipped.height(), 2);
    EXPECT_TRUE(crop(img, {4, 4, 2, 2}).empty());
}

}  // namespace
}  // namespace elvarin
