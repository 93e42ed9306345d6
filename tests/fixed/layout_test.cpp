// The measures of each frame design against the reference figures.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "fixed/frame_catalogue.h"
#include "fixed/frame_layout.h"

using namespace elvarin;

namespace {

FrameSetup defaults(std::string_view type, int size = 128) {
    const FrameRow* row = frame_row(type);
    EXPECT_NE(row, nullptr) << type;
    return frame_setup(size, row->fp1.def, row->fp2.def, FRAME_FP3.def);
}

std::string box(const PictureBox& p) { return std::to_string(p.x) + "," + std::to_string(p.y) + "+" + std::to_string(p.side); }
std::string badge(const BadgeLayout& b) {
    return "badge " + std::to_string(b.bx) + "," + std::to_string(b.by) + " r" + std::to_string(b.rb) + " w" + std::to_string(b.width) +
           " erase " + std::to_string(b.erase_r) + " picture " + box(b.picture);
}
// Every measure of the design's layout on one line, so a table row names them all.
std::string measures(std::string_view type, const FrameSetup& f) {
    std::ostringstream o;
    if (type == "Masque circulaire + badge") {
        const auto l = masque_badge_layout(f);
        o << "lw " << l.lw << " rb " << l.rb << " r_max " << l.r_max << " R " << l.R << " " << badge(l.badge);
    } else if (type == "Halo classique") {
        const auto l = halo_layout(f);
        o << "lw " << l.lw << " blur " << l.blur << " R " << l.R << " glow " << l.glow_width << " picture " << box(l.picture);
    } else if (type == "Pin localisation") {
        const auto l = pin_layout(f);
        o << "pin_r " << l.pin_r << " lw " << l.lw << " total_h " << l.total_h << " head_cy " << l.head_cy << " tip_y " << l.tip_y
          << " neck " << l.neck_top << "/" << l.neck_w << " ctrl " << l.ctrl << " mid_y " << l.mid_y << " hole_r " << l.hole_r
          << " picture " << box(l.picture);
    } else if (type == "Double cercle") {
        const auto l = double_cercle_layout(f);
        o << "gap " << l.gap << " lw " << l.lw << " r1 " << l.r1 << " r2 " << l.r2 << " picture " << box(l.picture);
    } else if (type == "Carre arrondi") {
        const auto l = carre_arrondi_layout(f);
        o << "radius " << l.radius << " lw " << l.lw << " m " << l.m << " picture " << box(l.picture);
    } else if (type == "Hexagone") {
        const auto l = hexagone_layout(f);
        o << "pad " << l.pad << " lw " << l.lw << " ri " << l.ri << " R " << l.R << " corners";
        for (const Point& c : l.corners) o << " " << c.x << "," << c.y;
    } else {
        const auto l = carre_badge_layout(f);
        o << "radius " << l.radius << " rb " << l.rb << " lw " << l.lw << " m " << l.m << " " << badge(l.badge);
    }
    return o.str();
}

}  // namespace

TEST(FrameLayout, SetUpAtBothSizes) {
    FrameSetup a = frame_setup(0, 3, 4, 4);
    EXPECT_EQ(a.size, 128);
    EXPECT_EQ(a.cx, 64);
    EXPECT_EQ(a.base, 66);
    EXPECT_EQ(centred_picture_box(a), (PictureBox{31, 31, 66}));
    FrameSetup b = frame_setup(512, 3, 4, 4);
    EXPECT_EQ(b.base, 266);
    EXPECT_DOUBLE_EQ(b.fp1s, 12.0);
    EXPECT_EQ(centred_picture_box(b), (PictureBox{123, 123, 266}));
}

// Every design's measures from the reference figures: defaults at 128 and
// 512 px, and the set-ups where a floor, a bound or a rounding shows.
TEST(FrameLayout, MeasuresOfEveryDesign) {
    struct Case {
        std::string_view type;
        int size;
        std::optional<std::array<double, 3>> params;  // fp1, fp2, fp3; nothing: the type's defaults
        const char* expected;
    };
    const Case cases[] = {
        {"Masque circulaire + badge", 128, {}, "lw 3 rb 11 r_max 69 R 55 badge 102,25 r11 w3 erase 10 picture 96,19+12"},
        {"Masque circulaire + badge", 512, {}, "lw 12 rb 44 r_max 281 R 226 badge 415,96 r44 w12 erase 43 picture 385,66+60"},
        // The ring never goes below 20.
        {"Masque circulaire + badge", 128, {{8, 18, 40}}, "lw 8 rb 18 r_max 52 R 20 badge 78,49 r18 w8 erase 17 picture 70,41+16"},
        {"Halo classique", 128, {}, "lw 3 blur 4 R 40 glow 6 picture 31,31+66"},
        // Beyond the slider the renderer still follows the value.
        {"Halo classique", 128, {{3, 11, 4}}, "lw 3 blur 11 R 40 glow 6 picture 31,31+66"},
        {"Pin localisation", 128, {}, "pin_r 18 lw 2 total_h 64 head_cy 50 tip_y 93 neck 61/3 ctrl 1 mid_y 77 hole_r 12 picture 52,38+24"},
        {"Pin localisation", 512, {},
         "pin_r 72 lw 8 total_h 259 head_cy 198 tip_y 370 neck 244/15 ctrl 5 mid_y 307 hole_r 48 picture 208,150+96"},
        // pin_r 41: total_h int(147.6) = 147, (128 − 147) div 2 = −10 (rounding down, not toward zero).
        {"Pin localisation", 128, {{41, 2, 0}},
         "pin_r 41 lw 2 total_h 147 head_cy 31 tip_y 124 neck 57/9 ctrl 3 mid_y 90 hole_r 39 picture 25,0+78"},
        {"Double cercle", 128, {}, "gap 8 lw 2 r1 49 r2 39 picture 31,31+66"},
        {"Carre arrondi", 128, {}, "radius 14 lw 2 m 25 picture 31,31+66"},
        // A wide gap meets the floor size div 2 − 8 … and never goes below lw + 2.
        {"Carre arrondi", 128, {{14, 2, 20}}, "radius 14 lw 2 m 9 picture 31,31+66"},
        {"Carre arrondi", 128, {{14, 6, 20}}, "radius 14 lw 6 m 8 picture 31,31+66"},
        // The top corner at x 63: cut, not rounded.
        {"Hexagone", 128, {}, "pad 10 lw 2 ri 39 R 45 corners 64,109 25,86 25,41 63,19 102,41 102,86"},
        {"Carre arrondi + badge", 128, {}, "radius 14 rb 11 lw 2 m 8 badge 116,21 r11 w2 erase 10 picture 109,14+14"},
    };
    for (const Case& c : cases) {
        const FrameSetup f = c.params ? frame_setup(c.size, (*c.params)[0], (*c.params)[1], (*c.params)[2])
                                      : defaults(c.type, c.size);
        EXPECT_EQ(measures(c.type, f), c.expected) << c.type << " at " << c.size;
    }
}

TEST(FrameLayout, PinCurvesRunFromTheNeckToTheTip) {
    auto l = pin_layout(defaults("Pin localisation"));
    ASSERT_EQ(l.left_curve.size(), 41u);
    ASSERT_EQ(l.right_curve.size(), 41u);
    EXPECT_EQ(l.left_curve.front(), (Point{61, 61}));
    EXPECT_EQ(l.left_curve.back(), (Point{64, 93}));
    EXPECT_EQ(l.right_curve.front(), (Point{67, 61}));
    EXPECT_EQ(l.right_curve.back(), (Point{64, 93}));
    // t = 1/2 lies a quarter of the way between each end and the control point.
    EXPECT_EQ(l.left_curve[20], (Point{62, 77}));
}

TEST(FrameLayout, PinIgnoresSecondParameter) {
    auto a = pin_layout(frame_setup(128, 18, 1, 4));
    auto b = pin_layout(frame_setup(128, 18, 6, 4));
    EXPECT_EQ(a.left_curve, b.left_curve);
    EXPECT_EQ(a.hole_r, b.hole_r);
    EXPECT_EQ(a.picture, b.picture);
}

TEST(FrameLayout, ScaledMeasuresAreNotExactlyFourFold) {
    // Lower bounds and offsets do not scale, so 512 px is close to four times 128 px, not equal.
    auto small = masque_badge_layout(defaults("Masque circulaire + badge"));
    auto big = masque_badge_layout(defaults("Masque circulaire + badge", 512));
    EXPECT_NE(big.R, 4 * small.R);
    EXPECT_NEAR(big.R, 4 * small.R, 8);
}
