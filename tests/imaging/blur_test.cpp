#include "imaging/blur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "imaging/blur_p.h"
#include "imaging/draw.h"
#include "imaging/imaging_fixtures.h"

namespace elvarin {
namespace {

// Plain separable Gaussian in doubles, edge pixels repeated, kernel to 4 sigma.
Image reference_blur(const Image& src, double sigma) {
    const int w = src.width(), h = src.height();
    const int rad = static_cast<int>(std::ceil(4 * sigma));
    std::vector<double> k(2 * rad + 1);
    double sum = 0;
    for (int i = -rad; i <= rad; ++i) sum += k[i + rad] = std::exp(-i * i / (2 * sigma * sigma));
    for (auto& v : k) v /= sum;
    std::vector<double> a(static_cast<std::size_t>(w) * h * 4), b(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = src.data()[i];
    auto at = [&](int x, int y, int c) { return (static_cast<std::size_t>(y) * w + x) * 4 + c; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                double s = 0;
                for (int i = -rad; i <= rad; ++i) s += k[i + rad] * a[at(std::clamp(x + i, 0, w - 1), y, c)];
                b[at(x, y, c)] = s;
            }
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                double s = 0;
                for (int i = -rad; i <= rad; ++i) s += k[i + rad] * b[at(x, std::clamp(y + i, 0, h - 1), c)];
                out.data()[at(x, y, c)] = static_cast<std::uint8_t>(std::clamp(std::lround(s), 0L, 255L));
            }
    return out;
}

struct Diff {
    int max = 0;
    double mean = 0;
};

Diff compare(const Image& a, const Image& b) {
    Diff d;
    double total = 0;
    for (std::size_t i = 0; i < a.byte_size(); ++i) {
        const int e = std::abs(int(a.data()[i]) - int(b.data()[i]));
        d.max = std::max(d.max, e);
        total += e;
    }
    d.mean = total / static_cast<double>(a.byte_size());
    return d;
}

// Glow-like layers: a few rings and discs of random colours on transparency.
Image random_shapes(int w, int h, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Image img(w, h);
    for (int i = 0; i < 6; ++i) {
        const Rgba c{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                     static_cast<std::uint8_t>(rng() % 256)};
        const double x = rng() % w, y = rng() % h, r = 2 + rng() % (w / 3);
        if (i % 2) fill_ellipse(img, circle_box(x, y, r), c);
        else draw_ellipse(img, circle_box(x, y, r), c, 1 + static_cast<int>(rng() % 6));
    }
    return img;
}

// Every form of the blur this processor can run, the one gaussian_blur picks included.
TEST(Blur, MatchesAPlainGaussianOnRandomLayers) {
    for (const auto& form : detail::blur_forms()) {
        for (double sigma : {0.6, 1.0, 1.9, 2.0, 2.5, 4.0, 7.3, 20.0}) {
            for (std::uint32_t seed : {1u, 2u, 3u}) {
                const Image src = random_shapes(120, 90, seed);
                Image fast = src;
                detail::gaussian_blur_as(fast, sigma, form);
                const Diff d = compare(fast, reference_blur(src, sigma));
                // Three box passes are a close, not exact, Gaussian: a few levels at
                // sharp edges, about one level on average at the widest blur.
                EXPECT_LE(d.max, 6) << form.name << " sigma " << sigma << " seed " << seed;
                EXPECT_LT(d.mean, 1.0) << form.name << " sigma " << sigma << " seed " << seed;
            }
        }
    }
}

TEST(Blur, MatchesAPlainGaussianOnNoise) {
    for (const auto& form : detail::blur_forms()) {
        for (double sigma : {1.0, 3.0}) {
            const Image src = testing::random_image(50, 40, 7);
            Image fast = src;
            detail::gaussian_blur_as(fast, sigma, form);
            const Diff d = compare(fast, reference_blur(src, sigma));
            EXPECT_LE(d.max, 4) << form.name << " " << sigma;
            EXPECT_LT(d.mean, 0.8) << form.name << " " << sigma;
        }
    }
}

// The vector build and the fused form, which skips the empty stretches of
// rows and of 16-column strips (a ring's empty middle, the space between
// shapes), give exactly the line-by-line plain form's bytes: frames must not
// change with the processor or the shortcut. Rings wide and thin, shapes
// touching the image's edges, every kind of kernel.
TEST(Blur, EveryFormGivesThePlainFormsBytes) {
    const auto forms = detail::blur_forms();
    ASSERT_EQ(forms.front().name, "plain");
    std::vector<Image> layers;
    for (std::uint32_t seed : {4u, 5u}) layers.push_back(random_shapes(150, 110, seed));
    Image rings(220, 200);
    for (int k = 0; k < 6; ++k)
        draw_ellipse(rings, circle_box(110, 100, 30 + 12 * k), {200, static_cast<std::uint8_t>(40 * k), 90, 180},
                     1 + k % 3);
    layers.push_back(rings);
    Image edges(90, 70);
    fill_ellipse(edges, circle_box(0, 0, 20), {255, 255, 255, 255});
    draw_ellipse(edges, circle_box(89, 69, 30), {10, 200, 30, 77}, 2);
    draw_ellipse(edges, circle_box(45, 35, 50), {1, 2, 3, 250}, 1);
    layers.push_back(edges);
    for (const Image& src : layers)
        for (double sigma : {0.5, 1.2, 1.99, 2.0, 2.7, 3.2, 4.8, 9.0, 20.0}) {
            Image want = src;
            detail::gaussian_blur_as(want, sigma, forms.front());
            for (const auto& form : forms) {
                Image got = src;
                detail::gaussian_blur_as(got, sigma, form);
                ASSERT_TRUE(got == want) << form.name << " sigma " << sigma << " layer " << src.width();
            }
            Image picked = src;
            gaussian_blur(picked, sigma);
            ASSERT_TRUE(picked == want) << "sigma " << sigma;
        }
}

// A ring with a wide empty middle, as the glow effects draw: every form gives
// the plain form's bytes, the result stays a close Gaussian, and where the
// whole neighbourhood is empty (the middle, the corners) it is exactly
// transparent black, in every channel.
TEST(Blur, ARingsEmptyMiddleStaysExactlyEmpty) {
    const auto forms = detail::blur_forms();
    Image ring(260, 240);
    draw_ellipse(ring, circle_box(130, 120, 100), {230, 90, 20, 200}, 7);
    draw_ellipse(ring, circle_box(130, 120, 108), {20, 200, 255, 40}, 2);
    for (double sigma : {1.2, 4.8, 9.6, 31.0, 45.0}) {
        Image want = ring;
        detail::gaussian_blur_as(want, sigma, forms.front());
        for (const auto& form : forms) {
            Image got = ring;
            detail::gaussian_blur_as(got, sigma, form);
            ASSERT_TRUE(got == want) << form.name << " sigma " << sigma;
        }
        const Diff d = compare(want, reference_blur(ring, sigma));
        EXPECT_LE(d.max, 6) << sigma;
        EXPECT_LT(d.mean, 1.0) << sigma;
        // Three box passes reach about 3 sigma + 4 along each axis, so a
        // square of that half-side; its corners are farther by √2.
        const double clear = std::sqrt(2.0) * (3 * sigma + 4);
        int checked = 0;
        for (int y = 0; y < ring.height(); y += 3)
            for (int x = 0; x < ring.width(); x += 3) {
                const double from_centre = std::hypot(x - 130, y - 120);
                if (from_centre > 100 - 4 - clear && from_centre < 108 + 2 + clear) continue;
                ++checked;
                ASSERT_EQ(want.pixel(x, y), Rgba{}) << "sigma " << sigma << " at " << x << "," << y;
            }
        if (sigma < 10) {
            EXPECT_GT(checked, 500) << sigma;
        }
    }
}

TEST(Blur, EachChannelOnItsOwnStraightValues) {
    // A single opaque white pixel spreads into grey: transparent neighbours are
    // black, so colour fades together with alpha.
    Image img(41, 41);
    img.set_pixel(20, 20, {255, 255, 255, 255});
    gaussian_blur(img, 2.0);
    const Rgba c = img.pixel(20, 20), e = img.pixel(23, 20);
    EXPECT_EQ(c.r, c.a);
    EXPECT_EQ(e.r, e.a);
    EXPECT_GT(c.a, e.a);
    EXPECT_GT(e.a, 0);
    // Symmetric about the pixel.
    EXPECT_EQ(img.pixel(17, 20), e);
    EXPECT_EQ(img.pixel(20, 23), e);
    EXPECT_EQ(img.pixel(20, 17), e);
}

TEST(Blur, CornerCasesLeaveImagesAlone) {
    const Image src = random_shapes(30, 30, 5);
    Image zero = src, neg = src, nan = src;
    gaussian_blur(zero, 0);
    gaussian_blur(neg, -3);
    gaussian_blur(nan, std::nan(""));
    EXPECT_EQ(zero, src);
    EXPECT_EQ(neg, src);
    EXPECT_EQ(nan, src);

    Image empty(50, 50);
    gaussian_blur(empty, 10);
    EXPECT_EQ(empty, Image(50, 50));

    // A uniform picture stays uniform up to its borders.
    Image flat(33, 17, {40, 80, 120, 200});
    gaussian_blur(flat, 6);
    EXPECT_EQ(flat, Image(33, 17, {40, 80, 120, 200}));

    Image tiny(1, 1, {1, 2, 3, 4});
    gaussian_blur(tiny, 50);
    EXPECT_EQ(tiny.pixel(0, 0), (Rgba{1, 2, 3, 4}));
}

TEST(Blur, ColourWithoutAlphaIsBlurredToo) {
    Image img(21, 21);
    img.set_pixel(10, 10, {255, 0, 0, 0});
    gaussian_blur(img, 1.5);
    EXPECT_GT(img.pixel(11, 10).r, 0);
    EXPECT_EQ(img.pixel(11, 10).a, 0);
}

}  // namespace
}  // namespace elvarin
