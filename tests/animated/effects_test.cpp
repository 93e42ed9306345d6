/*
 * Checks step by step what the animated effects draw on chosen frames. Usually a test runs
 * trace_frame on the shared picture, filters the recorded steps by kind and layer with steps_of,
 * and compares boxes, widths, alphas and blur strengths with worked numbers. DirectRender goes one
 * level lower: it hands one renderer made-up particles and reads back the same kind of trace. The
 * expected integers come from cutting off fractions and the steps are read in drawing order, so a
 * change of rounding or order fails here. The canvas test at the end compares pixels instead of
 * steps.
 */
#include <gtest/gtest.h>

#include "anim_test_util.h"
#include "animated/frame_generator.h"
#include "imaging/composite.h"

namespace elvarin {
namespace {

using namespace elvarin::testing;
using detail::TraceStep;

// The corners lie r from the centre on both axes, so right − left is 2r, not 2r + 1, and radius 0
// gives a box whose corners coincide.
Rect circle_rect(int cx, int cy, int r) { return {cx - r, cy - r, cx + r, cy + r}; }

class Effects : public ::testing::Test {
protected:
    // The default picture of the tables: 256 px, margin 12, so orb_r 150, centre 255.
    static const Image& picture() {
        // Built on first use and then shared, although GoogleTest makes a new fixture object for
        // each test. The const reference keeps one test from altering the input of the next.
        static const Image pic = test_picture(256, 256);
        return pic;
    }
};

TEST_F(Effects, HaloTableAtFrames0_6_18) {
    // r and lw are the radius and width of the sharp ring, inn the radius of the inner outline, 8
    // px less in these rows. outer_alpha runs outwards from the ring next to r.
    struct Row {
        int frame, r, lw, inn, inner_a, ring_a;
        int outer_alpha[10];
    };
    // Frames 0, 6 and 18 are the middle, top and bottom of the pulse: the radius goes 143, 154,
    // 132 and the alphas rise and fall with it, while lw stays 4.
    const Row rows[] = {
        {0, 143, 4, 135, 62, 222, {175, 144, 117, 92, 69, 50, 33, 20, 9, 2}},
        {6, 154, 4, 146, 80, 255, {240, 198, 160, 126, 95, 68, 46, 27, 13, 3}},
        {18, 132, 4, 124, 45, 190, {110, 90, 73, 57, 43, 31, 21, 12, 6, 1}},
    };
    for (const Row& row : rows) {
        const auto trace = trace_frame(picture(), AnimParams{}, row.frame);
        // Layer 0 holds the blurred inner outline, layer 1 the sharp ring, layer 2 the blurred
        // outer rings. ASSERT on the size leaves the test before an index can run past the end.
        const auto inner = steps_of(trace, TraceStep::outline, 0);
        ASSERT_EQ(inner.size(), 1u);
        EXPECT_EQ(inner[0].box, circle_rect(255, 255, row.inn));
        EXPECT_EQ(inner[0].colour.a, row.inner_a);
        EXPECT_EQ(inner[0].width, 1);
        const auto inner_blur = steps_of(trace, TraceStep::blur, 0);
        ASSERT_EQ(inner_blur.size(), 1u);
        EXPECT_NEAR(inner_blur[0].sigma, 3.6, 1e-9);

        const auto ring = steps_of(trace, TraceStep::outline, 1);
        ASSERT_EQ(ring.size(), 1u);
        EXPECT_EQ(ring[0].box, circle_rect(255, 255, row.r));
        EXPECT_EQ(ring[0].colour.a, row.ring_a);
        EXPECT_EQ(ring[0].width, row.lw);
        EXPECT_TRUE(steps_of(trace, TraceStep::blur, 1).empty());

        const auto outer = steps_of(trace, TraceStep::outline, 2);
        ASSERT_EQ(outer.size(), 10u);
        for (int j = 0; j < 10; ++j) {
            // At frame 0, j 0 gives radius 143 + 2 = 145 and j 9 gives 172.
            EXPECT_EQ(outer[j].box, circle_rect(255, 255, row.r + 2 + 3 * j)) << "frame " << row.frame << " j " << j;
            EXPECT_EQ(outer[j].colour.a, row.outer_alpha[j]) << "frame " << row.frame << " j " << j;
            // The width drops by one every second ring. At j 8 and 9 the formula reaches 0, and
            // the floor of 1 keeps those two rings drawn.
            EXPECT_EQ(outer[j].width, std::max(1, 4 - j / 2));
        }
        EXPECT_NEAR(steps_of(trace, TraceStep::blur, 2).at(0).sigma, 6.4, 1e-9);
    }
}

TEST_F(Effects, HaloNeonAndThinDoux) {
    AnimParams neon;
    neon.preset = "Neon";
    const auto outer = steps_of(trace_frame(picture(), neon, 6), TraceStep::outline, 2);
    ASSERT_EQ(outer.size(), 10u);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(outer[j].colour.a, 255) << j;  // ga 432 is limited by the colour
    // Ring 3 is the first below the limit, so the cap works ring by ring and does not flatten the
    // whole fade.
    EXPECT_LT(outer[3].colour.a, 255);

    AnimParams thin;
    thin.preset = "Doux";
    thin.thickness = 1;
    const auto trace = trace_frame(picture(), thin, 0);
    const auto ring = steps_of(trace, TraceStep::outline, 1);
    EXPECT_EQ(ring.at(0).width, 2);
    EXPECT_EQ(steps_of(trace, TraceStep::outline, 0).at(0).width, 1);
    const auto rings = steps_of(trace, TraceStep::outline, 2);
    // A left edge 3 px further out means a radius 3 px larger, the same spacing as in the table
    // above: the step does not shrink with the thickness.
    EXPECT_EQ(rings.at(1).box.left - rings.at(0).box.left, -3);
}

TEST_F(Effects, RenderersIgnoreTheParametersTheyDoNotRead) {
    const Image pic = test_picture(40, 40);
    struct Case {
        const char* effect;
        AnimParams a, b;
    };
    // Halo and Pulse Sonar change both parameters, Fleche only the second. The Orbite pair shows
    // no more than that 0.1 and 0.3 draw alike. Etoiles also drops the fraction of its count, so
    // 16.9 draws the same stars as 16.
    const Case cases[] = {
        {"Halo", effect_params("Halo", 14, 0), effect_params("Halo", 50, 3)},
        {"Fleche", effect_params("Fleche", 1, 2), effect_params("Fleche", 1, 12)},
        {"Orbite", effect_params("Orbite", 0.1, 0), effect_params("Orbite", 0.3, 0)},
        {"Pulse Sonar", effect_params("Pulse Sonar", 2, 0.05), effect_params("Pulse Sonar", 7, 1.5)},
        {"Etoiles", effect_params("Etoiles", 16, 0), effect_params("Etoiles", 16.9, 5)},
    };
    // Whole frames are compared, not traces, so a difference in the picture or the blending counts
    // too.
    for (const auto& c : cases) EXPECT_TRUE(generate_frames(pic, c.a) == generate_frames(pic, c.b)) << c.effect;
}

TEST_F(Effects, FlashDiscs) {
    struct Disc {
        int r, a;
    };
    const AnimParams p = effect_params("Flash", 0.8, 0);
    // Frame 6 (strength 0.8), listed ring 0 … 6; drawn from ring 6 inwards.
    const Disc f6[7] = {{30, 176}, {61, 133}, {92, 96}, {122, 64}, {153, 38}, {184, 18}, {215, 5}};
    // The list is in drawing order, so discs[6] is ring 0. Going inwards lays each smaller,
    // stronger disc over the larger, fainter ones; the other way round, the big discs would cover
    // the bright centre.
    auto discs = steps_of(trace_frame(picture(), p, 6), TraceStep::disc);
    ASSERT_EQ(discs.size(), 7u);
    for (int ring = 0; ring < 7; ++ring) {
        const auto& d = discs[6 - ring];
        EXPECT_EQ(d.box, circle_rect(255, 255, f6[ring].r)) << "ring " << ring;
        EXPECT_EQ(d.colour.a, f6[ring].a) << "ring " << ring;
    }
    EXPECT_EQ(steps_of(trace_frame(picture(), p, 6), TraceStep::blur).at(0).sigma, 35);

    // Half the size and half the alpha of frame 6, fractions cut: ring 2 has 92 / 2 = 46 and 96 /
    // 2 = 48. Ring 6 would get 5 / 2, cut to 2. With it gone the list is one shorter and ring 0
    // moves to index 5.
    const Disc f0[6] = {{15, 88}, {30, 66}, {46, 48}, {61, 32}, {76, 19}, {92, 9}};
    const auto trace0 = trace_frame(picture(), p, 0);
    discs = steps_of(trace0, TraceStep::disc);
    ASSERT_EQ(discs.size(), 6u);  // ring 6 (alpha 2) left out
    for (int ring = 0; ring < 6; ++ring) {
        EXPECT_EQ(discs[5 - ring].box, circle_rect(255, 255, f0[ring].r)) << "ring " << ring;
        EXPECT_EQ(discs[5 - ring].colour.a, f0[ring].a) << "ring " << ring;
    }
    EXPECT_EQ(steps_of(trace0, TraceStep::blur).at(0).sigma, 17);

    // An empty trace means that not even a blur or a combine was recorded. Frame 18 is the bottom
    // of the pulse, and its two neighbours are still too weak to leave a disc.
    for (int i : {17, 18, 19}) EXPECT_TRUE(trace_frame(picture(), p, i).empty()) << i;
    AnimParams faint = effect_params("Flash", 0.2, 0);
    faint.opacity = 10;
    // Low strength and low opacity together leave nothing to draw, even at the peak of the pulse,
    // frame 6.
    for (int i = 0; i < 24; ++i) EXPECT_TRUE(trace_frame(picture(), faint, i).empty()) << i;
}

TEST_F(Effects, ScanDefaultsAtFrame0) {
    const auto trace = trace_frame(picture(), effect_params("Scan", 1.0, 8), 0);
    const auto ring = steps_of(trace, TraceStep::outline, 0);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].box, circle_rect(255, 255, 150));
    EXPECT_EQ(ring[0].width, 4);
    EXPECT_EQ(ring[0].colour.a, 114);
    const auto beam = steps_of(trace, TraceStep::line, 0);
    ASSERT_EQ(beam.size(), 1u);
    EXPECT_EQ(beam[0].a, (Point{255, 255}));
    // The beam ends at x 401, 4 px inside the ring's radius of 150. The last trail dot, radius 1,
    // and the tip point, radius 2, are both centred on that end.
    EXPECT_EQ(beam[0].b, (Point{255 + 146, 255}));  // straight right
    EXPECT_EQ(beam[0].width, 1);
    EXPECT_EQ(beam[0].colour.a, 220);
    const auto trail = steps_of(trace, TraceStep::disc, 0);
    ASSERT_EQ(trail.size(), 38u);  // k = 0 and 1 are below alpha 4
    EXPECT_EQ(trail.back().box, (Rect{400, 254, 402, 256}));
    EXPECT_EQ(trail.back().colour.a, 114);
    // y grows downwards, so a smaller top is higher up. 146 × sin(0.45π) is about 144, which puts
    // the start of the arc near y 111.
    EXPECT_LT(trail.front().box.top, 255 - 100);  // the trail starts up and right, 0.45π back
    // Beam layer, then the picture, then the tip point over it.
    ASSERT_GE(trace.size(), 3u);
    const auto tip = steps_of(trace, TraceStep::disc, 1);
    ASSERT_EQ(tip.size(), 1u);
    EXPECT_EQ(tip[0].box, circle_rect(401, 255, 2));
    EXPECT_EQ(tip[0].colour.a, 255);
    // Each index ends at the last matching step. A missing picture or tip leaves its index at 0,
    // which cannot pass the strict comparisons below.
    std::size_t pic_at = 0, tip_at = 0, beam_combined = 0;
    for (std::size_t k = 0; k < trace.size(); ++k) {
        if (trace[k].kind == TraceStep::picture) pic_at = k;
        if (trace[k].kind == TraceStep::disc && trace[k].layer == 1) tip_at = k;
        if (trace[k].kind == TraceStep::combine && trace[k].layer == 0) beam_combined = k;
    }
    // Blending the beam in after the picture would run it across the icon.
    EXPECT_LT(beam_combined, pic_at);
    EXPECT_LT(pic_at, tip_at);

    AnimParams faint = effect_params("Scan", 1.0, 8);
    faint.opacity = 10;
    const auto faint_trail = steps_of(trace_frame(picture(), faint, 0), TraceStep::disc, 0);
    ASSERT_FALSE(faint_trail.empty());
    EXPECT_EQ(faint_trail.back().colour.a, 11);
    // The trail is ten times fainter, 114 becoming 11, but the cut-off at alpha 4 stays where it
    // is, so it removes 14 dots instead of 2.
    EXPECT_EQ(faint_trail.size(), 40u - 14u);  // the first third of the arc is skipped
}

TEST_F(Effects, ScanPlacesThePictureUnderItsTip) {
    const Image pic = test_picture(40, 40);
    AnimParams p = effect_params("Scan", 1.0, 8);
    const auto frames = generate_frames(pic, p);
    // The margin of 12 has to match the one in p, or c would not be the middle of the frames.
    const int fsz = frame_side(40, 40, 12);
    const int c = fsz / 2;
    // The picture covers the centre, where the beam starts: it is drawn over the beam.
    p.effect_on = false;
    const auto plain = generate_frames(pic, p);
    // The beam has alpha 220, so any of it lying over the picture would change this pixel.
    EXPECT_EQ(frames[0].pixel(c, c), plain[0].pixel(c, c));
}

TEST_F(Effects, SonarRings) {
    const auto trace = trace_frame(picture(), effect_params("Pulse Sonar", 2, 0.05), 0);
    // The rings follow one path a third of a cycle apart and fade as they grow. The youngest has
    // radius 0: its box is a point, yet the step is recorded at full alpha.
    const auto rings = steps_of(trace, TraceStep::outline);
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_EQ(rings[0].box, circle_rect(255, 255, 0));
    EXPECT_EQ(rings[0].colour.a, 255);
    EXPECT_EQ(rings[0].width, 2);
    EXPECT_EQ(rings[1].box, circle_rect(255, 255, 75));   // 8/24 of 1.5 × orb_r
    EXPECT_EQ(rings[2].box, circle_rect(255, 255, 150));  // 16/24
    EXPECT_LT(rings[2].colour.a, rings[1].colour.a);
    EXPECT_NEAR(steps_of(trace, TraceStep::blur).at(0).sigma, 1.2, 1e-12);
}

TEST_F(Effects, OrbitHeadAndTrail) {
    const auto trace = trace_frame(picture(), effect_params("Orbite", 1.0, 0), 0);
    const auto discs = steps_of(trace, TraceStep::disc, 0);
    ASSERT_EQ(discs.size(), 17u);  // 16 trail dots and the head
    EXPECT_EQ(discs.back().box, circle_rect(405, 255, 3));  // straight right of the centre
    EXPECT_EQ(discs.back().colour.a, 255);
    // One frame is 15 degrees: 255 + 150 × cos 15° = 399.9 and 255 − 150 × sin 15° = 216.2, both
    // cut down.
    EXPECT_EQ(discs[15].box, circle_rect(399, 216, 1));  // the newest dot, one frame back
    EXPECT_EQ(discs[15].colour.a, 175);
    // Drawing replaces what the layer held instead of blending with it, so alpha 0 erases.
    // Skipping this dot as invisible would leave the line showing under it.
    EXPECT_EQ(discs[0].colour.a, 0);  // the oldest dot clears the orbit line
    const auto halo = steps_of(trace, TraceStep::disc, 1);
    ASSERT_EQ(halo.size(), 1u);
    EXPECT_EQ(halo[0].box, circle_rect(405, 255, 6));
    EXPECT_EQ(halo[0].colour.a, 80);
    // At a quarter turn (frame 6) the head is straight below.
    const auto later = steps_of(trace_frame(picture(), effect_params("Orbite", 1.0, 0), 6), TraceStep::disc, 0);
    EXPECT_EQ(later.back().box, circle_rect(255, 405, 3));
}

TEST_F(Effects, StarsFirstStar) {
    const AnimParams p = effect_params("Etoiles", 16, 0);
    const auto lines = steps_of(trace_frame(picture(), p, 0), TraceStep::line);
    ASSERT_GE(lines.size(), 2u);
    // Star 0 at frame 0: flicker 0.957, at (126, 183), arms 6, alpha 220.
    EXPECT_EQ(lines[0].a, (Point{120, 183}));
    // The centre fits the first draw of make_stars(16), angle 3.651 and distance 0.978: 255 + 150
    // × 0.978 × cos 3.651 = 126.97, cut to 126, and likewise 183.4 for y.
    EXPECT_EQ(lines[0].b, (Point{132, 183}));
    EXPECT_EQ(lines[1].a, (Point{126, 177}));
    EXPECT_EQ(lines[1].b, (Point{126, 189}));
    EXPECT_EQ(lines[0].colour.a, 220);
    const auto discs = steps_of(trace_frame(picture(), p, 0), TraceStep::disc);
    EXPECT_EQ(discs.at(0).box, circle_rect(126, 183, 2));
    // At frame 5 its flicker is 0.04: absent.
    for (const auto& l : steps_of(trace_frame(picture(), p, 5), TraceStep::line)) {
        // (171, 134) is as far from the centre as (126, 183), about 147 px: star 0 has turned that
        // far by frame 5. Other stars still draw lines, so the test looks for a horizontal arm
        // across this one point.
        EXPECT_FALSE(l.a.y == 134 && l.a.x < 171 && l.b.x > 171);
    }
    EXPECT_NEAR(steps_of(trace_frame(picture(), p, 0), TraceStep::blur).at(0).sigma, 0.7, 1e-12);
}

// Renderers called directly with hand-made particle sets.
struct DirectRender {
    Image frame{300, 300};
    std::vector<TraceStep> trace;
    detail::ParticleSets particles;
    detail::EffectInputs in;
    DirectRender() {
        in.ec = {1, 1, 1};
        in.opacity = 1;
        in.icon_r = 50;
        in.orb_r = 60;
        in.thickness = 4;
        in.fsz = 300;
        // Points at the member, so a test may replace the particles between runs. Do not copy the
        // object: the copy's pointer would still lead to the first one's set.
        in.particles = &particles;
    }
    // Empties the trace and replaces the frame, so steps of an earlier run do not mix in; in and
    // particles keep their values between runs. The centre, 150, is half of fsz.
    std::vector<TraceStep> run(detail::EffectRenderer r) {
        trace.clear();
        frame = Image(300, 300);
        detail::Canvas canvas(frame, true, &trace);
        r(canvas, 150, 150, in);
        return trace;
    }
};

TEST(EffectsDirect, BubbleAlphasAndSizes) {
    DirectRender d;
    d.in.ep1 = 3.2;  // max_r 1
    d.in.ep2 = 0.05;  // spread as 0.15
    // Each pair is dx and phase. Phases 0.05 and 0.91 lie near the two ends of the rise and give
    // half alpha, 0.5 gives full. Only the fourth bubble has a dx, so the position is checked on
    // that one.
    d.particles.bubbles = {{0, 0.05}, {0, 0.91}, {0, 0.5}, {1, 0.5}};
    const auto outlines = steps_of(d.run(detail::draw_bubbles), TraceStep::outline);
    ASSERT_EQ(outlines.size(), 4u);
    EXPECT_EQ(outlines[0].colour.a, 127);
    EXPECT_EQ(outlines[1].colour.a, 127);
    EXPECT_EQ(outlines[2].colour.a, 255);
    for (const auto& o : outlines) EXPECT_EQ(o.box.right - o.box.left, 2);  // radius 1
    // dx 1 with the field width floored at 0.15: bx = trunc(150 + 60 × 0.15 × 0.65) = 155.
    const int bx = 155;
    // The sway is at most 50 × 0.08 = 4 px. Here sin(π + 5.1) is about 0.93, so 155 + 3.7 is cut
    // to 158.
    const int px = static_cast<int>(bx + std::sin(0.5 * 2 * detail::PI + 3 * 1.7) * 50 * 0.08);
    // For the top edge below, the fraction is cut twice: 192.5 becomes 192, then 192 − 46.5 =
    // 145.5 becomes 145. A single cut at the end would give 146, one pixel off.
    EXPECT_EQ(outlines[3].box.left, px - 1);
    // Risen by half a cycle: by − 0.5 × 1.55 × orb_r.
    EXPECT_EQ(outlines[3].box.top, static_cast<int>(static_cast<int>(150 + 50 * 0.85) - 0.5 * 60 * 1.55) - 1);
}

TEST(EffectsDirect, SparkAtTheStartOfItsPath) {
    DirectRender d;
    d.in.ep2 = 1.0;
    d.particles.sparks = {{0.3, 1.0, 0.0}};
    d.in.i = 0;
    auto trace = d.run(detail::draw_sparks);
    EXPECT_TRUE(steps_of(trace, TraceStep::line).empty());  // all seven points at the centre
    const auto head = steps_of(trace, TraceStep::disc, 0);
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(head[0].box, circle_rect(150, 150, 1));
    EXPECT_EQ(head[0].colour.a, 255);
    EXPECT_TRUE(steps_of(trace, TraceStep::disc, 1).empty());  // no centre glow at frame 0

    // With full dispersion the base angle is kept: at a quarter of its cycle
    // the head lies along 0.3 rad, pulled down by gravity.
    d.particles.sparks = {{0.3, 1.0, 0.25}};
    trace = d.run(detail::draw_sparks);
    const auto heads = steps_of(trace, TraceStep::disc, 0);
    ASSERT_EQ(heads.size(), 1u);
    const double dist = 60 * 1.5 * 0.25, grav = 60 * 0.45 * 0.0625;
    // The distance grows with the phase and the fall with its square: 22.5 px out and 1.69 px
    // down. x is 171.49, cut to 171, and y is 158.34, cut to 158.
    EXPECT_EQ(heads[0].box.left + 1, static_cast<int>(150 + std::cos(0.3) * dist));
    EXPECT_EQ(heads[0].box.top + 1, static_cast<int>(150 + std::sin(0.3) * dist + grav));
    // The centre glow at frame 6: radius max(2, trunc(12.5)) = 12, alpha 90.
    d.in.i = 6;
    const auto glow = steps_of(d.run(detail::draw_sparks), TraceStep::disc, 1);
    ASSERT_EQ(glow.size(), 1u);
    EXPECT_EQ(glow[0].box, circle_rect(150, 150, 12));
    EXPECT_EQ(glow[0].colour.a, 90);
}

TEST_F(Effects, ArrowHeadAtFrame0) {
    struct Case {
        double thickness;
        Point tip;
        int hr, body_w;
    };
    // The tip lies below the orbit point (405, 255) by 7 px at thickness 4 and by 18 px at 10: the
    // head grows, its place on the orbit does not move.
    const Case cases[] = {{4, {405, 262}, 8, 1}, {10, {405, 273}, 11, 3}};
    for (const auto& c : cases) {
        AnimParams p = effect_params("Fleche", 1.0, 4);
        p.thickness = c.thickness;
        const auto trace = trace_frame(picture(), p, 0);
        const auto tri = steps_of(trace, TraceStep::polygon);
        ASSERT_EQ(tri.size(), 1u);
        EXPECT_EQ(tri[0].pts.at(0), c.tip);  // straight right of the centre, pointing down
        EXPECT_EQ(tri[0].colour.a, 255);
        const auto halo = steps_of(trace, TraceStep::disc, 1);
        ASSERT_EQ(halo.size(), 1u);
        EXPECT_EQ(halo[0].box, circle_rect(405, 255, c.hr));
        const auto body = steps_of(trace, TraceStep::disc, 0);
        ASSERT_EQ(body.size(), 36u);
        EXPECT_EQ(body.back().box, circle_rect(405, 255, c.body_w));
        EXPECT_EQ(body.front().colour.a, 0);
    }
    AnimParams p = effect_params("Fleche", 1.0, 4);
    const auto tri = steps_of(trace_frame(picture(), p, 0), TraceStep::polygon).at(0);
    // The two corners fit points equally far from x 405: cutting the fraction moves both to the
    // left, which leaves 4 px on one side and 3 on the other.
    EXPECT_EQ(tri.pts.at(1), (Point{401, 254}));
    EXPECT_EQ(tri.pts.at(2), (Point{408, 254}));
}

TEST_F(Effects, FireworksFlashesAtTheApexes) {
    // Two rockets: their apexes lie 0.6π either side of straight up, a little below the horizontal.
    const AnimParams p = effect_params("Fireworks", 1, 3);
    auto flash = steps_of(trace_frame(picture(), p, 0), TraceStep::disc, 1);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(flash[0].box, circle_rect(354, 289, 72));
    EXPECT_EQ(flash[0].colour.a, 199);
    // Eleven frames on, close to half of the 24-frame cycle, the other rocket flashes.
    flash = steps_of(trace_frame(picture(), p, 11), TraceStep::disc, 1);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(flash[0].box, circle_rect(155, 289, 8));
    EXPECT_EQ(flash[0].colour.a, 22);
    // Every frame uses the same six burst directions.
    const auto parts = detail::make_particles("Fireworks", 1, 3);
    // 5.5 is raised to the least count of six branches, and the number of rockets must not shift
    // the random draws, so exact equality is meant.
    const auto again = detail::make_particles("Fireworks", 6, 5.5);
    EXPECT_EQ(parts.branch_ring1, again.branch_ring1);
    EXPECT_EQ(parts.branch_ring2, again.branch_ring2);
}

// The frame starts unset: what the canvas makes of it must be exactly the
// layers laid over a cleared frame, whatever the memory held before.
TEST(Canvas, AnUnsetFrameEndsAsTheLayersOverTransparency) {
    Image first(30, 20, {10, 20, 30, 0});  // colour under a zero alpha must not show
    for (int x = 0; x < 30; ++x) first.set_pixel(x, 5, {200, 100, 50, static_cast<std::uint8_t>(x * 8)});
    first.set_pixel(3, 7, {1, 2, 3, 255});
    Image second(15, 40, {90, 80, 70, 128});
    struct Case {
        const char* name;
        Point first_at;
        bool lay_second;
    };
    // The second layer covers columns 20 to 34. The first case overlaps it, the third lies wholly
    // to the right of the 50 px frame, and the last runs off the bottom edge.
    for (const Case& c : {Case{"inside", {5, 6}, true}, Case{"over the left and top edges", {-8, -4}, true},
                          Case{"beyond the frame", {60, 0}, true}, Case{"alone", {12, 30}, false}}) {
        Image frame(50, 40, {0xAB, 0xCD, 0xEF, 0x77});
        detail::Canvas canvas(frame, true, nullptr);
        canvas.lay_over_frame(first, c.first_at.x, c.first_at.y);
        if (c.lay_second) canvas.lay_over_frame(second, 20, -3);
        // Called for its effect on frame: pixels that no layer reached are cleared by this point,
        // as the case without layers below shows.
        canvas.frame();
        Image want(50, 40);
        alpha_composite(want, first, c.first_at.x, c.first_at.y);
        if (c.lay_second) alpha_composite(want, second, 20, -3);
        EXPECT_TRUE(frame == want) << c.name;
    }
    Image untouched(8, 8, {1, 1, 1, 1});
    detail::Canvas canvas(untouched, true, nullptr);
    EXPECT_TRUE(canvas.frame() == Image(8, 8));
}

}  // namespace
}  // namespace elvarin
