/*
 * Exports a small animated picture to a temporary folder and checks the names, the records and the
 * files on disk. Names are joined from a base name, an effect slug, a direction and a colour; the
 * first test covers those helpers and the later ones rely on them. The family export lists its
 * files in two parallel vectors, file_names and records, while the single export writes ready
 * frames to one chosen path. A failure is reported in the result's error text, and files written
 * before it stay listed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "anim_test_util.h"
#include "animated/animated_export.h"
#include "animated/frame_generator.h"
#include "platform/settings_file.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using namespace elvarin::testing;

TEST(AnimatedExportNames, SlugsBaseAndFileNames) {
    AnimParams p;
    EXPECT_EQ(animated_file_slug(p), "Halo");
    p.effect = "Pulse Sonar";
    EXPECT_EQ(animated_file_slug(p), "Pulse_Sonar");
    EXPECT_EQ(animated_record_slug(p), "Pulse_Sonar");
    p.effect = "Étoiles filantes";
    // The É leaves nothing behind, not even an underscore, while the space becomes one.
    EXPECT_EQ(animated_file_slug(p), "toiles_filantes");
    p.effect_on = false;
    // With the effect off the two slugs part: the file name still gets a word, the record an empty
    // string.
    EXPECT_EQ(animated_file_slug(p), "anim");
    EXPECT_EQ(animated_record_slug(p), "");
    EXPECT_EQ(export_base_name("/pics/my logo.png"), "my logo");
    EXPECT_EQ(export_base_name("/pics/logo.tar.gz"), "logo.tar");
    EXPECT_EQ(animated_file_name("logo", "Halo", "", ""), "logo_Elvarin_Halo.apng");
    EXPECT_EQ(animated_file_name("logo", "Halo", "NE", ""), "logo_Elvarin_Halo_NE.apng");
    EXPECT_EQ(animated_file_name("logo", "Halo", "", "gris"), "logo_Elvarin_Halo_gris.apng");
    EXPECT_EQ(animated_file_name("logo", "Halo", "SO", "blanc"), "logo_Elvarin_Halo_SO_blanc.apng");
    EXPECT_EQ(animated_file_name("logo", "anim", "", ""), "logo_Elvarin_anim.apng");
}

class AnimatedExport : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so changes to params and files left in dir do
    // not reach the next one.
    ScopedAppData appdata;
    TempDir dir;
    Image picture = test_picture(20, 16);
    AnimParams params = [] {
        AnimParams p;
        p.margin = 0;
        return p;
    }();
    // The generator's own small frames: quicker to write than 128 × 128.
    ApngOptions small_files{false, false};
};

TEST_F(AnimatedExport, DirectionsOnly) {
    const auto out = export_animated_family(picture, "/pics/logo.png", params, true, false, dir.path(), small_files);
    ASSERT_TRUE(out.ok()) << out.error;
    const std::vector<std::string> codes{"N", "NE", "E", "SE", "S", "SO", "O", "NO"};
    ASSERT_EQ(out.file_names.size(), 8u);
    ASSERT_EQ(out.records.size(), 8u);
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(out.file_names[k], "logo_Elvarin_Halo_" + codes[k] + ".apng");
        // Record k describes file k. The direction goes into concept_name, and color_fr stays
        // empty because no colour variant was asked for.
        const auto& r = out.records[k];
        EXPECT_EQ(r.path, (dir.path() / out.file_names[k]).string());
        EXPECT_EQ(r.concept_name, "logo_" + codes[k]);
        EXPECT_FALSE(r.color_fr.has_value());
        EXPECT_TRUE(r.animated);
        EXPECT_EQ(r.effect_slug, "Halo");
        ASSERT_TRUE(r.static_preview_path.has_value());
        EXPECT_TRUE(fs::exists(*r.static_preview_path));
        EXPECT_TRUE(fs::exists(r.path));
    }
    EXPECT_EQ(load_settings().value("last_batch_output_dir", ""), dir.path().string());
}

TEST_F(AnimatedExport, VariantsOnlyDrawSilhouettes) {
    params.effect = "Pulse Sonar";
    params.ep2 = 1.5;
    const auto out = export_animated_family(picture, "/pics/logo.png", params, false, true, dir.path(), ApngOptions{});
    ASSERT_TRUE(out.ok()) << out.error;
    const std::vector<std::string> words{"noir", "gris", "blanc"};
    ASSERT_EQ(out.records.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(out.file_names[k], "logo_Elvarin_Pulse_Sonar_" + words[k] + ".apng");
        EXPECT_EQ(out.records[k].concept_name, "logo");
        // An empty optional compares unequal to a string, so a missing colour fails here without a
        // separate has_value check.
        EXPECT_EQ(out.records[k].color_fr, words[k]);
        EXPECT_EQ(out.records[k].effect_slug, "Pulse_Sonar");
    }
}

TEST_F(AnimatedExport, BothGiveTwentyFourInOrder) {
    params.effect_on = false;
    const auto out = export_animated_family(picture, "/pics/logo.png", params, true, true, dir.path(), small_files);
    ASSERT_TRUE(out.ok()) << out.error;
    ASSERT_EQ(out.file_names.size(), 24u);
    EXPECT_EQ(out.file_names[0], "logo_Elvarin_anim_N_noir.apng");
    EXPECT_EQ(out.file_names[7], "logo_Elvarin_anim_NO_noir.apng");
    EXPECT_EQ(out.file_names[8], "logo_Elvarin_anim_N_gris.apng");
    // Directions run inside colours: index 21 is 2 × 8 + 5, the third colour and the sixth
    // direction.
    EXPECT_EQ(out.file_names[21], "logo_Elvarin_anim_SO_blanc.apng");
    EXPECT_EQ(out.records[21].concept_name, "logo_SO");
    EXPECT_EQ(out.records[21].color_fr, "blanc");
    EXPECT_EQ(out.records[21].effect_slug, "");
}

TEST_F(AnimatedExport, StopsAtTheFirstFailureAndListsWhatWasWritten) {
    // E is third in the order, so N and NE are written before the export meets this directory.
    fs::create_directories(dir / "logo_Elvarin_Halo_E.apng");  // cannot be replaced by a file
    const auto out = export_animated_family(picture, "/pics/logo.png", params, true, false, dir.path(), small_files);
    EXPECT_FALSE(out.ok());
    EXPECT_NE(out.error.find("logo_Elvarin_Halo_E.apng"), std::string::npos) << out.error;
    ASSERT_EQ(out.file_names.size(), 2u);
    EXPECT_EQ(out.records.size(), 2u);
    EXPECT_TRUE(fs::exists(dir / "logo_Elvarin_Halo_N.apng"));
    EXPECT_TRUE(fs::exists(dir / "logo_Elvarin_Halo_NE.apng"));
    // SE comes after E, so its absence shows that the export stopped instead of skipping one file.
    // The earlier files are not removed.
    EXPECT_FALSE(fs::exists(dir / "logo_Elvarin_Halo_SE.apng"));
}

TEST_F(AnimatedExport, SingleFileAppendsTheExtension) {
    const auto frames = generate_frames(picture, params);
    struct Case {
        const char* chosen;
        const char* written;
    };
    // The extension is recognised whatever its case, and a different one is kept, not replaced.
    for (const Case c : {Case{"icon", "icon.apng"}, Case{"ICON.APNG", "ICON.APNG"}, Case{"a.png", "a.png.apng"}}) {
        const auto out = export_animated_single(frames, dir / c.chosen, "/pics/logo.png", params, ApngOptions{});
        ASSERT_TRUE(out.ok()) << out.error;
        EXPECT_EQ(out.file_names, std::vector<std::string>{c.written});
        ASSERT_EQ(out.records.size(), 1u);
        EXPECT_EQ(out.records[0].path, (dir / c.written).string());
        // The record is named after the source picture, not after the chosen file name.
        EXPECT_EQ(out.records[0].concept_name, "logo");
        EXPECT_FALSE(out.records[0].color_fr.has_value());
        EXPECT_EQ(out.folder, dir.path());
        EXPECT_TRUE(fs::exists(dir / c.written));
    }
    // The parent folders do not exist and are not created for the caller, so the write fails.
    const auto failed = export_animated_single(frames, dir / "no" / "such" / "x", "/pics/logo.png", params, ApngOptions{});
    EXPECT_FALSE(failed.ok());
    EXPECT_TRUE(failed.records.empty());
}

}  // namespace
}  // namespace elvarin
