/*
 * Checks resizing and rotation against slow double-precision versions that follow the formulas
 * directly, allowing a difference of 1 in alpha and 2 in colour. reference_resize takes its
 * weights from axis_weights and lanczos3, reference_rotate from keys_cubic. Both sum colour
 * multiplied by alpha and divide by the summed alpha at the end, so clear pixels add no colour.
 * Other tests need no reference and demand exact results: output sizes, flat colours, quarter
 * turns, and equal bytes from every form of the resampler.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "imaging/composite.h"
#include "imaging/draw.h"
#include "imaging/imaging_fixtures.h"
#include "imaging/resize.h"
#include "imaging/resize_p.h"
#include "imaging/rotate.h"

namespace elvarin {
namespace {

// sinc(x) · sinc(x / 3), multiplied out into a single fraction. x = 0 has to be handled first,
// because the fraction would be 0 / 0 there. From 3 outwards the weight is zero.
double lanczos3(double x) {
    if (x == 0) return 1;
    if (std::abs(x) >= 3) return 0;
    const double px = std::numbers::pi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// Weights of one axis: every source pixel, kernel stretched when shrinking, normalised.
std::vector<std::vector<double>> axis_weights(int in, int out) {
    // fs widens the kernel when shrinking so that no source pixel is skipped, and stays 1 when
    // enlarging. For 40 → 17, scale is about 2.35 and the kernel reaches about 7 source pixels to
    // each side.
    const double scale = static_cast<double>(in) / out, fs = std::max(1.0, scale);
    std::vector<std::vector<double>> w(out, std::vector<double>(in));
    for (int o = 0; o < out; ++o) {
        // Centre of the output pixel in source coordinates. For 4 → 2, output 0 lands on 1.0,
        // midway between the centres of source pixels 0 and 1.
        const double c = (o + 0.5) * scale;
        double sum = 0;
        for (int i = 0; i < in; ++i) sum += w[o][i] = lanczos3((i + 0.5 - c) / fs);
        // Near a border part of the kernel falls outside the picture. Dividing by the sum brings
        // the weights back to a total of 1, so a flat area keeps its value.
        for (auto& v : w[o]) v /= sum;
    }
    return w;
}

// The kernel is separable: a source pixel's weight is its column weight times its row weight, so
// two one-axis tables are enough.
Image reference_resize(const Image& src, int W, int H) {
    const auto wx = axis_weights(src.width(), W), wy = axis_weights(src.height(), H);
    Image out(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double acc[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < src.height(); ++sy) {
                if (wy[y][sy] == 0) continue;
                for (int sx = 0; sx < src.width(); ++sx) {
                    const double k = wx[x][sx] * wy[y][sy];
                    if (k == 0) continue;
                    const Rgba p = src.pixel(sx, sy);
                    acc[0] += k * p.r * p.a / 255.0;
                    acc[1] += k * p.g * p.a / 255.0;
                    acc[2] += k * p.b * p.a / 255.0;
                    acc[3] += k * p.a;
                }
            }
            const double a = std::clamp(acc[3], 0.0, 255.0);
            const long ai = std::lround(a);
            // Leaves the pixel as the new image has it, clear, and keeps the division in ch away
            // from an alpha near zero.
            if (ai == 0) continue;
            // Colour is divided by the alpha before it is capped (they overshoot together).
            auto ch = [&](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0 / acc[3]), 0L, 255L)); };
            out.set_pixel(x, y, {ch(acc[0]), ch(acc[1]), ch(acc[2]), static_cast<std::uint8_t>(ai)});
        }
    return out;
}

TEST(Resize, ProducesExactlyTheSizeAsked) {
    // Source width and height, then the size asked. The list has extreme strips, a single pixel
    // enlarged, and both axes changing by different factors.
    const int sizes[][4] = {{256, 256, 238, 238}, {512, 512, 220, 220}, {512, 256, 66, 66}, {1, 1, 5, 3},
                            {1000, 3, 256, 1},    {3, 1000, 1, 256},    {7, 9, 128, 128}};
    for (const auto& s : sizes) {
        const Image out = resize_lanczos(Image(s[0], s[1], {1, 2, 3, 4}), s[2], s[3]);
        EXPECT_EQ(out.width(), s[2]);
        EXPECT_EQ(out.height(), s[3]);
    }
    // A side of zero is refused with an exception rather than giving an empty picture.
    EXPECT_THROW(resize_lanczos(Image(4, 4), 0, 3), std::invalid_argument);
}

TEST(Resize, MatchesAPlainLanczosOnRandomPictures) {
    // Shrinking, enlarging, and one axis left alone while the other changes (64 → 64, 9 → 9).
    const int cases[][4] = {{40, 30, 17, 23}, {20, 20, 37, 29}, {64, 64, 64, 9}, {9, 5, 9, 14}};
    std::uint32_t seed = 11;
    for (const auto& c : cases) {
        // Every case gets its own seed, so a failure can be repeated from its position in the
        // list.
        const Image src = testing::random_image(c[0], c[1], seed++);
        const Image fast = resize_lanczos(src, c[2], c[3]), ref = reference_resize(src, c[2], c[3]);
        for (std::size_t i = 0; i < fast.byte_size(); i += 4) {
            ASSERT_NEAR(fast.data()[i + 3], ref.data()[i + 3], 1) << c[0] << "x" << c[1] << "→" << c[2] << "x" << c[3];
            // Colour of a nearly transparent pixel is ill-conditioned; compare where it carries weight.
            if (ref.data()[i + 3] < 16) continue;
            for (int k = 0; k < 3; ++k) ASSERT_NEAR(fast.data()[i + k], ref.data()[i + k], 2);
        }
    }
}

// Every form of the resampling this processor can run gives the plain form's
// bytes: frames must not change with the processor. Shrinking and enlarging,
// squares (one tap table for both axes) and not, widths around the vector
// groups, transparent areas (a zero alpha, an alpha that rounds to zero) and
// opaque overshooting edges.
TEST(Resize, EveryFormGivesThePlainFormsBytes) {
    // The list depends on the processor. The first entry is the yardstick for the others, so its
    // name is checked before it is used.
    const auto forms = detail::resize_forms();
    ASSERT_EQ(forms.front().name, "plain");
    const int cases[][4] = {{256, 256, 238, 238}, {256, 256, 255, 255}, {64, 48, 17, 23}, {20, 20, 37, 29},
                            {33, 7, 9, 30},       {9, 9, 1, 1},         {1, 40, 3, 16},   {300, 2, 129, 1},
                            {7, 5, 128, 61},      {256, 256, 66, 66},   {24, 24, 25, 25}};
    std::uint32_t seed = 40;
    for (const auto& c : cases) {
        // Elements of a braced list are evaluated left to right, so the two seed++ give the same
        // pictures with every compiler.
        std::vector<Image> pictures{testing::random_image(c[0], c[1], seed++),
                                    testing::random_image(c[0], c[1], seed++, false)};
        Image shapes(c[0], c[1]);
        fill_ellipse(shapes, circle_box(c[0] / 2.0, c[1] / 2.0, c[0] / 3.0), {250, 10, 200, 255});
        // With alpha 1 the outline drops below one half wherever it is averaged with clear pixels,
        // which gives the alphas that round to zero.
        draw_ellipse(shapes, circle_box(c[0] / 3.0, c[1] / 3.0, c[1] / 2.0), {5, 255, 9, 1}, 2);
        pictures.push_back(shapes);
        for (const Image& src : pictures) {
            const Image want = detail::resize_lanczos_as(src, c[2], c[3], forms.front());
            for (const auto& form : forms)
                ASSERT_TRUE(detail::resize_lanczos_as(src, c[2], c[3], form) == want)
                    << form.name << " " << c[0] << "x" << c[1] << "→" << c[2] << "x" << c[3];
        }
    }
}

TEST(Resize, TransparentColourNeverBleeds) {
    Image img(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) img.set_pixel(x, y, x < 8 ? Rgba{255, 0, 0, 0} : Rgba{0, 0, 255, 255});
    // The left half is red with alpha 0, the right half opaque blue. Averaging colour without its
    // alpha would put red into the blue edge.
    const Image out = resize_lanczos(img, 7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const Rgba p = out.pixel(x, y);
            if (p.a) {
                EXPECT_EQ(p.r, 0) << x << "," << y;
            }
        }
    // One axis shrinks and the other grows. A uniform half-transparent colour must survive
    // exactly, which fails if the weights do not sum to 1 or the division by alpha drifts.
    const Image flat = resize_lanczos(Image(33, 21, {12, 200, 99, 180}), 10, 40);
    EXPECT_EQ(flat, Image(10, 40, {12, 200, 99, 180}));
}

// Keys' cubic (a = −0.5) over premultiplied colour, the inverse turn of every
// output centre, edge pixels repeated, samples outside the canvas left
// transparent: the rotation's rules written plainly, in doubles.
double keys_cubic(double x) {
    // The value is 1 at 0 and 0 at 1 and 2, so a sample on a pixel centre returns that pixel.
    // Halfway between pixels the four weights are −0.0625, 0.5625, 0.5625 and −0.0625. They sum to
    // 1, so no normalising is needed, but the negative ones let results overshoot.
    constexpr double a = -0.5;
    x = std::abs(x);
    if (x < 1) return ((a + 2) * x - (a + 3)) * x * x + 1;
    if (x < 2) return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
    return 0;
}

Image reference_rotate(const Image& src, double degrees) {
    const int w = src.width(), h = src.height();
    const double rad = degrees * std::numbers::pi / 180.0, c = std::cos(rad), s = std::sin(rad);
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
            // Goes from output back to source, so every output pixel gets exactly one value. On a
            // 21 × 21 picture at 90°, output (10, 17) has dx = 0, dy = 7 and gives ux = 17.5, uy =
            // 10.5: source pixel (17, 10), a clockwise turn.
            const double ux = dx * c + dy * s + w / 2.0, uy = -dx * s + dy * c + h / 2.0;
            if (!(ux >= 0 && ux < w && uy >= 0 && uy < h)) continue;
            // Moves from positions, where centres lie at .5, to pixel indices: 17.5 becomes 17, so
            // that pixel alone gets the full weight.
            const double fx = ux - 0.5, fy = uy - 0.5;
            const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
            double acc[4] = {0, 0, 0, 0};
            for (int j = -1; j <= 2; ++j)
                for (int i = -1; i <= 2; ++i) {
                    const double k = keys_cubic(fx - (ix + i)) * keys_cubic(fy - (iy + j));
                    const Rgba p = src.pixel(std::clamp(ix + i, 0, w - 1), std::clamp(iy + j, 0, h - 1));
                    acc[0] += k * p.r * p.a / 255.0;
                    acc[1] += k * p.g * p.a / 255.0;
                    acc[2] += k * p.b * p.a / 255.0;
                    acc[3] += k * p.a;
                }
            // Such an alpha would round to 0 anyway. The negative weights can also push the sum to
            // zero or below, which must not reach the division in ch.
            if (acc[3] < 0.5) continue;
            auto ch = [&](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0 / acc[3]), 0L, 255L)); };
            out.set_pixel(x, y, {ch(acc[0]), ch(acc[1]), ch(acc[2]),
                                 static_cast<std::uint8_t>(std::clamp(std::lround(acc[3]), 0L, 255L))});
        }
    return out;
}

TEST(Rotate, MatchesAPlainBicubicOnRandomPictures) {
    // Odd multiples of 45°, one arbitrary angle and a negative one, on odd, even and unequal
    // sides, since the centre falls on a pixel or between pixels depending on the side.
    const double angles[] = {45, 135, 225, 315, 17.5, -30};
    const int sizes[][2] = {{31, 31}, {40, 24}, {9, 13}};
    std::uint32_t seed = 29;
    for (const auto& size : sizes)
        for (double angle : angles) {
            const Image src = testing::random_image(size[0], size[1], seed++);
            const Image fast = rotate_bicubic(src, angle), ref = reference_rotate(src, angle);
            for (std::size_t i = 0; i < fast.byte_size(); i += 4) {
                ASSERT_NEAR(fast.data()[i + 3], ref.data()[i + 3], 1) << size[0] << "x" << size[1] << " at " << angle;
                // Colour of a nearly transparent pixel is ill-conditioned; compare where it carries weight.
                if (ref.data()[i + 3] < 16) continue;
                for (int k = 0; k < 3; ++k) ASSERT_NEAR(fast.data()[i + k], ref.data()[i + k], 2) << angle;
            }
        }
}

// Pixel (x, y) of an n × n picture turned a quarter clockwise lands at (n − 1 − y, x).
TEST(Rotate, QuarterTurnIsExact) {
    const Image src = testing::random_image(37, 37, 3, false);
    const Image q = rotate_bicubic(src, 90);
    // 36 is n − 1 for n = 37. The comparison is exact, with no tolerance: at a quarter turn every
    // sample falls on a pixel centre.
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 37; ++x) ASSERT_EQ(q.pixel(36 - y, x), src.pixel(x, y)) << x << "," << y;
    const Image h = rotate_bicubic(src, 180);
    const Image t = rotate_bicubic(src, 270);
    const Image back = rotate_bicubic(src, -90);
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 37; ++x) {
            ASSERT_EQ(h.pixel(36 - x, 36 - y), src.pixel(x, y));
            ASSERT_EQ(t.pixel(y, 36 - x), src.pixel(x, y));
        }
    // −90° and 270° are the same turn and must give the same bytes.
    EXPECT_EQ(back, t);
    EXPECT_EQ(rotate_bicubic(src, 360), src);
    EXPECT_EQ(rotate_bicubic(src, 0), src);
}

TEST(Rotate, TurnsClockwiseAndCutsCorners) {
    // A mark right of centre ends up below it after a quarter turn clockwise.
    Image img(21, 21);
    fill_ellipse(img, circle_box(17, 10, 2), {255, 255, 255, 255});
    const auto bb = visible_bbox(rotate_bicubic(img, 90));
    ASSERT_TRUE(bb);
    // The mark fills columns 15–19 and rows 8–12. (x, y) goes to (20 − y, x), hence columns 8–12
    // and rows 15–19; right and bottom are one past the last pixel.
    EXPECT_EQ(*bb, (Rect{8, 15, 13, 20}));

    const Image square(64, 64, {200, 30, 30, 255});
    const Image turned = rotate_bicubic(square, 45);
    EXPECT_EQ(turned.width(), 64);
    EXPECT_EQ(turned.height(), 64);
    // Corner (0, 0) is −31.5 from the centre on both axes. Turned back by 45° that is ux ≈ −12.5,
    // outside the source, so the pixel stays clear.
    for (Point p : {Point{0, 0}, Point{63, 0}, Point{0, 63}, Point{63, 63}}) EXPECT_EQ(turned.pixel(p.x, p.y), Rgba{}) << p.x << "," << p.y;
    // The centre and the middle of each edge are still covered, in the original colour.
    for (Point p : {Point{32, 32}, Point{32, 1}, Point{1, 32}, Point{62, 32}}) EXPECT_EQ(turned.pixel(p.x, p.y), (Rgba{200, 30, 30, 255}));
}

TEST(Rotate, NonSquareCanvasKeepsItsSize) {
    const Image src = testing::random_image(40, 10, 4);
    const Image out = rotate_bicubic(src, 90);
    // The canvas does not become 10 × 40, so the ends of the turned strip are cut off.
    EXPECT_EQ(out.width(), 40);
    EXPECT_EQ(out.height(), 10);
    // Only a 10 px wide band in the middle is covered.
    const auto bb = visible_bbox(out);
    // The box is optional, so the test has to stop here before reading through an empty one.
    ASSERT_TRUE(bb);
    EXPECT_GE(bb->left, 15);
    EXPECT_LE(bb->right, 25);
}

}  // namespace
}  // namespace elvarin
