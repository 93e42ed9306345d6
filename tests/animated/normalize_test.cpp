/*
 * Checks normalize_for_catalogue pixel by pixel. The tests paint rectangles on blank frames, hand
 * the frames over and build the expected result by hand: a crop to a square worked out in advance,
 * then a Lanczos resize to the target side. The expected side uses the project's own crop and
 * resize, so what is tested is the choice of the square and the handling of edges, empty input and
 * other targets.
 */
#include <gtest/gtest.h>

#include "animated/animation_files.h"
#include "imaging/composite.h"
#include "imaging/resize.h"
#include "engine/normalize.h"

namespace elvarin {
namespace {

// right and bottom are exclusive, and nothing is clipped here, so callers keep the rectangle
// inside the picture.
void paint(Image& img, Rect r, Rgba c) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) img.set_pixel(x, y, c);
}

struct Case {
    const char* name;
    int w, h;
    std::vector<Rect> content;  // one rectangle per frame
    Rect square;                // the expected crop
};

TEST(Normalize, OneSquareForAllFrames) {
    // The corner case in numbers: the content grows by 15 to (235,245)–(300,300), 65 wide and 55
    // high, so the side is 65 and the top moves up to 235.
    const std::vector<Case> cases{
        // Union (100,120)–(410,400): pad 25, box (75,95)–(435,425), side 360, centre (255,260).
        {"content box padded and squared", 510, 510, {{100, 120, 300, 300}, {200, 250, 410, 400}}, {75, 80, 435, 440}},
        // Touching the left edge: x0 stays 0 and x1 = side.
        {"left edge", 510, 510, {{0, 200, 50, 260}}, {0, 175, 110, 285}},
        // Near the bottom-right corner the square slides inwards.
        {"corner", 300, 300, {{250, 260, 300, 300}}, {235, 235, 300, 300}},
        // Already 128 × 128 and the crop covers everything: no resampling.
        {"fixed icon size", 128, 128, {{2, 2, 126, 126}}, {0, 0, 128, 128}},
    };
    for (const auto& c : cases) {
        std::vector<Image> frames;
        for (std::size_t k = 0; k < c.content.size(); ++k) {
            Image f(c.w, c.h);
            // The red value differs per frame, 20 then 70, so frames returned in the wrong order
            // would not match.
            paint(f, c.content[k], {static_cast<std::uint8_t>(50 * k + 20), 90, 200, 180});
            frames.push_back(f);
        }
        const auto before = frames;
        const auto out = normalize_for_catalogue(frames);
        EXPECT_TRUE(frames == before) << c.name;  // input untouched
        ASSERT_EQ(out.size(), frames.size()) << c.name;
        for (std::size_t k = 0; k < frames.size(); ++k) {
            const Image part = crop(frames[k], c.square);
            const Image expect =
                part.width() == 128 && part.height() == 128 ? part : resize_lanczos(part, 128, 128);
            EXPECT_EQ(out[k].width(), 128);
            EXPECT_EQ(out[k].height(), 128);
            EXPECT_TRUE(out[k] == expect) << c.name << " frame " << k;
        }
    }
}

TEST(Normalize, EmptyFramesAndOtherTargets) {
    EXPECT_TRUE(normalize_for_catalogue({}).empty());
    // With nothing painted there is no content box, yet the frame count and size must hold.
    const std::vector<Image> blank(3, Image(200, 200));
    const auto out = normalize_for_catalogue(blank);
    ASSERT_EQ(out.size(), 3u);
    for (const auto& f : out) {
        EXPECT_EQ(f.width(), 128);
        EXPECT_FALSE(visible_bbox(f).has_value());
    }
    Image one(100, 100);
    paint(one, {40, 40, 60, 60}, {255, 255, 255, 255});
    // margin 0.1 → pad 10: (30,30)–(70,70), side 40.
    const auto small = normalize_for_catalogue({one}, 64, 0.1);
    EXPECT_TRUE(small.at(0) == resize_lanczos(crop(one, {30, 30, 70, 70}), 64, 64));
}

}  // namespace
}  // namespace elvarin
