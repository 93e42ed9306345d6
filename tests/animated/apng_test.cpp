/*
 * Checks the APNG writer and the export functions on small generated animations. Written bytes are
 * split into chunks and examined for structure, then decoded twice over: by ffmpeg when it is
 * installed, and by a small compositor here that replays each frame's rectangle, blend and
 * disposal. Both results are compared with the source frames pixel for pixel, in the default and
 * the optimised mode. The last group works on files in a temporary folder: sizes, delays, kept
 * frames, failures and the static preview.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <filesystem>

#include "anim_test_util.h"
#include "animated/animation_files.h"
#include "animated/apng_encoder.h"
#include "animated/effect_catalogue.h"
#include "animated/frame_generator.h"
#include "apng_check.h"
#include "imaging/codec.h"
#include "support/test_env.h"
#include "engine/normalize.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using namespace elvarin::testing;

// Joins the frames in order with nothing between them, the layout ffmpeg's raw RGBA output has, so
// the two strings compare directly.
std::string bytes_of(const std::vector<Image>& frames) {
    std::string s;
    for (const auto& f : frames) s.append(reinterpret_cast<const char*>(f.data()), f.byte_size());
    return s;
}

// Uses the effect's default parameters with no margin. The tests below count on 24 frames from it.
std::vector<Image> small_animation(const char* effect = "Orbite") {
    const auto& row = effect_row(effect);
    AnimParams p = effect_params(effect, row.ep1.def, row.ep2.def);
    p.margin = 0;
    return generate_frames(test_picture(24, 20), p);
}

// The flags start true and are cleared by a chunk that breaks a rule, so bytes that cannot be
// split show up as zero frames and plays of -1, not as a false flag.
struct Structure {
    int width = 0, height = 0, frames = 0, plays = -1;
    std::vector<int> delays;
    bool crcs_ok = true, sequence_ok = true, order_ok = true;
};

Structure structure_of(const std::string& bytes) {
    Structure s;
    const auto chunks = apng_chunks(bytes);
    if (chunks.empty()) return s;
    // fcTL and fdAT chunks share one run of numbers starting at 0, so a single counter covers
    // both.
    std::uint32_t expect_seq = 0;
    bool seen_idat = false;
    s.order_ok = chunks.front().type == "IHDR" && chunks.back().type == "IEND";
    for (const auto& c : chunks) {
        s.crcs_ok = s.crcs_ok && c.crc_ok;
        if (c.type == "IHDR") {
            s.width = static_cast<int>(be32(c.data.data()));
            s.height = static_cast<int>(be32(c.data.data() + 4));
        } else if (c.type == "acTL") {
            s.frames = static_cast<int>(be32(c.data.data()));
            s.plays = static_cast<int>(be32(c.data.data() + 4));
            // The animation header must come before the first image data, or a decoder treats the
            // file as a still picture.
            s.order_ok = s.order_ok && !seen_idat;
        } else if (c.type == "fcTL") {
            // After a first mismatch the && stops evaluating and the counter stands still; the
            // flag then stays false to the end.
            s.sequence_ok = s.sequence_ok && be32(c.data.data()) == expect_seq++;
            const int num = be16(c.data.data() + 20), den = be16(c.data.data() + 22);
            // A delay is a fraction of a second, so 80/1000 is recorded as 80 ms. Another
            // denominator becomes -1 and fails the comparison with the expected delays.
            s.delays.push_back(den == 1000 ? num : -1);
        } else if (c.type == "fdAT") {
            s.sequence_ok = s.sequence_ok && be32(c.data.data()) == expect_seq++;
            s.order_ok = s.order_ok && seen_idat;
        } else if (c.type == "IDAT") {
            seen_idat = true;
        }
    }
    return s;
}

TEST(ApngWriter, ChunkStructure) {
    const auto frames = small_animation();
    const auto bytes = encode_apng(frames, 80);
    const std::string s(bytes.begin(), bytes.end());
    const Structure st = structure_of(s);
    EXPECT_EQ(st.width, frames[0].width());
    EXPECT_EQ(st.height, frames[0].height());
    EXPECT_EQ(st.frames, 24);
    EXPECT_EQ(st.plays, 0);  // loops for ever
    EXPECT_EQ(st.delays, std::vector<int>(24, 80));
    EXPECT_TRUE(st.crcs_ok);
    EXPECT_TRUE(st.sequence_ok);
    EXPECT_TRUE(st.order_ok);
    // Same frames, same bytes.
    EXPECT_EQ(encode_apng(frames, 80), bytes);
    // An empty list and frames of unequal size are refused with an exception, not written as a
    // broken file.
    EXPECT_THROW(encode_apng({}, 80), std::invalid_argument);
    EXPECT_THROW(encode_apng({Image(2, 2), Image(3, 3)}, 80), std::invalid_argument);
}

TEST(ApngWriter, FfmpegDecodesTheSamePixelsPlainAndOptimized) {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    TempDir dir;
    for (const char* effect : {"Scan", "Bulles", "Etoiles", "Orbite"}) {
        auto frames = small_animation(effect);
        // A frame identical to the one before (an empty change) and a fully opaque change.
        frames[5] = frames[4];
        // Eight opaque pixels in the top row, on one frame alone, so the change must appear at
        // frame 9 and be undone at frame 10.
        for (int x = 0; x < 8; ++x) frames[9].set_pixel(x, 0, {9, 9, 9, 255});
        for (bool optimize : {false, true}) {
            const fs::path path = dir / (std::string(effect) + (optimize ? "_opt" : "") + ".apng");
            const auto bytes = encode_apng(frames, 40, {optimize});
            write_file(path, std::string(bytes.begin(), bytes.end()));
            EXPECT_TRUE(ffmpeg_decode_rgba(path) == bytes_of(frames)) << effect << " optimize " << optimize;
        }
    }
}

// A viewer that composites as the APNG format says, written from its rules:
// each frame's rectangle is unfiltered, drawn over the canvas (replacing it,
// or blended where the pixel is opaque; a translucent blended pixel would
// depend on each viewer's rounding and is reported), the canvas shown, then
// disposed of. Also counts the operations used.
struct Composited {
    std::vector<Image> shown;
    // Indexed by the disposal code of the frame: 0 leaves the canvas, 1 clears the rectangle, 2
    // restores what was there before.
    int dispose_counts[3] = {0, 0, 0};
    int blend_over = 0;
    bool translucent_blend = false;
};

// Undoes the PNG row filters for 4-byte pixels. Each row is one filter byte followed by w * 4
// bytes, and rows must be handled top to bottom because a prediction reads bytes already restored.
std::vector<std::uint8_t> unfilter(const std::vector<std::uint8_t>& s, int w, int h) {
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> out(row * h);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t type = s[y * (row + 1)];
        for (std::size_t i = 0; i < row; ++i) {
            // Left, above and above-left neighbours; those outside the rectangle count as 0.
            const int a = i >= 4 ? out[y * row + i - 4] : 0;
            const int b = y ? out[(y - 1) * row + i] : 0;
            const int c = y && i >= 4 ? out[(y - 1) * row + i - 4] : 0;
            int pred = 0;
            if (type == 1) pred = a;
            if (type == 2) pred = b;
            if (type == 3) pred = (a + b) / 2;
            if (type == 4) {
                // Paeth picks the neighbour closest to a + b - c, ties going to a, then b. With a
                // = 10, b = 20, c = 12, p is 18 and the distances are 8, 2 and 6, so b is used.
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                pred = (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
            }
            // The cast keeps the sum modulo 256, as the filter requires: 250 + 10 gives 4.
            out[y * row + i] = static_cast<std::uint8_t>(s[y * (row + 1) + 1 + i] + pred);
        }
    }
    return out;
}

// Needs bytes that split into chunks, since the canvas size is read from the first one unchecked.
Composited composite(const std::string& bytes) {
    Composited r;
    const auto chunks = apng_chunks(bytes);
    const int w = static_cast<int>(be32(chunks.front().data.data())), h = static_cast<int>(be32(chunks.front().data.data() + 4));
    Image canvas(w, h);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].type != "fcTL") continue;
        const auto* d = chunks[i].data.data();
        const int fw = static_cast<int>(be32(d + 4)), fh = static_cast<int>(be32(d + 8));
        const int fx = static_cast<int>(be32(d + 12)), fy = static_cast<int>(be32(d + 16));
        const int dispose = d[24], blend = d[25];
        // Relies on the writer putting a frame's whole compressed data in the one chunk right
        // after its fcTL.
        const auto& data = chunks[i + 1];
        // An fdAT chunk opens with its 4-byte sequence number, which is not part of the zlib
        // stream; IDAT has none.
        const std::size_t skip = data.type == "fdAT" ? 4 : 0;
        // One filter byte per row is counted in: a 5 × 3 rectangle needs 3 * 21 = 63 bytes.
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(fh) * (fw * 4 + 1));
        uLongf n = static_cast<uLongf>(raw.size());
        EXPECT_EQ(uncompress(raw.data(), &n, data.data.data() + skip, static_cast<uLong>(data.data.size() - skip)), Z_OK);
        const auto px = unfilter(raw, fw, fh);
        // Saved before drawing, because disposal code 2 has to bring back the canvas as it was
        // without this frame.
        const Image before = canvas;
        for (int y = 0; y < fh; ++y) {
            for (int x = 0; x < fw; ++x) {
                const std::uint8_t* p = px.data() + (static_cast<std::size_t>(y) * fw + x) * 4;
                const Rgba c{p[0], p[1], p[2], p[3]};
                // When blending over, a fully transparent pixel leaves the canvas as it is; when
                // replacing, it erases.
                if (blend == 0 || c.a == 255) canvas.set_pixel(fx + x, fy + y, c);
                else if (c.a != 0) r.translucent_blend = true;
            }
        }
        // The viewer sees the canvas before disposal, which affects what the next frame is drawn
        // on.
        r.shown.push_back(canvas);
        r.dispose_counts[dispose] += 1;
        r.blend_over += blend;
        if (dispose == 1) {
            for (int y = 0; y < fh; ++y)
                for (int x = 0; x < fw; ++x) canvas.set_pixel(fx + x, fy + y, {});
        } else if (dispose == 2) {
            canvas = before;
        }
    }
    return r;
}

// Frames that call for every operation: a frame shown again after one other
// (dispose "previous"), content that vanishes (dispose "background"), an
// opaque change over an unchanged background (blend over), a frame equal to
// the one before.
std::vector<Image> operation_sequence() {
    std::vector<Image> f;
    const auto base = small_animation("Bulles");
    Image a = base[0];
    f.push_back(a);
    Image b = a;
    // Covers x 3 to 10 and y 2 to 8, so the block is 8 wide and 7 high; the rectangle test below
    // expects that width.
    for (int y = 2; y < 9; ++y)
        for (int x = 3; x < 11; ++x) b.set_pixel(x, y, {200, 30, 30, 255});
    f.push_back(b);
    f.push_back(a);
    f.push_back(a);
    // A wholly transparent frame: everything drawn so far has to go, which blending over cannot
    // do.
    f.push_back(Image(a.width(), a.height()));
    f.push_back(base[6]);
    f.push_back(base[7]);
    return f;
}

// Two opaque dots at opposite corners of a noisy opaque picture, moving: the
// changed rectangle is nearly all unchanged noise, which blending over stores
// as transparent pixels.
std::vector<Image> dots_over_noise() {
    Image noise(32, 24);
    // The fixed seed and the unsigned arithmetic, which wraps modulo 2^32, give the same noise on
    // every run.
    std::uint32_t state = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            noise.set_pixel(x, y, {static_cast<std::uint8_t>(state >> 24), static_cast<std::uint8_t>(state >> 16),
                                   static_cast<std::uint8_t>(state >> 8), 255});
        }
    std::vector<Image> f{noise};
    for (int step = 0; step < 3; ++step) {
        // Starting from the plain noise removes the previous dots. Between steps 0 and 1 the
        // changed rectangle spans x 1 to 30 and y 1 to 22, 660 pixels, of which at most four
        // differ.
        Image g = noise;
        g.set_pixel(1 + step, 1, {255, 0, 0, 255});
        g.set_pixel(30 - step, 22, {0, 0, 255, 255});
        f.push_back(g);
    }
    return f;
}

TEST(ApngWriter, CompositingViewerShowsExactlyOurFrames) {
    std::vector<std::vector<Image>> sets;
    for (const char* effect : {"Halo", "Fireworks", "Flash", "Pulse Sonar"}) sets.push_back(small_animation(effect));
    sets.push_back(operation_sequence());
    sets.push_back(dots_over_noise());
    // A single frame, the shortest animation accepted, with no later frame to dispose for.
    sets.push_back({test_picture(5, 3)});
    int disposes[3] = {0, 0, 0}, over = 0;
    for (const auto& frames : sets) {
        for (bool optimize : {false, true}) {
            const auto bytes = encode_apng(frames, 80, {optimize});
            const Composited c = composite(std::string(bytes.begin(), bytes.end()));
            ASSERT_EQ(c.shown.size(), frames.size());
            for (std::size_t k = 0; k < frames.size(); ++k) EXPECT_TRUE(c.shown[k] == frames[k]) << "frame " << k << " optimize " << optimize;
            EXPECT_FALSE(c.translucent_blend);
            EXPECT_EQ(encode_apng(frames, 80, {optimize}), bytes);  // same frames, same bytes
            // The default mode is left out of the tally, so the checks at the end speak for the
            // optimised search alone.
            if (optimize) {
                for (int d = 0; d < 3; ++d) disposes[d] += c.dispose_counts[d];
                over += c.blend_over;
            }
        }
    }
    // The optimised search really uses every operation somewhere.
    EXPECT_GT(disposes[1], 0);
    EXPECT_GT(disposes[2], 0);
    EXPECT_GT(over, 0);
}

// The optimised search ranks its choices by estimates; whatever they pick, the
// option must never cost bytes against the default file.
TEST(ApngWriter, OptimizedFileIsNeverLargerThanTheDefault) {
    std::vector<std::pair<std::string, std::vector<Image>>> sets{{"operations", operation_sequence()}};
    // Takes in every effect of the catalogue, so a newly added one is covered without touching
    // this test.
    for (const auto& e : EFFECTS) sets.emplace_back(e.name, small_animation(std::string(e.name).c_str()));
    for (const auto& [name, frames] : sets) {
        EXPECT_LE(encode_apng(frames, 80, {true}).size(), encode_apng(frames, 80, {false}).size()) << name;
    }
}

TEST(ApngWriter, DefaultStoresOnlyTheChangedRectangles) {
    const auto frames = operation_sequence();
    const auto bytes = encode_apng(frames, 80);
    std::vector<int> widths;
    // The rectangle's width is the second 32-bit field of fcTL, after the sequence number.
    for (const auto& c : apng_chunks(std::string(bytes.begin(), bytes.end())))
        if (c.type == "fcTL") widths.push_back(static_cast<int>(be32(c.data.data() + 4)));
    ASSERT_EQ(widths.size(), frames.size());
    EXPECT_EQ(widths[0], frames[0].width());
    EXPECT_EQ(widths[1], 8);  // only the red block changed
    // Frame 3 repeats frame 2, and a frame rectangle may not be empty in APNG.
    EXPECT_EQ(widths[3], 1);  // nothing changed: one pixel
}

class SaveApng : public ::testing::Test {
protected:
    // GoogleTest builds the fixture anew for each test, so files from one test are not seen by
    // another.
    TempDir dir;
    std::vector<Image> frames = small_animation("Etincelles");
};

TEST_F(SaveApng, CastrelleSizeAndDelays) {
    struct Case {
        double delay;
        int written;
    };
    // Fractions are dropped and short delays raised: 80.9 is written as 80, 12.7 as 20.
    for (const Case c : {Case{12.7, 20}, Case{80.9, 80}, Case{400, 400}}) {
        // Each round overwrites the same file, so the ffmpeg checks after the loop read the 400 ms
        // version.
        const fs::path out = dir / "logo.apng";
        save_apng(frames, out, c.delay, ApngOptions{});
        const Structure st = structure_of(read_file(out));
        EXPECT_EQ(st.width, 128);
        EXPECT_EQ(st.height, 128);
        EXPECT_EQ(st.frames, 24);
        EXPECT_EQ(st.delays, std::vector<int>(24, c.written)) << c.delay;
    }
    if (have_ffmpeg()) {
        EXPECT_TRUE(ffmpeg_decode_rgba(dir / "logo.apng") == bytes_of(normalize_for_catalogue(frames)));
        std::string expect = "128x128\n";
        for (int i = 0; i < 24; ++i) expect += "0.400000\n";
        EXPECT_EQ(ffprobe_summary(dir / "logo.apng"), expect);
    }
    // Without the option the frames keep the generator's size.
    save_apng(frames, dir / "big.apng", 80, ApngOptions{false, false});
    EXPECT_EQ(structure_of(read_file(dir / "big.apng")).width, frames[0].width());
    // Nothing but the two files: no temporary file left, no kept frames.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    // The three rounds share one name, so logo.apng counts once beside big.apng.
    EXPECT_EQ(entries, 2);
}

TEST_F(SaveApng, KeptFramesAreReplacedByTheLastExport) {
    ApngOptions keep{true, true};
    save_apng(frames, dir / "a.apng", 80, keep);
    const auto other = small_animation("Halo");
    // The second export must replace the kept frames of the first, although the two animations
    // have different names.
    save_apng(other, dir / "b.apng", 80, keep);
    const auto normalized = normalize_for_catalogue(other);
    // First, middle and last of the 24 frames; numbering starts at 0, so frame_024.png must not
    // exist.
    for (int i : {0, 12, 23}) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%03d.png", i);
        const fs::path f = dir / "frames_temp" / name;
        ASSERT_TRUE(fs::exists(f)) << name;
        EXPECT_TRUE(decode_image_file(f) == normalized[i]) << name;
    }
    EXPECT_FALSE(fs::exists(dir / "frames_temp" / "frame_024.png"));
}

TEST_F(SaveApng, FailureLeavesNothingUnderTheName) {
    const fs::path out = dir / "missing" / "x.apng";
    // The parent folder does not exist, so the save must throw and not create it with a partial
    // file.
    EXPECT_ANY_THROW(save_apng(frames, out, 80, ApngOptions{}));
    EXPECT_FALSE(fs::exists(out));
    // An existing file is replaced whole.
    write_file(dir / "x.apng", "old");
    save_apng(frames, dir / "x.apng", 80, ApngOptions{});
    EXPECT_EQ(structure_of(read_file(dir / "x.apng")).frames, 24);
}

TEST_F(SaveApng, StaticPreview) {
    EXPECT_EQ(static_preview_path_for("/a/b/logo.apng"), fs::path("/a/b/logo_static_preview.png"));
    // The extension is recognised whatever its case, while the rest of the name keeps its own.
    EXPECT_EQ(static_preview_path_for("/a/ICON.APNG"), fs::path("/a/ICON_static_preview.png"));
    const auto path = write_static_preview(frames, dir / "logo.apng", ApngOptions{});
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, dir / "logo_static_preview.png");
    // The preview is frame 12 of 24, the middle one, at the same size as the exported frames.
    EXPECT_TRUE(decode_image_file(*path) == normalize_for_catalogue(frames)[12]);
    const auto raw = write_static_preview(frames, dir / "raw.apng", ApngOptions{false, false});
    ASSERT_TRUE(raw.has_value());
    EXPECT_TRUE(decode_image_file(*raw) == frames[12]);

    std::string logged;
    // Unlike the export, a failed preview does not throw: it returns an empty optional and passes
    // a line to the callback.
    const auto failed = write_static_preview(frames, dir / "nowhere" / "x.apng", ApngOptions{},
                                                 [&](const std::string& line) { logged = line; });
    EXPECT_FALSE(failed.has_value());
    // rfind with position 0 tests for a prefix, leaving the reason that follows free to vary.
    EXPECT_EQ(logged.rfind("  ⚠ Frame statique non générée : ", 0), 0u) << logged;
}

}  // namespace
}  // namespace elvarin
