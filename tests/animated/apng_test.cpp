#include <gtest/gtest.h>

#include <filesystem>

#include "anim_test_util.h"
#include "animated/apng.h"
#include "animated/apng_writer.h"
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

std::string bytes_of(const std::vector<Image>& frames) {
    std::string s;
    for (const auto& f : frames) s.append(reinterpret_cast<const char*>(f.data()), f.byte_size());
    return s;
}

std::vector<Image> small_animation(const char* effect = "Orbite") {
    const auto& row = effect_param_row(effect);
    AnimParams p = effect_params(effect, row.ep1.def, row.ep2.def);
    p.margin = 0;
    return generate_frames(test_picture(24, 20), p);
}

struct Structure {
    int width = 0, height = 0, frames = 0, plays = -1;
    std::vector<int> delays;
    bool crcs_ok = true, sequence_ok = true, order_ok = true;
};

Structure structure_of(const std::string& bytes) {
    Structure s;
    const auto chunks = apng_chunks(bytes);
    if (chunks.empty()) return s;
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
            s.order_ok = s.order_ok && !seen_idat;
        } else if (c.type == "fcTL") {
            s.sequence_ok = s.sequence_ok && be32(c.data.data()) == expect_seq++;
            const int num = be16(c.data.data() + 20), den = be16(c.data.data() + 22);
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
    EXPECT_THROW(encode_apng({}, 80), std::invalid_argument);
    EXPECT_THROW(encode_apng({Image(2, 2), Image(3, 3)}, 80), std::invalid_argument);
}

TEST(ApngWriter, FfmpegDecodesTheSamePixelsPlainAndOptimized) {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    TempDir dir;
    for (const char* effect : {"Scan", "Bulles"}) {
        auto frames = small_animation(effect);
        // A frame identical to the one before (an empty change) and a fully opaque change.
        frames[5] = frames[4];
        for (int x = 0; x < 8; ++x) frames[9].set_pixel(x, 0, {9, 9, 9, 255});
        for (bool optimize : {false, true}) {
            const fs::path path = dir / (std::string(effect) + (optimize ? "_opt" : "") + ".apng");
            const auto bytes = encode_apng(frames, 40, {optimize});
            write_file(path, std::string(bytes.begin(), bytes.end()));
            EXPECT_TRUE(ffmpeg_decode_rgba(path) == bytes_of(frames)) << effect << " optimize " << optimize;
        }
    }
}

class SaveApng : public ::testing::Test {
protected:
    TempDir dir;
    std::vector<Image> frames = small_animation("Etincelles");
};

TEST_F(SaveApng, CastrelleSizeAndDelays) {
    struct Case {
        double delay;
        int written;
    };
    for (const Case c : {Case{12.7, 20}, Case{80.9, 80}, Case{400, 400}}) {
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
    EXPECT_EQ(entries, 2);
}

TEST_F(SaveApng, KeptFramesAreReplacedByTheLastExport) {
    ApngOptions keep{true, true};
    save_apng(frames, dir / "a.apng", 80, keep);
    const auto other = small_animation("Halo");
    save_apng(other, dir / "b.apng", 80, keep);
    const auto normalized = normalize_for_catalogue(other);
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
    EXPECT_ANY_THROW(save_apng(frames, out, 80, ApngOptions{}));
    EXPECT_FALSE(fs::exists(out));
    // An existing file is replaced whole.
    write_file(dir / "x.apng", "old");
    save_apng(frames, dir / "x.apng", 80, ApngOptions{});
    EXPECT_EQ(structure_of(read_file(dir / "x.apng")).frames, 24);
}

TEST_F(SaveApng, StaticPreview) {
    EXPECT_EQ(static_preview_path_for("/a/b/logo.apng"), fs::path("/a/b/logo_static_preview.png"));
    EXPECT_EQ(static_preview_path_for("/a/ICON.APNG"), fs::path("/a/ICON_static_preview.png"));
    const auto path = write_static_preview(frames, dir / "logo.apng", ApngOptions{});
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, dir / "logo_static_preview.png");
    EXPECT_TRUE(decode_image_file(*path) == normalize_for_catalogue(frames)[12]);
    const auto raw = write_static_preview(frames, dir / "raw.apng", ApngOptions{false, false});
    ASSERT_TRUE(raw.has_value());
    EXPECT_TRUE(decode_image_file(*raw) == frames[12]);

    std::string logged;
    const auto failed = write_static_preview(frames, dir / "nowhere" / "x.apng", ApngOptions{},
                                                 [&](const std::string& line) { logged = line; });
    EXPECT_FALSE(failed.has_value());
    EXPECT_EQ(logged.rfind("  ⚠ Frame statique non générée : ", 0), 0u) << logged;
}

}  // namespace
}  // namespace elvarin
