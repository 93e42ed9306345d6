// The rendered pixels of each frame design: the edges of every box, where the
// picture lands, what is erased, and the pictures that must not crash.
#include <gtest/gtest.h>

#include <stdexcept>

#include "fixed/fixed_export.h"
#include "fixed/frame_catalogue.h"
#include "fixed/renderer.h"
#include "fixed_test_util.h"
#include "imaging/composite.h"

using namespace elvarin;
using namespace elvarin::fixed_test;

namespace {

Image render_default(std::string_view type, const Image& picture, int size = 128) {
    const FrameRow* row = frame_row(type);
    return render_fixed_icon(picture, type, "#2ab8c8", row->fp1.def, row->fp2.def, 4.0, size);
}

struct Px {
    int x, y;
    Rgba c;
};

void expect_pixels(const Image& img, std::initializer_list<Px> cases, const char* what) {
    for (const auto& p : cases)
        EXPECT_TRUE(near(img.pixel(p.x, p.y), p.c, 0))
            << what << " at (" << p.x << ", " << p.y << "): " << show(img.pixel(p.x, p.y)) << " expected " << show(p.c);
}

}  // namespace

TEST(FixedRender, MasqueBadge) {
    Image img = render_default("Masque circulaire + badge", solid(50, 50));
    ASSERT_EQ(img.width(), 128);
    // Ring box (9, 9, 119, 119), width 3; badge ring box (91, 14, 113, 36).
    expect_pixels(img, {{8, 64, CLEAR}, {9, 64, FRAME}, {11, 64, FRAME}, {12, 64, CLEAR}, {119, 64, FRAME},
                        {120, 64, CLEAR}, {64, 119, FRAME}, {64, 120, CLEAR}, {64, 9, FRAME},
                        {113, 25, FRAME}, {114, 25, CLEAR}, {102, 14, FRAME}, {102, 13, CLEAR}, {91, 25, FRAME},
                        // erased under the badge, around its picture
                        {95, 25, CLEAR}, {108, 25, CLEAR}, {102, 18, CLEAR},
                        // the middle of the ring stays empty
                        {64, 64, CLEAR}, {40, 80, CLEAR}},
                  "masque");
    EXPECT_TRUE(box_is(img, 96, 19, 107, 30, MAGENTA));
}

TEST(FixedRender, HaloClassique) {
    Image img = render_default("Halo classique", solid(50, 50));
    // Crisp ring box (24, 24, 104, 104) width 3 over a soft glow of width 6.
    expect_pixels(img, {{24, 64, FRAME}, {26, 64, FRAME}, {104, 64, FRAME}, {64, 24, FRAME}, {64, 104, FRAME}},
                  "halo ring");
    for (Point p : {Point{27, 64}, Point{23, 64}, Point{105, 64}, Point{64, 22}}) {
        Rgba c = img.pixel(p.x, p.y);
        EXPECT_GT(c.a, 0) << "glow at " << p.x << "," << p.y;
        EXPECT_LT(c.a, 255) << "glow at " << p.x << "," << p.y;
    }
    EXPECT_EQ(img.pixel(0, 0), CLEAR);
    EXPECT_TRUE(box_is(img, 31, 31, 96, 96, MAGENTA));
    EXPECT_FALSE(near(img.pixel(30, 64), MAGENTA));
    EXPECT_FALSE(near(img.pixel(97, 64), MAGENTA));
}

TEST(FixedRender, Pin) {
    Image img = render_default("Pin localisation", solid(50, 50));
    // Head box (46, 32, 82, 68); hole radius 12 about (64, 50); tip at y 93.
    expect_pixels(img, {{45, 50, CLEAR}, {46, 50, FRAME}, {82, 50, FRAME}, {83, 50, CLEAR}, {64, 31, CLEAR},
                        {64, 32, FRAME}, {51, 50, FRAME}, {76, 50, CLEAR}, {77, 50, FRAME},
                        {64, 80, FRAME}, {64, 93, FRAME}, {64, 94, CLEAR}, {70, 80, CLEAR}},
                  "pin");
    EXPECT_TRUE(box_is(img, 52, 38, 75, 61, MAGENTA));
    // The second parameter plays no part.
    EXPECT_EQ(render_fixed_icon(solid(50, 50), "Pin localisation", "#2ab8c8", 18, 1, 4),
              render_fixed_icon(solid(50, 50), "Pin localisation", "#2ab8c8", 18, 6, 4));
}

TEST(FixedRender, DoubleCercle) {
    Image img = render_default("Double cercle", solid(50, 50));
    // Outer ring radius 49 in the full colour, inner radius 39 in the soft one, width 2.
    expect_pixels(img, {{14, 64, CLEAR}, {15, 64, FRAME}, {16, 64, FRAME}, {17, 64, CLEAR}, {113, 64, FRAME},
                        {114, 64, CLEAR}, {24, 64, CLEAR}, {25, 64, SOFT}, {26, 64, SOFT}, {27, 64, CLEAR},
                        {64, 25, SOFT}, {103, 64, SOFT}, {104, 64, CLEAR}},
                  "double");
    EXPECT_TRUE(box_is(img, 31, 31, 96, 96, MAGENTA));
}

TEST(FixedRender, CarreArrondi) {
    Image img = render_default("Carre arrondi", solid(50, 50));
    // Box (25, 25, 103, 103), corner radius 14, width 2.
    expect_pixels(img, {{24, 64, CLEAR}, {25, 64, FRAME}, {26, 64, FRAME}, {27, 64, CLEAR}, {103, 64, FRAME},
                        {104, 64, CLEAR}, {64, 24, CLEAR}, {64, 25, FRAME}, {64, 103, FRAME}, {64, 104, CLEAR},
                        {25, 25, CLEAR}, {103, 103, CLEAR}},
                  "carre");
    EXPECT_TRUE(box_is(img, 31, 31, 96, 96, MAGENTA));
}

TEST(FixedRender, Hexagone) {
    Image img = render_default("Hexagone", solid(50, 50));
    // Vertical sides at x 25 and 102 between y 41 and 86; corners at the top and bottom.
    expect_pixels(img, {{24, 64, CLEAR}, {25, 64, FRAME}, {102, 64, FRAME}, {103, 64, CLEAR}, {64, 109, FRAME},
                        {64, 110, CLEAR}, {63, 19, FRAME}, {63, 18, CLEAR}, {25, 30, CLEAR}, {102, 100, CLEAR}},
                  "hexagon");
    EXPECT_TRUE(box_is(img, 31, 31, 96, 96, MAGENTA));
}

TEST(FixedRender, CarreBadge) {
    Image img = render_default("Carre arrondi + badge", solid(50, 50));
    // Square box (8, 8, 120, 120) width 2; badge ring box (105, 10, 127, 32); picture 14 px at (109, 14).
    expect_pixels(img, {{7, 64, CLEAR}, {8, 64, FRAME}, {9, 64, FRAME}, {10, 64, CLEAR}, {120, 64, FRAME},
                        {121, 64, CLEAR}, {64, 120, FRAME}, {64, 121, CLEAR}, {127, 21, FRAME}, {105, 21, FRAME},
                        {104, 21, CLEAR}, {116, 10, FRAME}, {108, 21, CLEAR}, {123, 21, CLEAR}, {64, 64, CLEAR}},
                  "carre badge");
    EXPECT_TRUE(box_is(img, 109, 14, 122, 27, MAGENTA));
}

TEST(FixedRender, PreviewSizeScalesTheMeasures) {
    // Ring-and-badge at 512: lw 12, R 226, so the ring box is (30, 30, 482, 482).
    Image img = render_default("Masque circulaire + badge", solid(50, 50), 512);
    ASSERT_EQ(img.width(), 512);
    expect_pixels(img, {{29, 256, CLEAR}, {30, 256, FRAME}, {41, 256, FRAME}, {42, 256, CLEAR}, {482, 256, FRAME},
                        {483, 256, CLEAR}},
                  "ring 512");
    // Pin at 512: head radius 72 about (256, 198), hole radius 48, tip at 370.
    Image pin = render_default("Pin localisation", solid(50, 50), 512);
    expect_pixels(pin, {{183, 198, CLEAR}, {184, 198, FRAME}, {256, 126, FRAME}, {256, 125, CLEAR},
                        {256, 370, FRAME}, {256, 371, CLEAR}, {305, 198, FRAME}, {304, 198, CLEAR}},
                  "pin 512");
    EXPECT_TRUE(box_is(pin, 208, 150, 303, 245, MAGENTA));
}

TEST(FixedRender, UnknownTypeGivesTransparentCanvas) {
    for (int size : {0, 128, 300}) {
        Image img = render_fixed_icon(solid(20, 20), "Etoile", "#2ab8c8", 3, 4, 4, size);
        ASSERT_EQ(img.width(), size == 0 ? 128 : size);
        ASSERT_EQ(img.height(), img.width());
        EXPECT_FALSE(visible_bbox(img).has_value()) << size;
    }
}

TEST(FixedRender, InputIsLeftUnchangedAndNonSquareIsStretched) {
    Image pic = solid(120, 30);
    Image before = pic;
    for (const auto& design : FRAME_DESIGNS) render_default(design.name, pic);
    EXPECT_EQ(pic, before);
    Image img = render_default("Carre arrondi", pic);
    EXPECT_TRUE(box_is(img, 31, 31, 96, 96, MAGENTA));
}

TEST(FixedRender, ColourWithoutNumberSignAndMalformedColour) {
    Image pic = solid(10, 10);
    EXPECT_EQ(render_fixed_icon(pic, "Hexagone", "2ab8c8", 10, 2), render_fixed_icon(pic, "Hexagone", "#2ab8c8", 10, 2));
    EXPECT_THROW(render_fixed_icon(pic, "Hexagone", "#2ab8", 10, 2), std::invalid_argument);
    EXPECT_THROW(render_fixed_icon(pic, "Hexagone", "", 10, 2), std::invalid_argument);
    EXPECT_THROW(render_fixed_icon(pic, "Hexagone", "#zzzzzz", 10, 2), std::invalid_argument);
    EXPECT_THROW(render_fixed_icon(pic, "Hexagone", "#2ab8c8", 10, 2, 4, -1), std::invalid_argument);
    EXPECT_THROW(render_fixed_icon(pic, "Hexagone", "#2ab8c8", std::nan(""), 2), std::invalid_argument);
}

TEST(FixedRender, OddPicturesRenderAtEverySize) {
    Image transparent(40, 40);
    const Image pictures[] = {solid(1, 1), solid(256, 3), transparent, Image()};
    for (const auto& pic : pictures)
        for (const auto& design : FRAME_DESIGNS)
            for (int size : {16, 128, 512}) {
                const std::string_view type = design.name;
                Image img = render_default(type, pic, size);
                EXPECT_EQ(img.width(), size);
                // The frame shows at the real sizes (at 16 px the badge ring falls off the canvas).
                if (size >= 128) {
                    EXPECT_TRUE(visible_bbox(img).has_value()) << type << " " << size;
                }
            }
    // A 1 × 1 opaque pixel fills the whole picture square.
    EXPECT_TRUE(box_is(render_default("Halo classique", solid(1, 1)), 31, 31, 96, 96, MAGENTA));
    // A fully transparent picture leaves the middle empty.
    EXPECT_EQ(render_default("Carre arrondi", transparent).pixel(64, 64), CLEAR);
}

TEST(FixedRenderStep, FrameOffCentresALargerPicture) {
    FixedParams p;
    p.frame_on = false;
    Image small = fixed_render(solid(30, 30), p);
    ASSERT_EQ(small.width(), 128);
    EXPECT_TRUE(box_is(small, 17, 17, 109, 109, MAGENTA));
    EXPECT_EQ(visible_bbox(small), (Rect{17, 17, 110, 110}));
    Image big = fixed_render(solid(30, 30), p, {}, {}, 512);
    ASSERT_EQ(big.width(), 512);
    EXPECT_TRUE(box_is(big, 70, 70, 441, 441, MAGENTA));
    EXPECT_EQ(visible_bbox(big), (Rect{70, 70, 442, 442}));
}

TEST(FixedRenderStep, TintMakesASilhouetteInTheIconColour) {
    FixedParams p;
    p.frame_type = "Carre arrondi";
    p.fp1 = 14;
    p.fp2 = 2;
    p.tint = true;
    p.icon_hex = "#ffffff";
    Image pic = motley();
    Image img = fixed_render(pic, p);
    int picture_pixels = 0;
    for (int y = 31; y <= 96; ++y)
        for (int x = 31; x <= 96; ++x) {
            Rgba c = img.pixel(x, y);
            if (c.a == 0) continue;
            ++picture_pixels;
            if (c.a < 32) continue;  // colour of a nearly clear fringe pixel is imprecise
            EXPECT_TRUE(near({c.r, c.g, c.b, 0}, {255, 255, 255, 0}, 1)) << x << "," << y << " " << show(c);
        }
    EXPECT_GT(picture_pixels, 66 * 40);
    // The picture keeps its own alpha: its transparent left quarter stays empty.
    EXPECT_EQ(img.pixel(34, 64).a, 0);
    // The frame keeps the frame colour; an override changes only what it names.
    EXPECT_EQ(img.pixel(25, 64), FRAME);
    Image red = fixed_render(pic, p, std::string("#ff0000"), std::string("#00ff00"));
    EXPECT_EQ(red.pixel(25, 64), (Rgba{0, 255, 0, 255}));
    EXPECT_TRUE(near(red.pixel(80, 64), Rgba{255, 0, 0, 255}, 1));
    // Without tint the override of the icon colour has no effect.
    p.tint = false;
    EXPECT_EQ(fixed_render(pic, p, std::string("#ff0000")), fixed_render(pic, p));
}
