/*
 * Checks shape drawing pixel by pixel, with no tolerance. Small shapes are drawn into a fresh
 * image and compared with ASCII masks. Larger or random ones are compared with a second route to
 * the same picture: an integer pixel rule, the filled shape, or a separate layer that is
 * composited. The expectations fix two conventions: box corners and polygon vertices name pixels
 * that belong to the shape, and outlines grow inwards from the edge. Each test builds its own
 * images and seeds its own random numbers, so the tests share no changing state and can run in any
 * order.
 */
#include "imaging/draw.h"

#include <gtest/gtest.h>

#include <random>

#include "imaging/composite.h"
#include "imaging/imaging_fixtures.h"

namespace elvarin {
namespace {

using testing::mask_of;
using testing::rows;

// The masks show '#' only for exact equality with this colour, so an antialiased or blended edge
// pixel would appear as '?' and fail the comparison.
constexpr Rgba INK{255, 0, 0, 255};

TEST(Draw, FilledCircleFillsItsBoxExactly) {
    Image img(7, 7);
    fill_ellipse(img, circle_box(3, 3, 2), INK);
    EXPECT_EQ(mask_of(img, INK), rows({
                                     ".......",
                                     "..###..",
                                     ".#####.",
                                     ".#####.",
                                     ".#####.",
                                     "..###..",
                                     ".......",
                                 }));
    // The right and bottom of a Rect are exclusive: ink in columns and rows 1 to 5 gives 6,
    // whereas the box passed to the drawing call ends at 5.
    EXPECT_EQ(visible_bbox(img), (Rect{1, 1, 6, 6}));
}

TEST(Draw, OutlineGrowsInwards) {
    Image one(7, 7), two(7, 7);
    draw_ellipse(one, circle_box(3, 3, 2), INK, 1);
    draw_ellipse(two, circle_box(3, 3, 2), INK, 2);
    EXPECT_EQ(mask_of(one, INK), rows({
                                     ".......",
                                     "..###..",
                                     ".#...#.",
                                     ".#...#.",
                                     ".#...#.",
                                     "..###..",
                                     ".......",
                                 }));
    // Width 2 shrinks the 5 × 5 box by two on each side, which leaves the single pixel (3, 3) as
    // the hole.
    EXPECT_EQ(mask_of(two, INK), rows({
                                     ".......",
                                     "..###..",
                                     ".#####.",
                                     ".##.##.",
                                     ".#####.",
                                     "..###..",
                                     ".......",
                                 }));
}

TEST(Draw, WideOutlineNeverLeavesTheFilledShape) {
    // The box is 58 × 36 pixels. The inner box is 36 − 2w high, so it still has two rows at w = 17
    // and is empty from w = 18 on. Width 40 therefore stands for the case where the outline fills
    // the shape.
    for (int w : {1, 3, 6, 40}) {
        Image outline(64, 48), filled(64, 48);
        draw_ellipse(outline, {3, 5, 60, 40}, INK, w);
        fill_ellipse(filled, {3, 5, 60, 40}, INK);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                if (outline.pixel(x, y) == INK) {
                ASSERT_EQ(filled.pixel(x, y), INK) << w << " at " << x << "," << y;
            }
        EXPECT_EQ(visible_bbox(outline), visible_bbox(filled)) << w;
        // Along the horizontal axis the ring is exactly w pixels thick; once
        // the shrunk box is empty the outline is the whole ellipse.
        int run = 0;
        // Row 22 is one of the two middle rows (the box centre is at y = 22.5), where the ellipse
        // reaches its leftmost column, 3. With nothing left inside, the run crosses all 58
        // columns.
        for (int x = 3; x < 64 && outline.pixel(x, 22) == INK; ++x) ++run;
        EXPECT_EQ(run, w <= 17 ? w : 58) << w;
    }
}

// The pixel rule written plainly: the centre of (x, y) lies in the ellipse
// touching the outer edges of the box's corner pixels (doubled coordinates,
// 128-bit products so that even the largest boxes are exact).
bool inside_ellipse(int x0, int y0, int x1, int y1, int x, int y) {
    // An inverted box must be refused here, because the test below squares W and H and so loses
    // their sign. The outline check relies on this when the width uses up the whole box.
    if (x1 < x0 || y1 < y0) return false;
    __extension__ typedef __int128 wide;
    // For the box −70000 to 70020, W is 140021 and W·W·H·H is about 3.8e20, more than 64 bits
    // hold. The operands are widened before the subtraction so that no step is done in int.
    const wide W = wide(x1) - x0 + 1, H = wide(y1) - y0 + 1;
    const wide X = 2 * wide(x) - x0 - x1, Y = 2 * wide(y) - y0 - y1;
    // This is (X/W)² + (Y/H)² <= 1 multiplied out, so there is no division or rounding. In the 5 ×
    // 5 box from 1 to 5, pixel (2, 1) has X = −2, Y = −4 and gives 100 + 400 = 500 <= 625, inside;
    // the corner (1, 1) gives 800, outside.
    return X * X * H * H + Y * Y * W * W <= W * W * H * H;
}

// Filled and outlined ellipses, circles and flat ones, odd and even sides, boxes
// reaching outside the image (the rows start part-way down) and boxes far
// larger than any frame, against the pixel rule.
TEST(Draw, EllipsesFollowThePixelRuleExactly) {
    struct Case {
        int x0, y0, x1, y1, width;
    };
    // Some cases have an empty inner ellipse: {5, 9, 58, 10} with width 2 shrinks to rows 11 to 8,
    // so its outline is the whole shape. At the other end, the box from −40000 to 40063 is centred
    // on (31.5, 31.5), so the image lies wholly within the inner ellipse: the fill covers every
    // pixel and the outline none.
    const Case cases[] = {{3, 5, 60, 40, 1},      {3, 5, 60, 40, 7},         {0, 0, 63, 47, 3},
                          {10, 2, 11, 45, 1},     {-30, -50, 40, 30, 4},     {20, 20, 20, 20, 1},
                          {5, 9, 58, 10, 2},      {-70000, -70000, 70020, 70030, 9},
                          {-5, 30, 200000, 31, 1}, {-16400, -16400, 16420, 16430, 5},
                          {10, 4, 50, 44, 3},     {-30, -30, 90, 90, 5},     {-40000, -40000, 40063, 40063, 7}};
    for (const Case& c : cases) {
        Image filled(64, 48), outline(64, 48);
        const BoxF box{double(c.x0), double(c.y0), double(c.x1), double(c.y1)};
        fill_ellipse(filled, box, INK);
        draw_ellipse(outline, box, INK, c.width);
        const int w = c.width;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool in = inside_ellipse(c.x0, c.y0, c.x1, c.y1, x, y);
                // The hole is itself an ellipse, that of the box moved in by w on each side, and
                // not the set of points at distance w from the edge. The two differ for boxes that
                // are not square.
                const bool in_inner = inside_ellipse(c.x0 + w, c.y0 + w, c.x1 - w, c.y1 - w, x, y);
                ASSERT_EQ(filled.pixel(x, y) == INK, in) << c.x0 << "," << c.y0 << " at " << x << "," << y;
                ASSERT_EQ(outline.pixel(x, y) == INK, in && !in_inner) << c.x0 << "," << c.y0 << " w " << w << " at " << x << "," << y;
            }
    }
}

TEST(Draw, FractionalBoxIsTruncatedTowardZero) {
    Image frac(7, 7), whole(7, 7);
    fill_ellipse(frac, {1.7, 1.2, 5.9, 5.99}, INK);
    fill_ellipse(whole, {1, 1, 5, 5}, INK);
    EXPECT_EQ(frac, whole);

    // −1.9 becomes −1 (toward zero), not −2: the box is the 3 × 3 one about the origin.
    Image neg(4, 4);
    // Rounding down would give the box −2 to 1, whose corner (1, 1) fails the pixel rule with 144
    // + 144 = 288 > 256. In the 3 × 3 box the corners pass with 36 + 36 = 72 <= 81, so all four
    // pixels that fall in the image are set.
    fill_ellipse(neg, {-1.9, -1.9, 1.9, 1.9}, INK);
    EXPECT_EQ(mask_of(neg, INK), rows({"##..", "##..", "....", "...."}));
}

TEST(Draw, DrawingReplacesInsteadOfBlending) {
    Image img(5, 5, {10, 20, 30, 200});
    const Rgba faint{0, 255, 0, 40};
    fill_ellipse(img, {0, 0, 4, 4}, faint);
    EXPECT_EQ(img.pixel(2, 2), faint);
    // A fully transparent colour is written like any other, so drawing with it erases.
    draw_line(img, {0, 2}, {4, 2}, Rgba{}, 1);
    EXPECT_EQ(img.pixel(2, 2), Rgba{});
    EXPECT_EQ(img.pixel(0, 0), (Rgba{10, 20, 30, 200}));  // outside the circle, untouched
}

// Laying an ellipse over a picture must give exactly what drawing it on a
// transparent layer and compositing that layer over the picture gives, for
// every kind of colour and over every kind of pixel beneath.
TEST(Draw, EllipseLaidOverEqualsItsLayerComposited) {
    Image below(61, 47);
    std::uint32_t seed = 12345;
    for (int y = 0; y < below.height(); ++y)
        for (int x = 0; x < below.width(); ++x) {
            // Unsigned arithmetic wraps modulo 2^32, so the picture is the same on each run.
            seed = seed * 1103515245u + 12345u;
            const std::uint8_t alpha_kinds[] = {0, 0, 1, 77, 254, 255};
            below.set_pixel(x, y, {std::uint8_t(seed >> 8), std::uint8_t(seed >> 16), std::uint8_t(seed >> 24),
                                   alpha_kinds[(seed >> 4) % 6]});
        }
    const Rgba colours[] = {{10, 200, 30, 0}, {10, 200, 30, 1}, {255, 128, 0, 100}, {0, 0, 255, 254}, {7, 8, 9, 255}};
    // In turn: a circle inside the image, a fractional box past the left and bottom edges, one
    // past the top right corner, and a single pixel.
    const BoxF boxes[] = {circle_box(30, 23, 20), {-9.5, 3.2, 40.9, 60.0}, {50, -5, 75, 20}, {3, 3, 3, 3}};
    for (const Rgba& c : colours)
        for (const BoxF& box : boxes)
            for (int width : {0, 1, 4, 40}) {
                // Drawing replaces, so the layer holds c itself under the shape and the
                // compositing applies its alpha once. The direct functions must likewise touch
                // each pixel once: a translucent colour laid twice on a pixel would show as a
                // difference.
                Image layer(below.width(), below.height());
                if (width) draw_ellipse(layer, box, c, width);
                else fill_ellipse(layer, box, c);
                Image composited = below;
                alpha_composite(composited, layer);
                Image laid = below;
                if (width) lay_ellipse_over(laid, box, c, width);
                else lay_filled_ellipse_over(laid, box, c);
                EXPECT_TRUE(laid == composited) << "alpha " << int(c.a) << ", box at " << box.x0 << ", width " << width;
            }
}

// Whether two outlines meet is what drawing them shows: a pixel both write.
// Random rings, concentric and not, thin and wide, some touching, some
// leaving the area (only pixels inside it count), and degenerate boxes.
TEST(Draw, OutlinesMeetExactlyWhereTheirPixelsDo) {
    std::mt19937 rng(11);
    const Rect area{0, 0, 60, 50};
    int met = 0, apart = 0;
    for (int k = 0; k < 3000; ++k) {
        auto box = [&] {
            // The cast comes before the subtraction because rng() is unsigned: 0 − 5 would
            // otherwise wrap to a huge number. Centres run from −5 to 64 and −5 to 54, so some lie
            // outside the area.
            const double cx = static_cast<int>(rng() % 70) - 5, cy = static_cast<int>(rng() % 60) - 5;
            const double rx = rng() % 30, ry = k % 2 ? rx : rng() % 30;
            return BoxF{cx - rx, cy - ry, cx + rx, cy + ry};
        };
        BoxF a = box(), b = box();
        // Here b encloses a with a gap of 3 to 8 pixels on each side. Widths of 1 to 5 growing
        // inwards from b sometimes bridge that gap and sometimes do not, though the boxes always
        // overlap.
        if (k % 3 == 0) b = {a.x0 - 3 - rng() % 6, a.y0 - 3 - rng() % 6, a.x1 + 3 + rng() % 6, a.y1 + 3 + rng() % 6};
        const int wa = 1 + static_cast<int>(rng() % 5), wb = 1 + static_cast<int>(rng() % 5);
        Image ia(area.width(), area.height()), ib(area.width(), area.height());
        draw_ellipse(ia, a, INK, wa);
        draw_ellipse(ib, b, INK, wb);
        bool common = false;
        for (int y = 0; y < area.height() && !common; ++y)
            for (int x = 0; x < area.width() && !common; ++x) common = ia.pixel(x, y).a && ib.pixel(x, y).a;
        // Asked both ways round, since the answer must not depend on which outline comes first.
        ASSERT_EQ(ellipse_outlines_meet(a, wa, b, wb, area), common) << "case " << k;
        ASSERT_EQ(ellipse_outlines_meet(b, wb, a, wa, area), common) << "case " << k;
        (common ? met : apart)++;
    }
    // Both outcomes have to occur often, or an answer that is nearly constant could pass the loop.
    EXPECT_GT(met, 300);
    EXPECT_GT(apart, 300);
    EXPECT_FALSE(ellipse_outlines_meet({5, 5, 4, 9}, 2, {0, 0, 20, 20}, 3, area));
}

TEST(Draw, ShapesAreClippedToTheImage) {
    Image img(4, 4);
    fill_ellipse(img, circle_box(0, 0, 5), INK);
    // The ring of this box lies far outside the image, so it adds no ink; the coordinates are also
    // beyond the range of a 32-bit int.
    draw_ellipse(img, {-1e12, -1e12, 1e12, 1e12}, INK, 3);
    draw_line(img, {-100, -100}, {100, 100}, INK, 5);
    fill_polygon(img, {{-50, -50}, {50, -50}, {0, 70}}, INK);
    fill_rounded_rect(img, {-10, -10, 20, 20}, 6, INK);
    draw_point(img, {9, 9}, INK);
    EXPECT_EQ(img.pixel(0, 0), INK);
    Image none(4, 4);
    fill_ellipse(none, {3, 3, 1, 1}, INK);  // right of left: nothing to draw
    draw_ellipse(none, {0, 0, 3, 3}, INK, 0);
    EXPECT_FALSE(visible_bbox(none));
}

struct LineCase {
    Point a, b;
    int width;
    std::string mask;
};

TEST(Draw, LinesCoverBothEndsAndTheirWidth) {
    // An even width has no middle row: width 2 along y = 2 covers rows 1 and 2, so the extra row
    // lies above. Equal end points still give one pixel.
    const LineCase cases[] = {
        {{1, 1}, {5, 1}, 1, rows({".......", ".#####.", ".......", ".......", "......."})},
        {{1, 0}, {4, 3}, 1, rows({".#.....", "..#....", "...#...", "....#..", "......."})},
        {{1, 2}, {5, 2}, 3, rows({".......", ".#####.", ".#####.", ".#####.", "......."})},
        {{1, 2}, {5, 2}, 2, rows({".......", ".#####.", ".#####.", ".......", "......."})},
        {{3, 0}, {3, 4}, 3, rows({"..###..", "..###..", "..###..", "..###..", "..###.."})},
        {{3, 2}, {3, 2}, 1, rows({".......", ".......", "...#...", ".......", "......."})},
    };
    for (const auto& c : cases) {
        Image img(7, 5);
        draw_line(img, c.a, c.b, INK, c.width);
        EXPECT_EQ(mask_of(img, INK), c.mask) << c.a.x << "," << c.a.y << " → " << c.b.x << "," << c.b.y << " w" << c.width;
    }
}

TEST(Draw, ThickDiagonalIsSymmetricAndConnected) {
    Image img(21, 21);
    draw_line(img, {2, 2}, {18, 18}, INK, 4);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) ASSERT_EQ(img.pixel(x, y), img.pixel(y, x)) << x << "," << y;
    for (int i = 2; i <= 18; ++i) EXPECT_EQ(img.pixel(i, i), INK);
    EXPECT_EQ(img.pixel(0, 20), Rgba{});
}

TEST(Draw, PolygonFillIncludesItsEdges) {
    Image img(6, 6);
    // Vertices 1 and 4 are both filled, so each side is four pixels long, not three.
    fill_polygon(img, {{1, 1}, {4, 1}, {4, 4}, {1, 4}}, INK);
    EXPECT_EQ(mask_of(img, INK), rows({"......", ".####.", ".####.", ".####.", ".####.", "......"}));

    Image tri(7, 4);
    fill_polygon(tri, {{0, 3}, {3, 0}, {6, 3}}, INK);
    EXPECT_EQ(mask_of(tri, INK), rows({"...#...", "..###..", ".#####.", "#######"}));
}

TEST(Draw, PolygonOutlineLiesInside) {
    Image one(6, 6);
    draw_polygon(one, {{1, 1}, {4, 1}, {4, 4}, {1, 4}}, INK, 1);
    EXPECT_EQ(mask_of(one, INK), rows({"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"}));

    Image two(8, 8);
    draw_polygon(two, {{0, 0}, {7, 0}, {7, 7}, {0, 7}}, INK, 2);
    EXPECT_EQ(mask_of(two, INK), rows({"########", "########", "##....##", "##....##", "##....##", "##....##", "########",
                                       "########"}));

    // A wide hexagon outline stays within the filled hexagon.
    const std::vector<Point> hex{{20, 2}, {36, 11}, {36, 29}, {20, 38}, {4, 29}, {4, 11}};
    Image outline(41, 41), filled(41, 41);
    draw_polygon(outline, hex, INK, 5);
    fill_polygon(filled, hex, INK);
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            if (outline.pixel(x, y) == INK) {
                ASSERT_EQ(filled.pixel(x, y), INK) << x << "," << y;
            }
    EXPECT_EQ(outline.pixel(20, 20), Rgba{});
    // The left edge of the hexagon runs along x = 4, so width 5 covers columns 4 to 8 in this row.
    // Column 9, exactly 5 px in, is not checked.
    EXPECT_EQ(outline.pixel(8, 20), INK);   // 4 px inside the left edge
    EXPECT_EQ(outline.pixel(10, 20), Rgba{});  // 6 px inside
}

TEST(Draw, RoundedRectangle) {
    Image filled(10, 6);
    fill_rounded_rect(filled, {0, 0, 9, 5}, 2, INK);
    EXPECT_EQ(mask_of(filled, INK), rows({".########.", "##########", "##########", "##########", "##########", ".########."}));

    Image square(10, 6);
    fill_rounded_rect(square, {0, 0, 9, 5}, 0, INK);
    EXPECT_EQ(mask_of(square, INK), rows({"##########", "##########", "##########", "##########", "##########", "##########"}));

    Image outline(10, 6);
    draw_rounded_rect(outline, {0, 0, 9, 5}, 2, INK, 1);
    EXPECT_EQ(mask_of(outline, INK), rows({".########.", "#........#", "#........#", "#........#", "#........#", ".########."}));

    // A large radius is limited by the box; the shape stays inside it.
    Image big(9, 9);
    // Radius 50 is far more than half the 9 pixel side, so the corner arcs use up the straight
    // sides and the result must equal the ellipse of the same box.
    fill_rounded_rect(big, {0, 0, 8, 8}, 50, INK);
    Image circle(9, 9);
    fill_ellipse(circle, {0, 0, 8, 8}, INK);
    EXPECT_EQ(big, circle);
}

}  // namespace
}  // namespace elvarin
