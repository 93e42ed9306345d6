// The run one picture at a time: files, records, the policy, failures, the
// refused outputs and the exact log.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <iterator>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "batch/batch_engine.h"
#include "batch/batch_lanes.h"
#include "batch/batch_naming.h"
#include "batch/batch_precheck.h"
#include "fixed/frame_catalogue.h"
#include "imaging/codec.h"
#include "batch/batch_test_text.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A small opaque disc on transparency: something every effect and frame can draw around.
fs::path make_picture(const fs::path& path, int side = 32, Rgba colour = {200, 40, 40, 255}) {
    // The centre lies between pixels for an even side, so the disc is symmetric. A side of 32
    // gives a centre of 15.5 and a radius of 12.8.
    Image img(side, side);
    const double c = (side - 1) / 2.0, r = side * 0.4;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if ((x - c) * (x - c) + (y - c) * (y - c) <= r * r) img.set_pixel(x, y, colour);
    // The parent is created here so that tests can place pictures in subfolders that do not exist
    // yet.
    fs::create_directories(path.parent_path());
    write_png_file(img, path);
    return path;
}

// Drops the level and time of each line, so that logs can be compared or searched by wording
// alone.
std::vector<std::string> texts(const std::vector<LogLine>& log) {
    std::vector<std::string> out;
    for (const auto& l : log) out.push_back(l.text);
    return out;
}

// The log joins the start lines, the lines of the pictures and the end lines in that order, and
// tests index into it by position. The run is kept too, for what the end does not carry, such as
// the durations.
struct Outcome {
    std::vector<LogLine> log;
    BatchRun run;
    BatchEnd end;
};

// The whole run as the progress window drives it, one picture after another.
Outcome run_all(BatchJob job) {
    // The job is moved into the engine, so from here on it must be read through engine.job().
    BatchEngine engine(std::move(job));
    Outcome o{engine.start_lines(), BatchRun(engine.total()), {}};
    // The loop ends because adding a result, good or bad, moves the run on to the next index.
    while (!o.run.finished()) {
        PictureResult r = engine.process_picture(o.run.next_index());
        o.log.insert(o.log.end(), r.log.begin(), r.log.end());
        o.run.add(r);
    }
    // Finish comes after the last add: it builds the totals, the status line and the closing log
    // lines from the results collected so far.
    o.end = o.run.finish(engine.job());
    o.log.insert(o.log.end(), o.end.lines.begin(), o.end.lines.end());
    return o;
}

// An empty output folder means that outputs go beside their sources, so none is created for it.
// The suffix is worked out last because it depends on the mode and frame set above; a test that
// changes the frame afterwards must work it out again.
BatchJob fixed_job(std::vector<fs::path> pictures, const fs::path& out) {
    if (!out.empty()) fs::create_directories(out);
    BatchJob job;
    job.mode = BatchMode::fixed;
    job.pictures = std::move(pictures);
    job.output_folder = out;
    job.fixed.frame_type = "Halo classique";
    job.fixed.fp2 = 4.0;
    job.suffix = automatic_suffix(job);
    return job;
}

// Leaves the effect at its default, which gives the suffix "_Elvarin_Halo". As with fixed_job,
// changing the effect later calls for a new automatic suffix.
BatchJob anim_job(std::vector<fs::path> pictures, const fs::path& out) {
    if (!out.empty()) fs::create_directories(out);
    BatchJob job;
    job.mode = BatchMode::anim;
    job.pictures = std::move(pictures);
    job.output_folder = out;
    job.suffix = automatic_suffix(job);
    return job;
}

// Reads a big-endian 32-bit number. Going through uint8_t first matters where char is signed: a
// byte of 0x80 or more would otherwise widen to a negative value and fill the upper bits. The
// caller must make sure that four bytes are there.
std::uint32_t be32(const std::string& s, std::size_t at) {
    return (std::uint32_t(std::uint8_t(s[at])) << 24) | (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
}

// Number of frames and the first frame's delay in ms, from the APNG's chunks.
std::pair<std::uint32_t, double> apng_frames_and_delay(const fs::path& p) {
    const std::string bytes = testing::read_file(p);
    std::uint32_t frames = 0;
    double delay = -1;
    // Starts after the 8-byte PNG signature and needs 8 more bytes for a chunk's length and type.
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t len = be32(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        // The chunk's data starts 8 bytes after its length field, and acTL opens with the frame
        // count.
        if (type == "acTL") frames = be32(bytes, at + 8);
        // A delay still below zero means no frame header has been read, so later ones leave the
        // first value alone.
        if (type == "fcTL" && delay < 0) {
            // The delay fraction follows five 4-byte fields (sequence number, width, height and
            // two offsets), hence 20 bytes into the data for the numerator and 22 for the
            // denominator.
            const unsigned num = (std::uint8_t(bytes[at + 8 + 20]) << 8) | std::uint8_t(bytes[at + 8 + 21]);
            unsigned den = (std::uint8_t(bytes[at + 8 + 22]) << 8) | std::uint8_t(bytes[at + 8 + 23]);
            // In an APNG a zero denominator stands for hundredths of a second; without this line
            // the division below would give a wrong delay.
            if (den == 0) den = 100;
            // The result is in milliseconds: a fraction of 12/100 gives 120.
            delay = 1000.0 * num / den;
        }
        // Twelve covers the length, the type and the trailing CRC, four bytes each; the data
        // length is added to reach the next chunk.
        at += 12 + len;
    }
    return {frames, delay};
}

Image read_png(const fs::path& p) {
    const std::string s = testing::read_file(p);
    return decode_png(std::vector<std::uint8_t>(s.begin(), s.end()));
}

// The file count is the number of directions, 8 or 1, times the number of colours, 3 or 1.
struct Shape {
    bool rotate, variants;
    std::size_t files;
};
const Shape SHAPES[] = {{false, false, 1}, {true, false, 8}, {false, true, 3}, {true, true, 24}};

// The loops rebuild the expected order, directions outside and colours inside, while k walks the
// records and the file names together. Both lists must therefore line up entry for entry.
TEST(BatchRun, FixedModeNamesAndRecordsForAllFourShapes) {
    for (const Shape& shape : SHAPES) {
        // A new folder for each shape keeps the files of one run from turning up as existing
        // outputs in the next.
        TempDir dir;
        auto job = fixed_job({make_picture(dir / "in" / "arrow.png")}, dir / "out");
        job.prefix = "pre_";
        job.fixed.rotate = shape.rotate;
        job.fixed.variants = shape.variants;
        const Outcome o = run_all(job);
        const auto& recs = o.end.summary.records;
        ASSERT_EQ(recs.size(), shape.files);
        ASSERT_EQ(o.end.summary.file_names.size(), shape.files);
        EXPECT_EQ(o.end.summary.ok, 1u);
        std::size_t k = 0;
        // Without rotation a single empty code stands for the direction, and an empty word does
        // the same for the colour below, so one pair of loops covers the four shapes.
        for (const std::string_view code : shape.rotate ? std::vector<std::string_view>{"N", "NE", "E", "SE", "S", "SO", "O", "NO"}
                                                         : std::vector<std::string_view>{""}) {
            for (const std::string_view word :
                 shape.variants ? std::vector<std::string_view>{"noir", "gris", "blanc"} : std::vector<std::string_view>{""}) {
                const std::string name = output_file_name(BatchMode::fixed, "pre_", "arrow", "_Elvarin_Halo_classique", code, word);
                const IconRecord& r = recs[k];
                EXPECT_EQ(o.end.summary.file_names[k], name);
                // Records carry absolute paths, so they do not depend on the working directory.
                EXPECT_EQ(fs::path(r.path), fs::absolute(dir / "out" / name));
                // The concept name holds the prefix, the stem and the direction. The suffix is
                // left out, and the colour goes into color_fr.
                EXPECT_EQ(r.concept_name, code.empty() ? "pre_arrow" : "pre_arrow_" + std::string(code));
                // No variant is recorded as an absent value, not as an empty string.
                EXPECT_EQ(r.color_fr, word.empty() ? std::nullopt : std::optional<std::string>(word));
                EXPECT_FALSE(r.animated);
                EXPECT_EQ(r.frame_variant, "encercle");
                const Image icon = read_png(r.path);
                // The source is 32 pixels wide, so 128 shows that the icon size does not follow
                // the picture.
                EXPECT_EQ(icon.width(), 128);
                EXPECT_EQ(icon.height(), 128);
                ++k;
            }
        }
    }
}

TEST(BatchRun, FixedVariantsPaintIconAndFrameInTheVariantColour) {
    TempDir dir;
    auto job = fixed_job({make_picture(dir / "a.png")}, dir / "out");
    job.fixed.variants = true;
    job.fixed.frame_on = false;
    // The suffix made by fixed_job still names the frame; it has to be worked out again now that
    // the frame is off.
    job.suffix = automatic_suffix(job);
    const Outcome o = run_all(job);
    ASSERT_EQ(o.end.summary.records.size(), 3u);
    EXPECT_EQ(o.end.summary.file_names[0], "a_Elvarin_sans_encadrement_noir.png");
    EXPECT_EQ(o.end.summary.records[0].frame_variant, "sans_cadre");
    // The grey variant is a grey silhouette (Lanczos ringing only near the rim).
    const Image grey = read_png(o.end.summary.records[1].path);
    // Counts opaque pixels within one level of 0x80. The disc's radius is 0.4 of the side, about
    // 37 pixels once drawn 93 wide, so some 4300 pixels are expected and the limit of 1000 leaves
    // wide room for the rim.
    int solid = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            if (Rgba p = grey.pixel(x, y); p.a > 0) {
                // Equal channels are asked of each visible pixel, rim included, because a trace of
                // the red source would show there first. The exact grey level is asked of opaque
                // pixels alone.
                EXPECT_EQ(p.r, p.g);
                EXPECT_EQ(p.g, p.b);
                if (p.a == 255 && std::abs(p.r - 0x80) <= 1) ++solid;
            }
    EXPECT_GT(solid, 1000);
}

TEST(BatchRun, AnimModeNamesRecordsAndPreviewsForAllFourShapes) {
    for (const Shape& shape : SHAPES) {
        TempDir dir;
        auto job = anim_job({make_picture(dir / "arrow.png", 12)}, dir / "out");
        job.anim.effect = "Pulse Sonar";
        job.anim.ep1 = 2;
        job.anim.ep2 = 1.5;
        job.anim.delay = 120;
        job.anim.rotate = shape.rotate;
        job.anim.variants = shape.variants;
        // Must follow the change of effect, or the names would still say Halo.
        job.suffix = automatic_suffix(job);
        const Outcome o = run_all(job);
        const auto& recs = o.end.summary.records;
        ASSERT_EQ(recs.size(), shape.files) << shape.rotate << shape.variants;
        // Checking the first and last names pins both ends of the order: N with noir, and NO with
        // blanc, when both switches are on.
        EXPECT_EQ(o.end.summary.file_names.front(),
                  output_file_name(BatchMode::anim, "", "arrow", "_Elvarin_Pulse_Sonar", shape.rotate ? "N" : "",
                                   shape.variants ? "noir" : ""));
        EXPECT_EQ(o.end.summary.file_names.back(),
                  output_file_name(BatchMode::anim, "", "arrow", "_Elvarin_Pulse_Sonar", shape.rotate ? "NO" : "",
                                   shape.variants ? "blanc" : ""));
        for (const auto& r : recs) {
            EXPECT_TRUE(r.animated);
            // The record's slug keeps its space and is in lower case, whereas the file name has
            // "Pulse_Sonar".
            EXPECT_EQ(r.effect_slug, "pulse sonar");
            ASSERT_TRUE(r.static_preview_path);
            // Five is the length of ".apng", so the preview's name is the animation's path with
            // that ending replaced.
            EXPECT_EQ(*r.static_preview_path,
                      r.path.substr(0, r.path.size() - 5) + "_static_preview.png");
            EXPECT_TRUE(fs::exists(*r.static_preview_path));
            // A reverse search limited to position 0 is a test for "starts with"; rotation may add
            // a direction after the stem.
            EXPECT_EQ(r.concept_name.rfind("arrow", 0), 0u);
        }
        // The batch's own speed, and the catalogue size.
        const auto [frames, delay] = apng_frames_and_delay(recs.front().path);
        // This 24 counts the frames of one animation. It is the same for the shape with a single
        // file and has nothing to do with the 24 files of the largest shape.
        EXPECT_EQ(frames, 24u);
        EXPECT_DOUBLE_EQ(delay, 120.0);
        EXPECT_EQ(read_png(*recs.front().static_preview_path).width(), 128);
        // Index 4 is 1 × 3 + 1, the second direction with the second colour.
        if (shape.rotate && shape.variants) {
            EXPECT_EQ(recs[4].concept_name, "arrow_NE");
            EXPECT_EQ(recs[4].color_fr, "gris");
        }
    }
}

// With the effect off, the slug is empty and the suffix falls back to "_Elvarin_anim". The start
// line still names the effect held in the record. Turning castrelle_size off leaves the image at
// its own size instead of 128.
TEST(BatchRun, AnimEffectOffGivesEmptySlugAndNativeSizeWhenAsked) {
    TempDir dir;
    auto job = anim_job({make_picture(dir / "a.png", 20)}, dir / "out");
    job.anim.effect_on = false;
    job.apng.castrelle_size = false;
    job.suffix = automatic_suffix(job);
    const Outcome o = run_all(job);
    ASSERT_EQ(o.end.summary.records.size(), 1u);
    EXPECT_EQ(o.end.summary.file_names[0], "a_Elvarin_anim.apng");
    EXPECT_EQ(o.end.summary.records[0].effect_slug, "");
    EXPECT_NE(read_png(*o.end.summary.records[0].static_preview_path).width(), 128);
    EXPECT_EQ(o.log[1].text, "Effet : Halo  |  Taille Castrelle : native");
}

TEST(BatchRun, SkipLeavesExistingFilesUntouchedAndOverwriteReplacesThem) {
    TempDir dir;
    auto job = fixed_job({make_picture(dir / "a.png"), make_picture(dir / "b.png")}, dir / "out");
    fs::create_directories(dir / "out");
    const fs::path existing = dir / "out" / "a_Elvarin_Halo_classique.png";
    testing::write_file(existing, "earlier bytes");
    // The time is set an hour back so that a rewrite shows up even where the file system's clock
    // is coarse; with the current time, a quick rewrite could leave the same stamp.
    const auto old_time = fs::last_write_time(existing) - std::chrono::hours(1);
    fs::last_write_time(existing, old_time);

    const PrecheckResult check = precheck(job);
    // The check reads the disk before the run and reports the one name that is there, which is
    // what makes a policy necessary.
    ASSERT_EQ(check.existing_names(), std::vector<std::string>{"a_Elvarin_Halo_classique.png"});
    EXPECT_TRUE(check.needs_policy());

    job.policy = OverwritePolicy::skip;
    Outcome o = run_all(job);
    EXPECT_EQ(testing::read_file(existing), "earlier bytes");
    EXPECT_EQ(fs::last_write_time(existing), old_time);
    // A picture whose output was skipped still counts as a success, though its file is missing
    // from the names: two pictures are ok and one name is listed.
    EXPECT_EQ(o.end.summary.ok, 2u);
    EXPECT_EQ(o.end.summary.file_names, std::vector<std::string>{"b_Elvarin_Halo_classique.png"});
    const auto t = texts(o.log);
    EXPECT_NE(std::find(t.begin(), t.end(), "  ⊘ Ignoré : a_Elvarin_Halo_classique.png"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "  → Export → b_Elvarin_Halo_classique.png"), t.end());

    job.policy = OverwritePolicy::overwrite;
    // The first run has written b's icon, so both outputs now exist and both are replaced, which
    // gives two names this time.
    o = run_all(job);
    EXPECT_NE(testing::read_file(existing), "earlier bytes");
    EXPECT_EQ(read_png(existing).width(), 128);
    EXPECT_EQ(o.end.summary.file_names.size(), 2u);
    const auto t2 = texts(o.log);
    EXPECT_NE(std::find(t2.begin(), t2.end(), "  → Écrasement → a_Elvarin_Halo_classique.png"), t2.end());
}

TEST(BatchRun, SkipKeepsOnlyWholePairsOfAnimationAndPreview) {
    TempDir dir;
    auto job = anim_job({make_picture(dir / "a.png", 20)}, dir / "out");
    job.anim.variants = true;
    fs::create_directories(dir / "out");
    // gris: a whole pair, kept. blanc: an APNG whose preview is missing (a run
    // killed between the two), made again whole.
    testing::write_file(dir / "out" / "a_Elvarin_Halo_gris.apng", "x");
    testing::write_file(dir / "out" / "a_Elvarin_Halo_gris_static_preview.png", "p");
    testing::write_file(dir / "out" / "a_Elvarin_Halo_blanc.apng", "half");
    job.policy = OverwritePolicy::skip;
    const Outcome o = run_all(job);
    // Noir did not exist and blanc lacked its preview, so both are made; gris is left out of the
    // names because nothing was written for it.
    EXPECT_EQ(o.end.summary.file_names,
              (std::vector<std::string>{"a_Elvarin_Halo_noir.apng", "a_Elvarin_Halo_blanc.apng"}));
    // The single byte "x" is no valid APNG, yet it is kept: skipping goes by the presence of both
    // files, not by their content.
    EXPECT_EQ(testing::read_file(dir / "out" / "a_Elvarin_Halo_gris.apng"), "x");
    EXPECT_EQ(testing::read_file(dir / "out" / "a_Elvarin_Halo_gris_static_preview.png"), "p");
    EXPECT_NE(testing::read_file(dir / "out" / "a_Elvarin_Halo_blanc.apng"), "half");
    EXPECT_EQ(read_png(dir / "out" / "a_Elvarin_Halo_blanc_static_preview.png").width(), 128);
}

// Covers three ways to fail on loading: bytes that are no picture, a path that does not exist and
// a file of zero length. They sit between two good pictures to show that the run carries on.
TEST(BatchRun, BadPicturesAreLoggedAndCountedWhileTheOthersAreWritten) {
    TempDir dir;
    testing::write_file(dir / "corrupt.png", "this is not a picture");
    testing::write_file(dir / "empty.png", "");
    auto job = fixed_job({make_picture(dir / "good1.png"), dir / "corrupt.png", dir / "missing.png",
                          dir / "empty.png", make_picture(dir / "good2.png")},
                         dir / "out");
    const Outcome o = run_all(job);
    EXPECT_EQ(o.end.summary.ok, 2u);
    EXPECT_EQ(o.end.summary.total, 5u);
    // Failed pictures are listed under their source names in list order, whereas file_names holds
    // output names.
    EXPECT_EQ(o.end.summary.failed, (std::vector<std::string>{"corrupt.png", "missing.png", "empty.png"}));
    EXPECT_EQ(o.end.summary.file_names,
              (std::vector<std::string>{"good1_Elvarin_Halo_classique.png", "good2_Elvarin_Halo_classique.png"}));
    EXPECT_EQ(o.end.errors, 3u);
    // At the end the counter gives successes over the total. During the run it shows the position
    // of the current picture instead.
    EXPECT_EQ(o.end.counter_text, "2 / 5");
    EXPECT_EQ(o.end.status_line, "Lot terminé — 2/5 fichiers créés PNG");
    // Failed pictures leave no duration, so quick failures cannot pull the time estimate down.
    EXPECT_EQ(o.run.durations().size(), 2u);
    std::size_t errors = 0;
    for (const auto& l : o.log)
        if (l.text.rfind("  ✗ ERREUR : ", 0) == 0) {
            ++errors;
            EXPECT_EQ(l.level, LogLevel::err);
        }
    EXPECT_EQ(errors, 3u);
    const auto t = texts(o.log);
    ASSERT_GE(t.size(), 4u);
    // The log closes with a heading and one line per failure, four lines for three failures, so
    // the heading is fourth from the end.
    EXPECT_EQ(t[t.size() - 4], "Erreurs :");
    EXPECT_EQ(t[t.size() - 3], "  • corrupt.png");
    EXPECT_EQ(t.back(), "  • empty.png");
    // Any other extension here would be a temporary file left by a failed write.
    for (const auto& entry : fs::directory_iterator(dir / "out"))
        EXPECT_EQ(entry.path().extension(), ".png") << "left behind: " << entry.path();
}

TEST(BatchRun, UnwritableOutputFolderFailsEachPictureWithoutStopping) {
    TempDir dir;
    fs::create_directories(dir / "out");
    // The folder has to exist before it is locked, and the sources are placed outside it so that
    // they can still be created.
    testing::UnwritableFolder locked(dir / "out");
    auto job = fixed_job({make_picture(dir / "a.png"), make_picture(dir / "b.png")}, dir / "out");
    const Outcome o = run_all(job);
    EXPECT_EQ(o.end.summary.ok, 0u);
    // Both pictures are listed, which shows that the second was tried after the first had failed.
    EXPECT_EQ(o.end.summary.failed.size(), 2u);
    EXPECT_TRUE(o.end.summary.records.empty());
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

// The folder disappears under the run (a file takes its place) and comes back:
// only the picture in between fails, and no temporary file is left anywhere.
TEST(BatchRun, OutputFolderLostMidRunFailsOnlyThePicturesThatMeetIt) {
    TempDir dir;
    auto job = fixed_job({make_picture(dir / "a.png"), make_picture(dir / "b.png"), make_picture(dir / "c.png")},
                         dir / "out");
    job.fixed.variants = true;
    // The engine is driven by hand here instead of through run_all, so that the folder can be
    // swapped between two pictures.
    const BatchEngine engine(job);
    BatchRun run(engine.total());
    run.add(engine.process_picture(0));
    fs::rename(dir / "out", dir / "out_saved");
    // With a plain file under that name, the folder cannot simply be created again, and the second
    // picture has to fail.
    testing::write_file(dir / "out", "a file where the folder was");
    const PictureResult lost = engine.process_picture(1);
    run.add(lost);
    fs::remove(dir / "out");
    fs::rename(dir / "out_saved", dir / "out");
    // The engine keeps no lasting error from the lost folder: the third picture is written as soon
    // as the folder is back.
    run.add(engine.process_picture(2));
    const BatchEnd end = run.finish(engine.job());
    EXPECT_FALSE(lost.ok);
    EXPECT_FALSE(lost.error.empty());
    EXPECT_EQ(end.summary.failed, std::vector<std::string>{"b.png"});
    // Pictures a and c give three colours each, so six files; b gives none.
    EXPECT_EQ(end.summary.file_names.size(), 6u);
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir / "out")) {
        ++files;
        EXPECT_EQ(e.path().extension(), ".png") << e.path();
    }
    EXPECT_EQ(files, 6u);
}

// A directory in the way of one output: that picture fails at that output,
// keeps what it wrote before, and the next picture is written.
TEST(BatchRun, WriteErrorKeepsEarlierFilesOfThatPicture) {
    TempDir dir;
    auto job = fixed_job({make_picture(dir / "a.png"), make_picture(dir / "b.png")}, dir / "out");
    job.fixed.variants = true;
    // The directory has the name of the second output. Noir is written before it is met, gris
    // fails on it, and blanc is not attempted.
    fs::create_directories(dir / "out" / "a_Elvarin_Halo_classique_gris.png");
    const Outcome o = run_all(job);
    EXPECT_EQ(o.end.summary.failed, std::vector<std::string>{"a.png"});
    // One file from the first picture and three from the second. The file written before the
    // failure is reported even though its picture counts as failed.
    EXPECT_EQ(o.end.summary.file_names,
              (std::vector<std::string>{"a_Elvarin_Halo_classique_noir.png", "b_Elvarin_Halo_classique_noir.png",
                                        "b_Elvarin_Halo_classique_gris.png", "b_Elvarin_Halo_classique_blanc.png"}));
    EXPECT_FALSE(fs::exists(dir / "out" / "a_Elvarin_Halo_classique_blanc.png"));
}

TEST(BatchRun, OutputThatWouldReplaceAnInputIsNeverWritten) {
    TempDir dir;
    const fs::path logo = make_picture(dir / "logo.png");
    const std::string before = testing::read_file(logo);
    // With no output folder and an empty suffix, a PNG source and its output share the same path.
    auto job = fixed_job({logo, make_picture(dir / "other.png")}, "");
    job.suffix = "";
    // The most permissive policy is chosen on purpose: overwriting applies to older outputs and
    // must not reach the sources of the batch.
    job.policy = OverwritePolicy::overwrite;

    const PrecheckResult check = precheck(job);
    // Both pictures would land on themselves. They are reported apart from the existing files,
    // because no policy can settle them.
    ASSERT_EQ(check.replaces_input.size(), 2u);
    EXPECT_EQ(check.replaces_input[0].file_name, "logo.png");
    EXPECT_TRUE(check.existing.empty()) << "an input is not a conflict the policy may overwrite";
    EXPECT_TRUE(check.has_refusals());

    const Outcome o = run_all(job);
    EXPECT_EQ(testing::read_file(logo), before);
    EXPECT_EQ(o.end.summary.failed, (std::vector<std::string>{"logo.png", "other.png"}));
    EXPECT_TRUE(o.end.summary.records.empty());
    const auto t = texts(o.log);
    EXPECT_NE(std::find(t.begin(), t.end(), "  ✗ ERREUR : logo.png remplacerait une image source du lot : non écrit"),
              t.end());
}

// The animation's own name is free, but its preview would fall on another picture of the batch.
// The output is refused as a whole before the APNG is written, unlike a preview that merely fails
// to write, which is a warning.
TEST(BatchRun, StaticPreviewThatWouldReplaceAnInputRefusesThatOutput) {
    TempDir dir;
    const fs::path a = make_picture(dir / "a.png", 16);
    const fs::path clash = make_picture(dir / "a_Elvarin_Halo_static_preview.png", 16);
    const std::string before = testing::read_file(clash);
    auto job = anim_job({a}, "");
    job.pictures.push_back(clash);
    const Outcome o = run_all(job);
    EXPECT_EQ(testing::read_file(clash), before);
    EXPECT_FALSE(fs::exists(dir / "a_Elvarin_Halo.apng"));
    EXPECT_EQ(o.end.summary.failed, std::vector<std::string>{"a.png"});
    // The clashing picture is itself processed normally, since its own outputs get longer names.
    EXPECT_EQ(o.end.summary.ok, 1u);
}

TEST(BatchRun, SameStemFromTwoFoldersKeepsTheFirstOutput) {
    TempDir dir;
    // The two sources differ in colour, so the bytes of the shared output tell which picture it
    // came from.
    const fs::path first = make_picture(dir / "x" / "logo.png", 32, {200, 0, 0, 255});
    const fs::path second = make_picture(dir / "y" / "logo.png", 32, {0, 0, 200, 255});
    auto job = fixed_job({first, second}, dir / "out");
    job.fixed.variants = false;

    const PrecheckResult check = precheck(job);
    ASSERT_EQ(check.duplicates.size(), 1u);
    // Indexes in the check start at 0, while the log message below counts from 1: claimed_by 0 is
    // reported there as "image 1".
    EXPECT_EQ(check.duplicates[0].picture, 1u);
    EXPECT_EQ(check.duplicates[0].claimed_by, 0u);
    EXPECT_EQ(check.duplicates[0].file_name, "logo_Elvarin_Halo_classique.png");

    const Outcome o = run_all(job);
    EXPECT_EQ(o.end.summary.ok, 1u);
    EXPECT_EQ(o.end.summary.failed, std::vector<std::string>{"logo.png"});
    EXPECT_EQ(o.end.summary.records.size(), 1u);
    const auto t = texts(o.log);
    EXPECT_NE(std::find(t.begin(), t.end(),
                        "  ✗ ERREUR : logo_Elvarin_Halo_classique.png est déjà produit par logo.png (image 1) : non écrit"),
              t.end());

    // The file is the first picture's icon.
    TempDir alone;
    // Rendering the first picture alone gives the reference file. The comparison is byte for byte,
    // so it relies on the same input giving the same PNG each time.
    run_all(fixed_job({first}, alone.path()));
    EXPECT_EQ(testing::read_file(dir / "out" / "logo_Elvarin_Halo_classique.png"),
              testing::read_file(alone / "logo_Elvarin_Halo_classique.png"));
}

TEST(BatchRun, RefusedAffixesFailEveryPictureAndWriteNothing) {
    TempDir dir;
    auto job = fixed_job({make_picture(dir / "a.png")}, dir / "out");
    // Joined to the output folder, this prefix would place the icon one level up, which is where
    // the test looks for it below.
    job.prefix = "../";
    // The check reports the fault, but the run is started anyway to show that the engine refuses
    // the prefix without relying on it.
    EXPECT_TRUE(precheck(job).affix_error);
    const Outcome o = run_all(job);
    EXPECT_EQ(o.end.summary.ok, 0u);
    EXPECT_FALSE(fs::exists(dir / "a_Elvarin_Halo_classique.png"));
    EXPECT_TRUE(!fs::exists(dir / "out") || fs::is_empty(dir / "out"));
}

TEST(BatchRun, WithoutOutputFolderEachPictureWritesBesideItself) {
    TempDir dir;
    auto job = fixed_job({make_picture(dir / "p" / "a.png"), make_picture(dir / "q" / "b.png")}, "");
    const Outcome o = run_all(job);
    EXPECT_TRUE(fs::exists(dir / "p" / "a_Elvarin_Halo_classique.png"));
    EXPECT_TRUE(fs::exists(dir / "q" / "b_Elvarin_Halo_classique.png"));
    // When pictures write beside themselves there is no single folder; the summary gives that of
    // the first picture, here p.
    EXPECT_EQ(o.end.summary.folder, fs::absolute(dir / "p"));

    // Neither source exists, so nothing is written and there is no folder to report.
    auto failing = fixed_job({dir / "none1.png", dir / "none2.png"}, "");
    const Outcome f = run_all(failing);
    EXPECT_TRUE(f.end.summary.folder.empty());
    EXPECT_TRUE(f.end.summary.file_names.empty());

    // A folder chosen in the job is reported even when every picture failed.
    failing.output_folder = dir / "out";
    EXPECT_EQ(run_all(failing).end.summary.folder, dir / "out");
}

// The run log of a small run, line by line with its level; only the
// durations are left free.
TEST(BatchRun, ExactLogOfASmallRun) {
    TempDir dir;
    auto job = fixed_job({make_picture(dir / "arrow.png", 40), dir / "gone.png"}, dir / "out");
    job.fixed.variants = true;
    job.fixed.color_hex = "#ff8800";
    fs::create_directories(dir / "out");
    // The existing gris file, together with the skip policy, puts an ignored line between the two
    // exports.
    testing::write_file(dir / "out" / "arrow_Elvarin_Halo_classique_gris.png", "old");
    job.policy = OverwritePolicy::skip;
    const std::string out_text = (dir / "out").string();
    const Outcome o = run_all(job);

    const std::vector<std::pair<LogLevel, std::string>> expected = {
        {LogLevel::step, "Batch démarré — 2 fichier(s)  [fixed]"},
        {LogLevel::info, "Encadrement : Halo classique  |  Couleur : #ff8800  |  Variantes : True"},
        {LogLevel::info, "Sortie : " + out_text},
        {LogLevel::step, "[1/2] arrow.png"},
        {LogLevel::info, "  ↳ Chargement..."},
        {LogLevel::info, "  ↳ Source : 40×40px → sortie : 128×128px"},
        {LogLevel::info, "  → Export → arrow_Elvarin_Halo_classique_noir.png"},
        {LogLevel::info, "  ⊘ Ignoré : arrow_Elvarin_Halo_classique_gris.png"},
        {LogLevel::info, "  → Export → arrow_Elvarin_Halo_classique_blanc.png"},
        {LogLevel::ok, "  ✓ OK en #s"},
        {LogLevel::step, "[2/2] gone.png"},
        {LogLevel::info, "  ↳ Chargement..."},
        {LogLevel::err, "  ✗ ERREUR : #"},
        {LogLevel::err, "    #"},
        {LogLevel::step, "─── Terminé en #s (1/2 OK, 1 erreur(s))"},
        {LogLevel::err, "Erreurs :"},
        {LogLevel::err, "  • gone.png"},
    };
    ASSERT_EQ(o.log.size(), expected.size()) << ::testing::PrintToString(texts(o.log));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        std::string text = batch_test::mask_seconds(o.log[i].text);
        // The wording after the prefix depends on the failure, so it is reduced to "#". The same
        // goes for the detail line, known by its four leading spaces; the other lines start with
        // at most two.
        if (text.rfind("  ✗ ERREUR : ", 0) == 0) text = "  ✗ ERREUR : #";
        else if (text.rfind("    ", 0) == 0) text = "    #";
        EXPECT_EQ(text, expected[i].second) << "line " << i;
        EXPECT_EQ(o.log[i].level, expected[i].first) << "line " << i;
        EXPECT_TRUE(batch_test::is_hms(o.log[i].time)) << o.log[i].time;
    }
    EXPECT_NE(o.log[12].text.find("gone.png"), std::string::npos) << "the error names the missing file";
    EXPECT_EQ(batch_test::mask_seconds(o.log[9].text), "  ✓ OK en #s");
    // The raw text must differ from the masked one; otherwise a log that printed no duration at
    // all could pass.
    EXPECT_NE(o.log[9].text, "  ✓ OK en #s");
}

TEST(BatchRun, AnimStartLinesAndPerPictureHeader) {
    TempDir dir;
    auto job = anim_job({make_picture(dir / "a.png", 16)}, "");
    // Both fractions are cut, not rounded: 87.9 shows as 87% and 3.6 as 3px.
    job.anim.opacity = 87.9;
    job.anim.thickness = 3.6;
    job.anim.variants = true;
    BatchEngine engine(job);
    const auto start = texts(engine.start_lines());
    // Without an output folder the start has no "Sortie" line, so three lines are expected.
    EXPECT_EQ(start, (std::vector<std::string>{"Batch démarré — 1 fichier(s)  [anim]",
                                               "Effet : Halo  |  Taille Castrelle : 128×128",
                                               "Opacité : 87%  |  Épaisseur : 3px"}));
    std::vector<LogLine> live;
    // The callback gets the lines as they are made, and the result keeps the same ones, so a
    // window can show them live and the two must match in content and order.
    const PictureResult r = engine.process_picture(0, [&](const LogLine& l) { live.push_back(l); });
    EXPECT_EQ(live, r.log);
    ASSERT_GE(r.log.size(), 5u);
    // One direction by three colours. The count is announced before the first export line.
    EXPECT_EQ(r.log[3].text, "  ↳ 3 APNG a generer (1 dir x 3 var)");
    EXPECT_EQ(r.log[4].text, "  → Export → a_Elvarin_Halo_noir.apng");
    EXPECT_EQ(r.log.back().text.rfind("  ✓ OK en ", 0), 0u);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.written.size(), 3u);
}

TEST(BatchRun, RunStateCountsAndEstimates) {
    BatchRun run(3);
    // Before any result the counter already shows 1, the picture being worked on, not the number
    // finished.
    EXPECT_EQ(run.counter_text(), "1 / 3");
    EXPECT_FALSE(run.time_estimate());
    PictureResult ok;
    ok.ok = true;
    ok.duration_s = 10.0;
    ok.file_name = "a.png";
    run.add(ok);
    EXPECT_EQ(run.counter_text(), "2 / 3");
    // One success of 10 s and two pictures left make 20 s.
    EXPECT_EQ(*run.time_estimate(), "~00:20 restant");
    EXPECT_NEAR(run.progress_percent(), 100.0 / 3, 1e-9);
    PictureResult bad;
    bad.file_name = "b.png";
    // A failure moves the run on just as a success does; the third add then finishes it.
    run.add(bad);
    run.add(ok);
    EXPECT_TRUE(run.finished());
    BatchJob job;
    // The job keeps its default mode, and the status line takes its "APNG" from that.
    const BatchEnd end = run.finish(job);
    EXPECT_EQ(end.summary.ok, 2u);
    EXPECT_EQ(end.summary.failed, std::vector<std::string>{"b.png"});
    EXPECT_EQ(end.status_line, "Lot terminé — 2/3 fichiers créés APNG");
    EXPECT_EQ(batch_test::mask_seconds(end.lines[0].text), "─── Terminé en #s (2/3 OK, 1 erreur(s))");
}

// A key the fixed record does not carry takes the run's default, not the
// Fixed icons tab's start value.
TEST(BatchRun, FixedRecordDefaultsAreTheRunsOwn) {
    const BatchFixedParams d;
    // The first check ties the default to the head of the catalogue and the second pins the name
    // itself, so reordering the catalogue shows up here.
    EXPECT_EQ(d.frame_type, FRAME_DESIGNS.front().name);
    EXPECT_EQ(d.frame_type, "Masque circulaire + badge");
    EXPECT_EQ(d.color_hex, "#2ab8c8");
    EXPECT_EQ(d.icon_hex, "#ffffff");
    EXPECT_EQ(d.fp1, 3.0);
    EXPECT_EQ(d.fp2, 2.0);
    EXPECT_EQ(d.fp3, 4.0);
    EXPECT_TRUE(d.frame_on);
    EXPECT_TRUE(BatchAnimParams{}.effect_on);
}

// Without a frame the picture is squeezed, whatever its shape, to 93 × 93 at (17, 17).
TEST(BatchRun, FramelessIconIsNinetyThreePixelsAtSeventeen) {
    const Rgba red{220, 30, 30, 255};
    // Twice as wide as high, so an icon that kept the proportions would not fill a square and the
    // bounds below would differ.
    const Image wide(40, 20, red);
    BatchFixedParams p;
    p.frame_on = false;
    const Image icon = render_batch_fixed_icon(wide, "#00ff00", p);
    ASSERT_EQ(icon.width(), 128);
    ASSERT_EQ(icon.height(), 128);
    // The bounds start inside out, so the first visible pixel sets all four. If nothing were drawn
    // they would keep these values and the checks would fail.
    int minx = 128, miny = 128, maxx = -1, maxy = -1;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            if (icon.pixel(x, y).a > 0) {
                minx = std::min(minx, x), miny = std::min(miny, y);
                maxx = std::max(maxx, x), maxy = std::max(maxy, y);
            }
    EXPECT_EQ(minx, 17);
    EXPECT_EQ(miny, 17);
    // The bounds are inclusive: 93 pixels starting at 17 end at 109.
    EXPECT_EQ(maxx, 17 + 93 - 1);
    EXPECT_EQ(maxy, 17 + 93 - 1);
    EXPECT_EQ(icon.pixel(17, 17), red);
    EXPECT_EQ(icon.pixel(64, 64), red) << "no frame colour without a frame";
    EXPECT_EQ(icon.pixel(109, 109), red);
}

// A static preview that cannot be written is a warning: the APNG still
// counts, and its record carries no preview path.
TEST(BatchRun, FailedStaticPreviewWarnsAndLeavesTheRecordWithout) {
    TempDir dir;
    auto job = anim_job({make_picture(dir / "a.png", 16)}, dir / "out");
    // A directory under the preview's name makes that write fail while leaving the APNG's own name
    // free.
    fs::create_directories(dir / "out" / "a_Elvarin_Halo_static_preview.png");
    const Outcome o = run_all(job);
    EXPECT_EQ(o.end.summary.ok, 1u);
    EXPECT_TRUE(o.end.summary.failed.empty());
    ASSERT_EQ(o.end.summary.records.size(), 1u);
    EXPECT_FALSE(o.end.summary.records[0].static_preview_path);
    EXPECT_TRUE(fs::is_regular_file(dir / "out" / "a_Elvarin_Halo.apng"));
    std::size_t warnings = 0;
    for (const auto& l : o.log)
        if (l.text.rfind("  ⚠ Frame statique non générée : ", 0) == 0) {
            ++warnings;
            EXPECT_EQ(l.level, LogLevel::warn);
        }
    EXPECT_EQ(warnings, 1u);
    // The closing line is the last one: a warning does not add the error list that follows failed
    // pictures.
    EXPECT_EQ(o.log.back().text.rfind("─── Terminé en ", 0), 0u);
}

// A colour variant draws the picture and the effect in the variant colour,
// even when the icon is not colourised otherwise.
TEST(BatchRun, AnimVariantsPaintPictureAndEffectInTheVariantColour) {
    TempDir dir;
    auto job = anim_job({make_picture(dir / "a.png", 24, {220, 40, 40, 255})}, dir / "out");
    job.anim.variants = true;
    job.anim.tint_icon = false;
    job.anim.fx_hex = "#00ff00";
    // Resampling can shift colours near edges, and the zero counts below leave no room for that.
    job.apng.castrelle_size = false;  // the generator's own pixels, no resampling
    const Outcome o = run_all(job);
    ASSERT_EQ(o.end.summary.records.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const Image frame = read_png(*o.end.summary.records[k].static_preview_path);
        // Visible pixels are those not fully transparent, coloured ones have unequal channels, and
        // lit ones have some red. Red is enough to detect light, since the channels are shown to
        // be equal.
        int visible = 0, coloured = 0, lit = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (Rgba p = frame.pixel(x, y); p.a > 0) {
                    ++visible;
                    if (p.r != p.g || p.g != p.b) ++coloured;
                    if (p.r > 0) ++lit;
                }
        const std::string word = o.end.summary.records[k].color_fr.value_or("");
        // An empty frame would also give zero coloured pixels, so the frame must first prove that
        // something was drawn.
        EXPECT_GT(visible, 100) << word;
        EXPECT_EQ(coloured, 0) << word << ": neither the picture's red nor the effect's green";
        if (word == "noir") {
            EXPECT_EQ(lit, 0) << "black stays black through the brightness pulse";
        }
    }
}

// The confirmation's debug lines, and an existing directional output from an
// earlier run reported as a conflict although the plain name does not exist.
TEST(BatchRun, ConfirmationDebugLinesAndConflicts) {
    TempDir dir;
    std::vector<fs::path> pics;
    // The pictures are named but never created: the check and the debug lines need just their
    // names and the output folder.
    for (const char* n : {"arrow.png", "b.png", "c.png", "d.png"}) pics.push_back(dir / "in" / n);
    auto job = anim_job(pics, dir / "out");
    testing::write_file(dir / "out" / "b_Elvarin_Halo.apng", "old");
    PrecheckResult check = precheck(job);
    // Debug lines are given for the first three pictures, while the conflict count covers all
    // four.
    EXPECT_EQ(confirmation_debug_lines(job, check),
              (std::vector<std::string>{">>> confirm: 4 fichiers, mode=anim",
                                        "  Test: arrow_Elvarin_Halo.apng → exists=False",
                                        "  Test: b_Elvarin_Halo.apng → exists=True",
                                        "  Test: c_Elvarin_Halo.apng → exists=False", "Conflits détectés: 1/4"}));

    job.anim.rotate = true;
    testing::write_file(dir / "out" / "arrow_Elvarin_Halo_NE.apng", "earlier run");
    check = precheck(job);
    // With rotation on, the plain b file is no longer an output of this job, so it drops out of
    // the conflicts. The NE file of arrow takes its place.
    EXPECT_EQ(check.existing_names(), std::vector<std::string>{"arrow_Elvarin_Halo_NE.apng"});
    EXPECT_EQ(confirmation_debug_lines(job, check)[1], "  Test: arrow_Elvarin_Halo.apng → exists=False");

    EXPECT_EQ(policy_debug_line(OverwritePolicy::skip), "Policy choisie: skip");
    EXPECT_EQ(policy_debug_line(OverwritePolicy::cancel), "Policy choisie: cancel");
    auto fixed = fixed_job(pics, dir / "out");
    fixed.policy = OverwritePolicy::overwrite;
    EXPECT_EQ(run_fixed_debug_line(fixed), "_run_batch fixed: 4 fichiers, policy=overwrite");
}

// The desktop toolkit sets the process locale from the environment; the log
// keeps its "." decimals all the same.
TEST(BatchRun, DurationsUseAPointWhateverTheLocale) {
    // The returned text may be overwritten by the next setlocale call, so it is copied before the
    // loop tries other locales.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR", "de_DE"}) {
        // A locale that is not installed gives null and leaves the current one in place.
        if (!std::setlocale(LC_ALL, name)) continue;
        char buf[16];
        // The name alone proves nothing about the decimal sign, so a number is printed to see
        // whether the comma is really in force.
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        if (std::string(buf) == "1,5") {
            comma = name;
            break;
        }
    }
    if (!comma) {
        // The skip leaves the test at once, so the locale is put back first; it belongs to the
        // whole process and would carry over into later tests.
        std::setlocale(LC_ALL, saved.c_str());
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    }
    TempDir dir;
    const Outcome o = run_all(fixed_job({make_picture(dir / "a.png", 16)}, dir / "out"));
    // Restored straight after the run, before the first ASSERT, which could return early and leave
    // the comma locale set.
    std::setlocale(LC_ALL, saved.c_str());
    const auto t = texts(o.log);
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(batch_test::mask_seconds(t[t.size() - 2]), "  ✓ OK en #s") << comma;
    EXPECT_EQ(batch_test::mask_seconds(t.back()), "─── Terminé en #s (1/1 OK)") << comma;
}

TEST(BatchRun, ParallelRunHandsResultsOverInListOrder) {
    TempDir dir;
    std::vector<fs::path> pics;
    // The sides grow from 16 to 36 pixels, so the pictures do not all cost the same and may finish
    // out of order.
    for (int i = 0; i < 6; ++i) pics.push_back(make_picture(dir / ("p" + std::to_string(i) + ".png"), 16 + 4 * i));
    // A failing picture at index 2 must take its place in the sequence like the others; it is also
    // what brings the total to seven.
    pics.insert(pics.begin() + 2, dir / "missing.png");
    auto job = fixed_job(pics, dir / "out");
    job.fixed.rotate = true;
    const BatchEngine engine(job);
    std::vector<std::size_t> order;
    std::size_t last_done = 0;
    // Both callbacks change plain variables without a lock, so the test counts on run_pictures not
    // running them at the same time.
    run_pictures(engine, 4, [&](const PictureResult& r) { order.push_back(r.index); }, {},
                 [&](std::size_t done) {
                     // The count has to grow at each call, but it may jump by more than one.
                     EXPECT_GT(done, last_done);
                     last_done = done;
                 });
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(last_done, 7u);
}

// The first picture is held back while the other lanes run free, as on a
// loaded machine; its record then fails. The lanes must have stopped at the
// pictures they may take on ahead of it, not made the whole list.
TEST(BatchRun, AFailingFirstResultStopsTheLanesWhateverTheOtherPicturesDid) {
    TempDir dir;
    std::vector<fs::path> pics;
    for (int i = 0; i < 60; ++i) pics.push_back(make_picture(dir / "in" / ("p" + std::to_string(i) + ".png"), 12));
    const BatchEngine engine(fixed_job(pics, dir / "out"));
    // Atomic because several lanes add to it while the held-back lane reads it.
    std::atomic<std::size_t> others{0};
    // Waits until the other lanes have come to rest. It returns when the count has not moved for
    // 300 ms, or when the 59 other pictures are all done, so a run with no limit fails the test
    // instead of hanging it.
    const auto held_back = [&] {
        for (std::size_t seen = others.load(); seen < pics.size() - 1;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const std::size_t now = others.load();
            if (now == seen) return;  // the other lanes wait for this picture
            seen = now;
        }
    };
    // The result callback throws on the first result it gets, and the error has to reach the
    // caller of run_pictures. Results arrive in list order, so picture 0 comes first and the
    // others wait behind it.
    EXPECT_THROW(run_pictures(
                     engine, 4, [](const PictureResult&) { throw std::runtime_error("the record cannot be written"); },
                     {}, {},
                     [&](std::size_t picture, const IconRecord&) {
                         // Each picture has one output here, so counting records counts pictures.
                         // Holding this call holds the first picture's result.
                         if (picture == 0) held_back();
                         else ++others;
                     }),
                 std::runtime_error);
    // The files are counted after the call has thrown, and with one output per picture they equal
    // the pictures made.
    const auto files = std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator());
    // The limit is asked for the same four lanes as the run. Without it, the free lanes could have
    // written nearly the whole list while the first picture was held.
    EXPECT_LE(static_cast<std::size_t>(files), pictures_ahead_of_results(4));
}

}  // namespace
}  // namespace elvarin
