/*
 * Tests the frame generator from its small parts up to whole animations of 24 frames. The first
 * tests pin the pulse, the canvas geometry and the seeded particle sets by number; the later ones
 * render pictures and compare them byte for byte. Those comparisons set two routes to the same
 * frame against each other: one thread against several, cropped layers against full ones, shared
 * drawing against a frame drawn alone. The last tests cover a picture one pixel high, an empty
 * source and refused parameters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "anim_test_util.h"
#include "animated/effect_catalogue.h"
#include "animated/frame_generator.h"
#include "animated/frame_generator_p.h"
#include "imaging/composite.h"
#include "imaging/resize.h"
#include "support/worker_budget.h"

namespace elvarin {
namespace {

using namespace elvarin::testing;
using detail::frame_pulse;

TEST(FrameGenerator, PulseWidthsForA256Side) {
    // The widths fit a sine over 24 frames, ph = 0.5 + 0.5 * sin(2 * pi * i / 24), with the side
    // scaled by 0.93 + 0.07 * ph and cut to a whole number. Frame 2 has ph 0.75, so 256 * 0.9825 =
    // 251.52 becomes 251. Rounding to nearest would give 252 and fail.
    const int widths[24] = {247, 249, 251, 253, 254, 255, 256, 255, 254, 253, 251, 249,
                            247, 244, 242, 240, 239, 238, 238, 238, 239, 240, 242, 244};
    for (int i = 0; i < 24; ++i) EXPECT_EQ(frame_pulse(i, 256, 256).width, widths[i]) << "frame " << i;
    EXPECT_DOUBLE_EQ(frame_pulse(0, 256, 256).ph, 0.5);
    EXPECT_DOUBLE_EQ(frame_pulse(6, 256, 256).ph, 1.0);
    EXPECT_DOUBLE_EQ(frame_pulse(18, 256, 256).ph, 0.0);
    EXPECT_NEAR(frame_pulse(6, 256, 256).brightness, 1.15, 1e-12);
    EXPECT_NEAR(frame_pulse(18, 256, 256).brightness, 1.035, 1e-12);
    // A 1-px side keeps at least one pixel.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(frame_pulse(i, 256, 1).height, 1);
}

TEST(FrameGenerator, Geometry) {
    struct Case {
        int w, h;
        double margin;
        int fsz;
    };
    // 256x256 and 256x128 share a canvas of 510, so the shorter side has no say there. A margin of
    // 12.9 gives the same canvas as 12. The side of 673 is odd, which makes cx 336 by integer
    // division.
    const Case cases[] = {{256, 256, 12, 510}, {100, 60, 0, 204}, {256, 128, 12, 510},
                          {256, 256, 12.9, 510}, {256, 256, 60, 673}};
    for (const auto& c : cases) {
        EXPECT_EQ(frame_side(c.w, c.h, c.margin), c.fsz) << c.w << "x" << c.h << " m" << c.margin;
        AnimParams p;
        p.margin = c.margin;
        // The job must arrive at the same side as frame_side, since other code may ask for the
        // size without preparing any frames.
        const auto job = detail::prepare_frames(Image(c.w, c.h, {1, 2, 3, 255}), p);
        EXPECT_EQ(job.fsz, c.fsz);
        EXPECT_EQ(job.cx, c.fsz / 2);
    }
    const auto job = detail::prepare_frames(Image(100, 60, {1, 2, 3, 255}), [] {
        AnimParams p;
        p.margin = 0;
        return p;
    }());
    EXPECT_EQ(job.icon_r, 50);
    EXPECT_EQ(job.orb_r, 60);
    EXPECT_EQ(job.cx, 102);
}

TEST(FrameGenerator, ParticleCounts) {
    // Counts are cut to whole numbers and have a lower bound for each kind: 2.7 stars become 4, 4
    // sparks become 6, and 20.9 sparks become 20.
    EXPECT_EQ(detail::make_stars(2.7).size(), 4u);
    EXPECT_EQ(detail::make_stars(16).size(), 16u);
    EXPECT_EQ(detail::make_bubbles(3.2).size(), 4u);
    EXPECT_EQ(detail::make_sparks(4).size(), 6u);
    EXPECT_EQ(detail::make_sparks(20.9).size(), 20u);
    EXPECT_EQ(detail::make_rockets(1).size(), 2u);
    EXPECT_EQ(detail::branch_count(3), 6);
    EXPECT_EQ(detail::branch_count(12), 12);
    // For this effect the first parameter counts rockets and the second branches. Both are below
    // their minimum here, so 1 and 3 turn into 2 and 6.
    const auto p = detail::make_particles("Fireworks", 1, 3);
    EXPECT_EQ(p.rockets.size(), 2u);
    EXPECT_EQ(p.branch_ring1.size(), 6u);
    EXPECT_EQ(p.branch_ring2.size(), 6u);
    EXPECT_TRUE(detail::make_particles("Halo", 14, 0).stars.empty());
}

// Reference values from the reference generator (the same seeding as
// Python's random module), one element at each end of each set.
TEST(FrameGenerator, FirstDrawsPerSeed) {
    // With draws taken in sequence, an extra, missing or reordered draw moves the values that
    // follow it, so the last element guards the whole run and the first one the seed.
    const auto stars = detail::make_stars(16);
    EXPECT_NEAR(stars[0].angle0, 3.6514865401887646, 1e-12);
    EXPECT_NEAR(stars[0].dist_f, 0.9779017982136547, 1e-12);
    EXPECT_NEAR(stars[0].phase_off, 6.064851573625203, 1e-12);
    EXPECT_NEAR(stars[15].angle0, 0.41305057837721965, 1e-12);
    EXPECT_NEAR(stars[15].phase_off, 4.303150731622632, 1e-12);

    const auto bubbles = detail::make_bubbles(14);
    EXPECT_NEAR(bubbles[0].dx, -0.9577789480858567, 1e-12);
    EXPECT_NEAR(bubbles[0].phase_off, 0.6447807510863064, 1e-12);
    EXPECT_NEAR(bubbles[13].dx, 0.963345487079568, 1e-12);
    EXPECT_NEAR(bubbles[13].phase_off, 0.04588509298910648, 1e-12);

    const auto sparks = detail::make_sparks(20);
    EXPECT_NEAR(sparks[0].ang_base, 0.03230161653191416, 1e-12);
    EXPECT_NEAR(sparks[0].speed, 1.3693332662214504, 1e-12);
    EXPECT_NEAR(sparks[0].phase_off, 0.42674278078547345, 1e-12);
    EXPECT_NEAR(sparks[19].ang_base, 5.740076845874394, 1e-12);

    const auto rockets = detail::make_rockets(3);
    EXPECT_NEAR(rockets[0].phase_off, -0.03300428931030902, 1e-12);
    EXPECT_NEAR(rockets[0].ang_off, -1.0131823789723577, 1e-12);
    EXPECT_NEAR(rockets[1].ang_off, 0.013545120904834215, 1e-12);  // the middle apex is straight up
    EXPECT_NEAR(rockets[2].phase_off, 0.6583487234301597, 1e-12);
    // The same rocket gets the same angle jitter whatever the count: 0.0135 is added to a base of
    // 0 among three rockets and to a base of 1 among two.
    const auto two = detail::make_rockets(2);
    EXPECT_NEAR(two[1].phase_off, 0.46747668783762714, 1e-12);  // 0.5 before jitter
    EXPECT_NEAR(two[1].ang_off, 1.0135451209048343, 1e-12);     // 1 before jitter

    // Directions are not wrapped to one turn: the first of ring one is below 0 and the last of
    // both rings is above 2 * pi.
    std::vector<double> r1, r2;
    detail::make_branch_directions(12, r1, r2);
    EXPECT_NEAR(r1[0], -0.5954650030966323, 1e-12);
    EXPECT_NEAR(r1[11], 6.844530555263907, 1e-12);
    EXPECT_NEAR(r2[0], 0.9485516965760974, 1e-12);
    EXPECT_NEAR(r2[11], 6.2870875932559365, 1e-12);
}

TEST(FrameGenerator, BubbleAndRocketBasesBeforeJitter) {
    const auto b = detail::make_bubbles(4);
    // Four bubbles are spread evenly from -1 to 1, a step of 2/3 apart, and jitter may move each
    // by at most 0.08. The extra 1e-12 only absorbs floating-point rounding.
    const double base[4] = {-1, -1.0 / 3, 1.0 / 3, 1};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(b[k].dx, base[k], 0.08 + 1e-12);
    const auto r = detail::make_rockets(2);
    EXPECT_NEAR(r[0].ang_off, -1, 0.07 + 1e-12);
    EXPECT_NEAR(r[0].phase_off, 0, 0.04 + 1e-12);
}

TEST(FrameGenerator, EffectOffShowsOnlyThePulsingPicture) {
    const Image pic = test_picture(40, 30);
    AnimParams p = effect_params("Etincelles", 20, 0.85);
    p.effect_on = false;
    p.margin = 0;
    const auto frames = generate_frames(pic, p);
    ASSERT_EQ(frames.size(), 24u);
    const int fsz = frame_side(40, 30, 0);
    // Frames 0, 6 and 18 are the middle, the widest and the narrowest point of the pulse. The
    // expected frame is rebuilt by hand: resize first, then brighten, then centre with integer
    // division. Another order or rounding would change bytes.
    for (int i : {0, 6, 18}) {
        const auto pulse = frame_pulse(i, 40, 30);
        Image expect(fsz, fsz);
        const Image bright = brightness(resize_lanczos(pic, pulse.width, pulse.height), pulse.brightness);
        alpha_composite(expect, bright, (fsz - bright.width()) / 2, (fsz - bright.height()) / 2);
        EXPECT_TRUE(frames[i] == expect) << "frame " << i;
    }
    // An effect name outside the ten draws nothing either.
    AnimParams unknown = p;
    // The effect is switched on again so that the unknown name alone has to keep anything from
    // being drawn.
    unknown.effect_on = true;
    unknown.effect = "Spirale";
    EXPECT_TRUE(generate_frames(pic, unknown) == frames);
}

TEST(FrameGenerator, DeterministicAndParallelMatchesSingleThread) {
    const Image pic = test_picture(48, 48);
    for (const char* effect : {"Fireworks", "Etoiles", "Scan"}) {
        const AnimParams p = effect_params(effect, effect_row(effect).ep1.def, effect_row(effect).ep2.def);
        const auto a = generate_frames(pic, p);
        const auto b = generate_frames(pic, p);
        std::vector<Image> c;
        {
            // The limit lives only inside these braces, so a and b are made with the usual worker
            // count; c is declared outside to outlast it.
            ScopedWorkerCount one_thread(1);
            c = generate_frames(pic, p);
        }
        EXPECT_TRUE(a == b) << effect;
        EXPECT_TRUE(a == c) << effect;
    }
}

// Cropping layers to what is drawn must not change a single byte.
TEST(FrameGenerator, CroppedLayersMatchFullFrameLayers) {
    const Image pic = test_picture(60, 44);
    for (const auto& row : EFFECTS) {
        const std::string_view effect = row.name;
        for (double margin : {0.0, 20.0}) {
            AnimParams p = effect_params(std::string(effect).c_str(), row.ep1.def, row.ep2.def);
            p.margin = margin;
            // A strong glow and a thick line spread the drawing outwards, which is where a crop
            // box that is too tight would cut something off.
            p.preset = "Neon";
            p.thickness = 7;
            const auto full = generate_frames(pic, p, FrameGenOptions{false});
            const auto cropped = generate_frames(pic, p, FrameGenOptions{true});
            ASSERT_EQ(full.size(), 24u);
            for (int i = 0; i < 24; ++i) ASSERT_TRUE(full[i] == cropped[i]) << effect << " margin " << margin << " frame " << i;
        }
    }
}

// Frames whose effect takes the same steps are drawn once: the steps a
// recording canvas sees are the steps drawing takes, every frame of a group
// draws exactly those (outlines that do not meet in any order), and each
// frame has the bytes it has drawn on its own. The pulse repeats itself, so
// the glow effects share, and the sonar's rings come round every third of
// the cycle in another order.
TEST(FrameGenerator, FramesDrawingAlikeAreDrawnOnceWithTheirOwnBytes) {
    const Image pic = test_picture(60, 44);
    for (const auto& row : EFFECTS) {
        const std::string_view effect = row.name;
        AnimParams p = effect_params(std::string(effect).c_str(), row.ep1.def, row.ep2.def);
        p.preset = "Neon";
        const detail::FrameJob job = detail::prepare_frames(pic, p);
        const auto groups = detail::frames_drawing_alike(job);
        const auto frames = generate_frames(pic, p);
        // Collects the frame numbers of all groups. Sorted, they must read 0 to 23, which shows
        // that no frame is left out and none sits in two groups.
        std::vector<int> seen;
        for (const auto& group : groups) {
            std::vector<detail::TraceStep> first;
            for (int i : group) {
                seen.push_back(i);
                std::vector<detail::TraceStep> drawn;
                const Image alone = detail::render_one_frame(job, i, true, &drawn);
                // Puts outlines that do not meet into a fixed order, so that two frames drawing
                // the same rings in a different sequence still compare equal.
                detail::sort_apart_outlines(drawn, job.fsz);
                ASSERT_TRUE(frames[static_cast<std::size_t>(i)] == alone) << effect << " frame " << i;
                // The group's first frame sets the steps that the others must repeat. It is
                // visited first, so the reference is filled before any comparison.
                if (i == group.front()) first = drawn;
                else ASSERT_TRUE(drawn == first) << effect << " frame " << i << " drawn unlike frame " << group.front();
            }
        }
        std::sort(seen.begin(), seen.end());
        ASSERT_EQ(seen.size(), 24u) << effect;
        for (int i = 0; i < 24; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], i) << effect;
        // Without this check, a grouping that put each frame on its own would pass everything
        // above while saving no work.
        if (effect == "Halo" || effect == "Flash" || effect == "Pulse Sonar") {
            EXPECT_LT(groups.size(), 24u) << effect;
        }
    }
}

TEST(FrameGenerator, OnePixelHighPictureThroughEveryEffect) {
    const Image pic(256, 1, {200, 10, 10, 255});
    for (const auto& row : EFFECTS) {
        const std::string_view effect = row.name;
        const auto frames = generate_frames(pic, effect_params(std::string(effect).c_str(), row.ep1.def, row.ep2.def));
        ASSERT_EQ(frames.size(), 24u) << effect;
        EXPECT_EQ(frames[18].width(), 510) << effect;
        // The picture's row is there on every frame.
        for (int i : {0, 18}) EXPECT_EQ(frames[i].pixel(255, 254).a, 255) << effect << " frame " << i;
    }
}

TEST(FrameGenerator, ErrorsAndEmptySource) {
    const Image pic = test_picture(16, 16);
    AnimParams p;
    // An empty picture is no error: it gives an empty list, whereas bad parameters throw.
    EXPECT_TRUE(generate_frames(Image(), p).empty());
    p.preset = "Strong";
    EXPECT_THROW(generate_frames(pic, p), std::invalid_argument);
    // Parameters are reset before each further case, so that the throw can only come from the one
    // value changed next.
    p = AnimParams{};
    p.fx_hex = "#zz0000";
    EXPECT_THROW(generate_frames(pic, p), std::invalid_argument);
    p = AnimParams{};
    p.tint_icon = true;
    p.icon_hex = "blue";
    EXPECT_ANY_THROW(generate_frames(pic, p));
    p = AnimParams{};
    // NaN compares false with everything, so a plain check against a lower and an upper limit can
    // let it through.
    p.margin = std::nan("");
    EXPECT_THROW(generate_frames(pic, p), std::invalid_argument);
    p = AnimParams{};
    p.margin = 1e7;
    EXPECT_THROW(generate_frames(pic, p), std::invalid_argument);
}

}  // namespace
}  // namespace elvarin
