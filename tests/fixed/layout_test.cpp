// The measures of each frame design against the reference figures.
#include <gtest/gtest.h>

#include "fixed/frame_catalogue.h"
#include "fixed/frame_layout.h"

using namespace elvarin;

namespace {

FrameSetup defaults(std::string_view type, int size = 128) {
    const FrameParamRow* row = frame_param_row(type);
    EXPECT_NE(row, nullptr) << type;
    return frame_setup(size, row->fp1.def, row->fp2.def, FRAME_FP3.def);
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

TEST(FrameLayout, MasqueBadge128) {
    auto l = masque_badge_layout(defaults("Masque circulaire + badge"));
    EXPECT_EQ(l.lw, 3);
    EXPECT_EQ(l.rb, 11);
    EXPECT_EQ(l.r_max, 69);
    EXPECT_EQ(l.R, 55);
    EXPECT_EQ(l.badge.bx, 102);
    EXPECT_EQ(l.badge.by, 25);
    EXPECT_EQ(l.badge.erase_r, 10);
    EXPECT_EQ(l.badge.width, 3);
    EXPECT_EQ(l.badge.picture, (PictureBox{96, 19, 12}));
}

TEST(FrameLayout, MasqueBadge512) {
    auto l = masque_badge_layout(defaults("Masque circulaire + badge", 512));
    EXPECT_EQ(l.lw, 12);
    EXPECT_EQ(l.rb, 44);
    EXPECT_EQ(l.R, 226);
    EXPECT_EQ(l.badge.bx, 415);
    EXPECT_EQ(l.badge.by, 96);
}

TEST(FrameLayout, MasqueBadgeRingNeverBelowTwenty) {
    auto l = masque_badge_layout(frame_setup(128, 8, 18, 40));
    EXPECT_EQ(l.R, 20);
}

TEST(FrameLayout, Halo128) {
    auto l = halo_layout(defaults("Halo classique"));
    EXPECT_EQ(l.lw, 3);
    EXPECT_EQ(l.blur, 4);
    EXPECT_EQ(l.R, 40);
    EXPECT_EQ(l.glow_width, 6);
    EXPECT_EQ(l.picture, (PictureBox{31, 31, 66}));
    // Beyond the slider the renderer still follows the value.
    EXPECT_EQ(halo_layout(frame_setup(128, 3, 11, 4)).blur, 11);
}

TEST(FrameLayout, Pin128) {
    auto l = pin_layout(defaults("Pin localisation"));
    EXPECT_EQ(l.pin_r, 18);
    EXPECT_EQ(l.lw, 2);
    EXPECT_EQ(l.total_h, 64);
    EXPECT_EQ(l.head_cy, 50);
    EXPECT_EQ(l.tip_y, 93);
    EXPECT_EQ(l.neck_top, 61);
    EXPECT_EQ(l.neck_w, 3);
    EXPECT_EQ(l.ctrl, 1);
    EXPECT_EQ(l.mid_y, 77);
    ASSERT_EQ(l.left_curve.size(), 41u);
    ASSERT_EQ(l.right_curve.size(), 41u);
    EXPECT_EQ(l.left_curve.front(), (Point{61, 61}));
    EXPECT_EQ(l.left_curve.back(), (Point{64, 93}));
    EXPECT_EQ(l.right_curve.front(), (Point{67, 61}));
    EXPECT_EQ(l.right_curve.back(), (Point{64, 93}));
    // t = 1/2 lies a quarter of the way between each end and the control point.
    EXPECT_EQ(l.left_curve[20], (Point{62, 77}));
    EXPECT_EQ(l.hole_r, 12);
    EXPECT_EQ(l.picture, (PictureBox{52, 38, 24}));
}

TEST(FrameLayout, Pin512) {
    auto l = pin_layout(defaults("Pin localisation", 512));
    EXPECT_EQ(l.pin_r, 72);
    EXPECT_EQ(l.lw, 8);
    EXPECT_EQ(l.head_cy, 198);
    EXPECT_EQ(l.tip_y, 370);
    EXPECT_EQ(l.hole_r, 48);
}

TEST(FrameLayout, PinTallerThanTheCanvasRoundsItsHeadDown) {
    // pin_r 41: total_h int(147.6) = 147, (128 − 147) div 2 = −10 (rounding down, not toward zero).
    auto l = pin_layout(frame_setup(128, 41, 2, 0));
    EXPECT_EQ(l.total_h, 147);
    EXPECT_EQ(l.head_cy, 31);
    EXPECT_EQ(l.tip_y, 124);
    EXPECT_EQ(l.neck_top, 57);
    EXPECT_EQ(l.neck_w, 9);
    EXPECT_EQ(l.mid_y, 90);
    EXPECT_EQ(l.hole_r, 39);
    EXPECT_EQ(l.picture, (PictureBox{25, 0, 78}));
}

TEST(FrameLayout, PinIgnoresSecondParameter) {
    auto a = pin_layout(frame_setup(128, 18, 1, 4));
    auto b = pin_layout(frame_setup(128, 18, 6, 4));
    EXPECT_EQ(a.left_curve, b.left_curve);
    EXPECT_EQ(a.hole_r, b.hole_r);
    EXPECT_EQ(a.picture, b.picture);
}

TEST(FrameLayout, DoubleCercle128) {
    auto l = double_cercle_layout(defaults("Double cercle"));
    EXPECT_EQ(l.gap, 8);
    EXPECT_EQ(l.lw, 2);
    EXPECT_EQ(l.r1, 49);
    EXPECT_EQ(l.r2, 39);
    EXPECT_EQ(l.picture, (PictureBox{31, 31, 66}));
}

TEST(FrameLayout, CarreArrondi128) {
    auto l = carre_arrondi_layout(defaults("Carre arrondi"));
    EXPECT_EQ(l.radius, 14);
    EXPECT_EQ(l.lw, 2);
    EXPECT_EQ(l.m, 25);
    // A wide gap meets the floor size div 2 − 8 … and never goes below lw + 2.
    EXPECT_EQ(carre_arrondi_layout(frame_setup(128, 14, 2, 20)).m, 9);
    EXPECT_EQ(carre_arrondi_layout(frame_setup(128, 14, 6, 20)).m, 8);
}

TEST(FrameLayout, Hexagone128) {
    auto l = hexagone_layout(defaults("Hexagone"));
    EXPECT_EQ(l.pad, 10);
    EXPECT_EQ(l.lw, 2);
    EXPECT_EQ(l.ri, 39);
    EXPECT_EQ(l.R, 45);
    std::array<Point, 6> corners{{{64, 109}, {25, 86}, {25, 41}, {63, 19}, {102, 41}, {102, 86}}};
    EXPECT_EQ(l.corners, corners);  // the top corner at x 63: cut, not rounded
}

TEST(FrameLayout, CarreBadge128) {
    auto l = carre_badge_layout(defaults("Carre arrondi + badge"));
    EXPECT_EQ(l.radius, 14);
    EXPECT_EQ(l.rb, 11);
    EXPECT_EQ(l.lw, 2);
    EXPECT_EQ(l.m, 8);
    EXPECT_EQ(l.badge.bx, 116);
    EXPECT_EQ(l.badge.by, 21);
    EXPECT_EQ(l.badge.erase_r, 10);
    EXPECT_EQ(l.badge.picture, (PictureBox{109, 14, 14}));
}

TEST(FrameLayout, ScaledMeasuresAreNotExactlyFourFold) {
    // Lower bounds and offsets do not scale, so 512 px is close to four times 128 px, not equal.
    auto small = masque_badge_layout(defaults("Masque circulaire + badge"));
    auto big = masque_badge_layout(defaults("Masque circulaire + badge", 512));
    EXPECT_NE(big.R, 4 * small.R);
    EXPECT_NEAR(big.R, 4 * small.R, 8);
}
