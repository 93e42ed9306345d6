/*
 * Checks how a picture file becomes an icon source: loading and reduction, clearing of near-white
 * pixels, the console line that reports it, colour parsing, tinting and rotation. Loading tests
 * write a file into a temporary folder and read it back through load_source_image, so decoding,
 * scaling and white cleaning run together. The clean_white_detail, colour, tint and rotation tests
 * call their functions directly on images in memory. Console output is compared byte for byte, so
 * the capture has to surround the load itself.
 */
#include "imaging/colour_text.h"
#include "imaging/icon_rotation.h"
#include "imaging/picture_intake.h"
#include "imaging/tint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "imaging/codec.h"
#include "imaging/composite.h"
#include "imaging/rotate.h"
#include "imaging/imaging_fixtures.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

// Ends just before the percentage; tests append the number and the rest of the sentence. The text
// must match the program's output exactly, accents included.
const std::string LINE_START = "[Elvarin] Détail intérieur blanc détecté et détouré automatiquement (";

// Reusing a name in the same folder replaces the earlier file, which the size test relies on in
// its loop.
std::filesystem::path save(const testing::TempDir& dir, const std::string& name, const Image& img) {
    write_png_file(img, dir / name);
    return dir / name;
}

// n opaque pixels in one row, the first `white` of them near-white.
Image opaque_row(int n, int white) {
    // The white pixels sit just inside the limits: blue 181 is near-white where 179 is not, and
    // alpha 230 counts as opaque where 199 does not.
    Image img(n, 1, {20, 60, 90, 255});
    for (int x = 0; x < white; ++x) img.set_pixel(x, 0, {255, 250, 181, 230});
    return img;
}

TEST(SourceImage, ReducesToFitKeepingProportions) {
    testing::TempDir dir;
    // Each case is source width and height, then expected width and height. The longer side is
    // brought down to 256 and smaller pictures are not enlarged. 3000 × 2000 gives 170.67, rounded
    // to 171; 1000 × 3 gives 0.77, which must still leave one row.
    const int cases[][4] = {{512, 256, 256, 128}, {100, 60, 100, 60}, {1000, 3, 256, 1}, {3, 1000, 1, 256},
                            {256, 256, 256, 256}, {257, 100, 256, 100}, {3000, 2000, 256, 171}};
    for (const auto& c : cases) {
        const auto path = save(dir, "p.png", Image(c[0], c[1], {30, 90, 160, 255}));
        const Image img = load_source_image(path);
        EXPECT_EQ(img.width(), c[2]) << c[0] << "x" << c[1];
        EXPECT_EQ(img.height(), c[3]) << c[0] << "x" << c[1];
        // A uniform picture must come out of the reduction with its exact colour, so a resampling
        // error of a single level fails here.
        EXPECT_EQ(img.pixel(img.width() / 2, img.height() / 2), (Rgba{30, 90, 160, 255})) << c[0] << "x" << c[1];
    }
}

TEST(SourceImage, ExtensionChoosesTheSvgRouteOthersGoByContent) {
    testing::TempDir dir;
    // The upper-case extension must select the SVG route too. The 30 × 10 drawing comes back as a
    // 256 × 256 image.
    testing::write_file(dir / "Logo.SVG",
                        "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='10'>"
                        "<rect width='30' height='10' fill='#2ab8c8'/></svg>");
    const Image svg = load_source_image(dir / "Logo.SVG");
    EXPECT_EQ(svg.width(), 256);
    EXPECT_EQ(svg.height(), 256);
    EXPECT_EQ(svg.pixel(128, 128), (Rgba{42, 184, 200, 255}));

    // PNG bytes under a .jpg name: the content decides, so this loads as a 5 × 4 picture.
    testing::write_bytes(dir / "photo.jpg", encode_png(Image(5, 4, {1, 2, 3, 255})));
    EXPECT_EQ(load_source_image(dir / "photo.jpg").width(), 5);

    // A PNG named .svg goes to the SVG rasteriser, which refuses it.
    testing::write_bytes(dir / "fake.svg", encode_png(Image(5, 4, {1, 2, 3, 255})));
    EXPECT_THROW(load_source_image(dir / "fake.svg"), ImageError);
    EXPECT_THROW(load_source_image(dir / "missing.png"), ImageError);
}

TEST(SourceImage, WhiteLogoIsClearedEntirelyWithTheConsoleLine) {
    testing::TempDir dir;
    Image logo(20, 10);
    for (int x = 2; x < 18; ++x) logo.set_pixel(x, 5, {250, 250, 250, 255});
    // Alpha 90 is too faint to count as opaque, yet the pixel must be cleared as well, or
    // visible_bbox would still find it.
    logo.set_pixel(1, 5, {240, 240, 240, 90});  // anti-aliased end
    const auto path = save(dir, "logo.png", logo);
    ::testing::internal::CaptureStdout();
    const Image img = load_source_image(path);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, LINE_START + "100% des pixels opaques) : logo.png\n");
    EXPECT_FALSE(visible_bbox(img));
    EXPECT_EQ(img.pixel(5, 5), (Rgba{250, 250, 250, 0}));  // colour kept, alpha cleared
}

TEST(SourceImage, KeepWhiteLeavesThePictureAndSaysSo) {
    testing::TempDir dir;
    Image logo(20, 10);
    for (int x = 2; x < 18; ++x) logo.set_pixel(x, 5, {250, 250, 250, 255});
    const auto path = save(dir, "logo.png", logo);
    ::testing::internal::CaptureStdout();
    // Keeping the white still runs the detection: the line reports the share found, but the pixels
    // come back unchanged.
    const Image img = load_source_image(path, SVG_RENDER_SIZE, WhiteDetail::keep);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[Elvarin] Détail intérieur blanc détecté (100% des pixels opaques), gardé (détourage désactivé) : logo.png\n");
    EXPECT_EQ(img, logo);

    // Below the threshold nothing would have been cleaned, so there is nothing to say.
    const auto quiet = save(dir, "three.png", opaque_row(100, 3));
    ::testing::internal::CaptureStdout();
    const PreparedImage p = prepare_source_image(quiet, SVG_RENDER_SIZE, stdout, WhiteDetail::keep);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(p.cleaned);
}

TEST(SourceImage, NoConsoleLineWhenNothingIsCleaned) {
    testing::TempDir dir;
    // The limit is strict: cleaning starts above 3 %, not at it.
    const auto path = save(dir, "three.png", opaque_row(100, 3));  // exactly 3 %: left alone
    ::testing::internal::CaptureStdout();
    const Image img = load_source_image(path);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(img, opaque_row(100, 3));
}

TEST(SourceImage, CleaningThreshold) {
    const auto at_three = clean_white_detail(opaque_row(100, 3));
    EXPECT_DOUBLE_EQ(at_three.ratio, 0.03);
    EXPECT_FALSE(at_three.fixed);
    EXPECT_EQ(at_three.image, opaque_row(100, 3));

    // 31 white pixels in 1000. The last pixel is then made translucent, leaving 999 opaque ones,
    // so the ratio is 31 / 999, about 3.1 %, and cleaning starts.
    Image above = opaque_row(1000, 31);
    above.set_pixel(999, 0, {230, 230, 230, 100});  // half-transparent edge: not counted, but cleared
    const auto res = clean_white_detail(above);
    EXPECT_NEAR(res.ratio, 31.0 / 999.0, 1e-12);
    EXPECT_TRUE(res.fixed);
    EXPECT_EQ(res.image.pixel(0, 0).a, 0);
    EXPECT_EQ(res.image.pixel(999, 0), (Rgba{230, 230, 230, 0}));
    EXPECT_EQ(res.image.pixel(500, 0), (Rgba{20, 60, 90, 255}));

    // With false as second argument the picture is left alone even above the threshold.
    const auto no_fix = clean_white_detail(above, false);
    EXPECT_FALSE(no_fix.fixed);
    EXPECT_EQ(no_fix.image, above);

    // Faint near-white pixels do not count as opaque ones.
    Image faint = opaque_row(101, 3);
    // Pixel 100 turns white at alpha 199. Counted, it would give 4 / 101, about 4 %, and trigger
    // cleaning; ignored, the ratio stays at 3 / 100.
    faint.set_pixel(100, 0, {255, 255, 255, 199});
    EXPECT_FALSE(clean_white_detail(faint).fixed);
    // A channel under 180 is not near-white.
    Image cream(10, 1, {255, 255, 179, 255});
    EXPECT_EQ(clean_white_detail(cream).ratio, 0.0);

    // A fully transparent picture has no opaque pixels to divide by; the ratio must be 0, not NaN.
    const auto clear = clean_white_detail(Image(9, 9));
    EXPECT_EQ(clear.ratio, 0.0);
    EXPECT_FALSE(clear.fixed);
}

TEST(SourceImage, ConsoleLineRoundsHalfToEven) {
    // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true ties and go to the even
    // neighbours 12 and 38. Only the file name of the path is printed.
    const std::pair<double, const char*> cases[] = {{0.125, "12"}, {0.375, "38"}, {0.031, "3"}, {1.0, "100"}, {0.0625, "6"}};
    for (const auto& [ratio, pct] : cases)
        EXPECT_EQ(white_detail_line(ratio, "/some/dir/a b.png"), LINE_START + pct + "% des pixels opaques) : a b.png");
}

TEST(SourceImage, ColourTexts) {
    // Leading # signs are optional and may repeat, case is ignored and digits after the sixth are
    // dropped. Five digits pass because the last pair may be a single digit: 2a, b8, c gives 42,
    // 184, 12.
    const std::pair<const char*, std::array<int, 3>> good[] = {
        {"#2ab8c8", {42, 184, 200}}, {"2ab8c8", {42, 184, 200}}, {"##2AB8C8", {42, 184, 200}},
        {"#000000", {0, 0, 0}},      {"#FFFFFF", {255, 255, 255}}, {"#2ab8c8ff", {42, 184, 200}},
        {"#2ab8c", {42, 184, 12}},
    };
    for (const auto& [text, rgb] : good) EXPECT_EQ(hex_to_rgb_int(text), rgb) << text;
    // Four digits or fewer leave no blue part. Spaces, signs and an 0x prefix must be refused as
    // well, though common number parsers accept them.
    for (const char* bad : {"", "#", "###", "#2ab8", "#zz0000", "#2ab8g8", "#12 456", "#-12345", "#fff", "0x1234"}) {
        try {
            hex_to_rgb_int(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const std::invalid_argument& e) {
            // The message must quote the text as given, # signs included.
            EXPECT_NE(std::string(e.what()).find(std::string("« ") + bad + " »"), std::string::npos) << e.what();
        }
    }
    const auto f = hex_to_rgb("#2ab8c8");
    EXPECT_DOUBLE_EQ(f[0], 42 / 255.0);
    EXPECT_DOUBLE_EQ(f[2], 200 / 255.0);
    EXPECT_THROW(hex_to_rgb("#12"), std::invalid_argument);
}

TEST(SourceImage, DrawingColour) {
    const auto c = hex_to_rgb("#2ab8c8");
    // Alpha is clamped to 0–255 and truncated, not rounded: 127.9 gives 127. NaN becomes 0.
    const std::pair<double, int> alphas[] = {{-5, 0}, {300, 255}, {127.9, 127}, {0, 0}, {255, 255}, {std::nan(""), 0}};
    for (const auto& [a, want] : alphas) EXPECT_EQ(rgba_from_colour(c, a), (Rgba{42, 184, 200, static_cast<std::uint8_t>(want)})) << a;
    // Every 8-bit level must survive the trip through a fraction of 255; a product landing just
    // below v and then truncated would lose one level.
    for (int v = 0; v < 256; ++v) ASSERT_EQ(rgba_from_colour({v / 255.0, 0, 1}, 10).r, v);
}

TEST(SourceImage, TintKeepsAlphaOnly) {
    const Image img = testing::random_image(16, 16, 8);
    const Image red = tint_picture(img, true, "#ff0000");
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(red.pixel(x, y), (Rgba{255, 0, 0, img.pixel(x, y).a}));
    EXPECT_EQ(tint_picture(img, false, "#ff0000"), img);
    // With tinting off the colour text is not checked, so an invalid one does no harm; with it on,
    // the same kind of text throws.
    EXPECT_EQ(tint_picture(img, false, "not a colour"), img);
    EXPECT_THROW(tint_picture(img, true, "#12"), std::invalid_argument);
}

TEST(SourceImage, RotateIcon) {
    const Image img = testing::random_image(10, 10, 4, false);
    EXPECT_EQ(rotate_icon(img, 0), img);
    const Image q = rotate_icon(img, 90);
    // The top left pixel lands at the top right, so positive angles turn clockwise.
    EXPECT_EQ(q.pixel(9, 0), img.pixel(0, 0));
    EXPECT_EQ(rotate_icon(img, 45).pixel(0, 0), Rgba{});
}

// Only pixel bytes enter the digest, not the dimensions. Changing a constant here invalidates the
// value stored in the test below.
std::uint64_t fnv1a(const Image& img) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < img.byte_size(); ++i) h = (h ^ img.data()[i]) * 1099511628211ull;
    return h;
}

TEST(SourceImage, SquarePicturesTurnOnTheirOwnCanvas) {
    const Image img = testing::random_image(64, 64, 11);
    for (double angle : {45.0, 90.0, 135.0, 180.0, 225.0, 270.0, 315.0}) {
        const Image turned = rotate_icon(img, angle);
        EXPECT_EQ(turned.width(), 64);
        // A square picture needs no padding, so the result must equal a direct rotate_bicubic
        // call.
        EXPECT_EQ(turned, rotate_bicubic(img, angle)) << angle;
    }
    const Image cut = rotate_icon(img, 45);
    EXPECT_EQ(cut.pixel(0, 0), Rgba{});
    EXPECT_EQ(cut.pixel(63, 63), Rgba{});
    // The bytes of the 45° turn, as every export of a square picture has written them.
    EXPECT_EQ(fnv1a(cut), 0xd1b4481a1d470149ull);
}

// A wide or tall picture is centred on a square of its longer side first, so a
// quarter turn moves every one of its pixels and drops none.
TEST(SourceImage, NonSquarePicturesLoseNoPixelOnQuarterTurns) {
    for (const auto& [w, h] : {std::pair{256, 100}, std::pair{100, 256}, std::pair{7, 4}}) {
        const Image img = testing::random_image(w, h, 21, false);
        // Integer division puts the odd pixel of margin after the picture: 7 × 4 has side 7 and
        // top 1, leaving one empty row above and two below.
        const int side = std::max(w, h), left = (side - w) / 2, top = (side - h) / 2;
        for (int angle : {90, 180, 270}) {
            const Image turned = rotate_icon(img, angle);
            ASSERT_EQ(turned.width(), side);
            ASSERT_EQ(turned.height(), side);
            std::size_t visible = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) visible += turned.pixel(x, y).a > 0;
            // This count works only because the source has no pixel with alpha 0.
            EXPECT_EQ(visible, static_cast<std::size_t>(w) * h) << w << "x" << h << " at " << angle;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int sx = left + x, sy = top + y;
                    // Maps a position on the padded square to its place after the turn. For 7 × 4,
                    // pixel (0, 0) sits at (0, 1) and goes to (5, 0) at 90°, (6, 5) at 180° and
                    // (1, 6) at 270°.
                    const int tx = angle == 90 ? side - 1 - sy : angle == 180 ? side - 1 - sx : sy;
                    const int ty = angle == 90 ? sx : angle == 180 ? side - 1 - sy : side - 1 - sx;
                    ASSERT_EQ(turned.pixel(tx, ty), img.pixel(x, y)) << w << "x" << h << " at " << angle;
                }
        }
        // At angle 0 the picture keeps its own size, without the square padding.
        EXPECT_EQ(rotate_icon(img, 0), img);
    }
    // At 45° the whole of a 256 × 100 picture still fits its 256 px square.
    const Image wide(256, 100, {200, 40, 40, 255});
    // The slanted picture spans (256 + 100) / √2, about 251.7 px, both ways. That leaves some 2 px
    // on each side, so the outermost rows and columns must be fully transparent.
    const Image slanted = rotate_icon(wide, 45);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(slanted.pixel(i, 0).a, 0);
        ASSERT_EQ(slanted.pixel(0, i).a, 0);
        ASSERT_EQ(slanted.pixel(i, 255).a, 0);
        ASSERT_EQ(slanted.pixel(255, i).a, 0);
    }
}

}  // namespace
}  // namespace elvarin
