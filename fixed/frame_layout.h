#pragma once
// The measures of each frame design, computed from the size and the three
// frame parameters. The renderer draws from exactly these numbers, so they are
// the place to look when a frame sits one pixel off.
#include <array>
#include <vector>

#include "imaging/image.h"

namespace elvarin {

// Measures common to every design.
struct FrameSetup {
    int size = 128;
    double s = 1.0;  // size / 128
    double fp1s = 0, fp2s = 0, fp3s = 0;
    int cx = 64, cy = 64;
    int base = 66;  // side of the centred picture
};

// size 0 means 128.
FrameSetup frame_setup(int size, double fp1, double fp2, double fp3);

// A picture square: top-left corner and side.
struct PictureBox {
    int x = 0, y = 0, side = 0;
    friend bool operator==(const PictureBox&, const PictureBox&) = default;
};

// The picture resized to base × base, centred.
PictureBox centred_picture_box(const FrameSetup& f);

struct BadgeLayout {
    int bx = 0, by = 0;  // centre
    int rb = 0;          // outer radius of the badge ring
    int width = 1;       // ring width
    int erase_r = 0;     // radius of the disk cleared under the badge
    int inner = 2;       // half side of the badge picture
    PictureBox picture;
};

BadgeLayout badge_layout(const FrameSetup& f, int bx, int by, int rb, double w);

struct MasqueBadgeLayout {
    int lw = 0, rb = 0, marg = 0, r_max = 0, R = 0;
    BadgeLayout badge;
};
MasqueBadgeLayout masque_badge_layout(const FrameSetup& f);

struct HaloLayout {
    int lw = 0, blur = 0, R = 0, glow_width = 0;
    PictureBox picture;
};
HaloLayout halo_layout(const FrameSetup& f);

struct PinLayout {
    int pin_r = 0, lw = 0, total_h = 0, head_cy = 0, tip_y = 0;
    int neck_top = 0, neck_w = 0, ctrl = 0, mid_y = 0;
    std::vector<Point> left_curve, right_curve;  // 41 points each, neck to tip
    int hole_r = 0;
    PictureBox picture;
};
PinLayout pin_layout(const FrameSetup& f);

struct DoubleCercleLayout {
    int gap = 0, lw = 0, r1 = 0, r2 = 0;
    PictureBox picture;
};
DoubleCercleLayout double_cercle_layout(const FrameSetup& f);

struct CarreArrondiLayout {
    int radius = 0, lw = 0, r_enc = 0, m = 0;
    PictureBox picture;
};
CarreArrondiLayout carre_arrondi_layout(const FrameSetup& f);

struct HexagoneLayout {
    int pad = 0, lw = 0, ri = 0, R = 0;
    std::array<Point, 6> corners{};  // the bottom corner first, then clockwise
    PictureBox picture;
};
HexagoneLayout hexagone_layout(const FrameSetup& f);

struct CarreBadgeLayout {
    int radius = 0, rb = 0, lw = 0, marg = 0, m = 0;
    BadgeLayout badge;
};
CarreBadgeLayout carre_badge_layout(const FrameSetup& f);

// Quadratic Bézier through n + 1 points, each truncated to whole pixels.
std::vector<Point> quad_bezier_points(double x0, double y0, double x1, double y1, double x2, double y2, int n = 40);

}  // namespace elvarin
