// The prepare command as a user runs it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "imaging/codec.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

// What one run of the command left behind; code is −1 when the process did not exit normally, for
// instance after a signal.
struct CliRun {
    int code;
    std::string out, err;
};

// Runs the command through the shell with each output stream sent to its own file in dir, then
// reads both back. A later run in the same dir overwrites the files, but earlier results keep
// their own strings. args reaches the shell as written, so callers quote their own paths.
CliRun run_cli(const testing::TempDir& dir, const std::string& args) {
    const auto out = dir / "stdout.txt", err = dir / "stderr.txt";
    const std::string cmd = std::string("'") + ELVARIN_CLI_PATH + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing::read_file(out), testing::read_file(err)};
}

TEST(PrepareCommand, WritesThePreparedPicture) {
    testing::TempDir dir;
    Image img(512, 256, {10, 20, 30, 255});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) img.set_pixel(x, y, {255, 255, 255, 255});  // about 1 %: kept
    write_png_file(img, dir / "in.png");
    const CliRun r = run_cli(dir, "prepare '" + (dir / "in.png").string() + "' --out '" + (dir / "out.png").string() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    // Parsing the whole of stdout also shows that nothing but one JSON document was printed there.
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["path"], (dir / "out.png").string());
    EXPECT_EQ(j["width"], 256);
    EXPECT_EQ(j["height"], 128);
    // 1600 of 131072 pixels are white, about 1.2 %: enough for a ratio above zero, too little to
    // trigger cleaning.
    EXPECT_EQ(j["cleaned"], false);
    EXPECT_GT(j["white_ratio"].get<double>(), 0.0);
    const Image out = decode_image_file(dir / "out.png");
    EXPECT_EQ(out.width(), 256);
    EXPECT_EQ(out.height(), 128);
}

TEST(PrepareCommand, CleaningLineGoesToStderr) {
    testing::TempDir dir;
    write_png_file(Image(8, 8, {255, 255, 255, 255}), dir / "white.png");
    const CliRun r = run_cli(dir, "prepare '" + (dir / "white.png").string() + "' --out '" + (dir / "o.png").string() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["cleaned"], true);
    // Every pixel is opaque white, hence 100 %. The line names the file without its directory.
    EXPECT_NE(r.err.find("100% des pixels opaques) : white.png"), std::string::npos) << r.err;
}

// White glyphs on a dark disc: cleaning would make holes of them.
Image disc_with_white_glyph() {
    // The disc covers roughly 2830 pixels and the 16 × 16 glyph 256 of them, about 9 % of the
    // opaque area and clearly over the 3 % limit. The glyph is drawn second so that it replaces
    // the disc's colour.
    Image img(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int dx = x - 32, dy = y - 32;
            if (dx * dx + dy * dy < 30 * 30) img.set_pixel(x, y, {30, 60, 120, 255});
            if (x >= 24 && x < 40 && y >= 24 && y < 40) img.set_pixel(x, y, {255, 255, 255, 255});
        }
    return img;
}

TEST(PrepareCommand, KeepWhiteKeepsTheDetailAndSaysCleaningWasSkipped) {
    testing::TempDir dir;
    write_png_file(disc_with_white_glyph(), dir / "glyph.png");
    const std::string in = "'" + (dir / "glyph.png").string() + "'";
    const CliRun kept = run_cli(dir, "prepare " + in + " --keep-white --out '" + (dir / "kept.png").string() + "'");
    ASSERT_EQ(kept.code, 0) << kept.err;
    const auto j = nlohmann::json::parse(kept.out);
    EXPECT_EQ(j["cleaned"], false);
    // A ratio above the limit shows that --keep-white, not a low count, is why nothing was
    // cleaned.
    EXPECT_GT(j["white_ratio"].get<double>(), 0.03);
    // At 64 px the picture needs no reduction, so it must come back pixel for pixel.
    EXPECT_EQ(decode_image_file(dir / "kept.png"), disc_with_white_glyph());
    EXPECT_NE(kept.err.find("gardé (détourage désactivé) : glyph.png"), std::string::npos) << kept.err;

    const CliRun cleaned = run_cli(dir, "prepare " + in + " --out '" + (dir / "cleaned.png").string() + "'");
    ASSERT_EQ(cleaned.code, 0) << cleaned.err;
    // (32, 32) lies inside the glyph, which a run without the option clears.
    EXPECT_EQ(decode_image_file(dir / "cleaned.png").pixel(32, 32).a, 0);
}

// Every command that reads a picture takes --keep-white, keeps stdout for JSON
// and writes what intake did to stderr.
TEST(PrepareCommand, EveryPictureCommandTakesKeepWhite) {
    testing::TempDir dir;
    write_png_file(disc_with_white_glyph(), dir / "glyph.png");
    const std::string in = "'" + (dir / "glyph.png").string() + "' ";
    const std::string out = " --out '" + (dir / "out").string() + "'";
    // Each entry runs twice into the same place, without and with --keep-white, so batch is told
    // to overwrite what may already be there.
    const std::string commands[] = {
        "frames " + in + out,
        "animate " + in + out,
        "fixed " + in + out,
        "render-fixed " + in + "--size 128 --out '" + (dir / "r.png").string() + "'",
        "batch " + in + "--mode fixed --existing overwrite" + out,
        "batch " + in + "--mode anim --existing overwrite" + out,
    };
    for (const std::string& c : commands) {
        for (bool keep : {false, true}) {
            const CliRun r = run_cli(dir, c + (keep ? " --keep-white" : ""));
            ASSERT_EQ(r.code, 0) << c << "\n" << r.err;
            const std::string said = keep ? "gardé (détourage désactivé) : glyph.png" : "détouré automatiquement";
            EXPECT_NE(r.err.find(said), std::string::npos) << c << "\n" << r.err;
            // Each line is checked by itself, since a command may print several JSON documents.
            // Empty output passes, but a blank line does not.
            std::istringstream lines(r.out);
            for (std::string line; std::getline(lines, line);)
                EXPECT_TRUE(nlohmann::json::accept(line)) << c << ": " << line;
        }
    }
    // The kept glyph reaches the icon: the framed icon's centre is white, not a hole.
    const CliRun kept = run_cli(dir, "render-fixed " + in + "--keep-white --size 128 --out '" + (dir / "k.png").string() + "'");
    ASSERT_EQ(kept.code, 0) << kept.err;
    const CliRun holed = run_cli(dir, "render-fixed " + in + "--size 128 --out '" + (dir / "h.png").string() + "'");
    ASSERT_EQ(holed.code, 0) << holed.err;
    EXPECT_GT(decode_image_file(dir / "k.png").pixel(64, 64).a, 200);
    // The holed centre only has to be less opaque than the kept one; it is not required to be
    // fully clear.
    EXPECT_LT(decode_image_file(dir / "h.png").pixel(64, 64).a, decode_image_file(dir / "k.png").pixel(64, 64).a);
}

TEST(PrepareCommand, FailuresAndUsage) {
    testing::TempDir dir;
    testing::write_file(dir / "junk.png", "junk");
    const CliRun bad = run_cli(dir, "prepare '" + (dir / "junk.png").string() + "' --out '" + (dir / "o.png").string() + "'");
    // Exit code 1 means the picture could not be handled, and the checks below want the file named
    // on stderr, stdout empty and no output file. Code 2 is for a wrong command line.
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("junk.png"), std::string::npos) << bad.err;
    EXPECT_TRUE(bad.out.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "o.png"));
    // The same junk file without --out gives 2, not 1: the missing option is reported ahead of the
    // bad content.
    EXPECT_EQ(run_cli(dir, "prepare '" + (dir / "junk.png").string() + "'").code, 2);
    EXPECT_EQ(run_cli(dir, "prepare --out x.png").code, 2);
    const CliRun help = run_cli(dir, "prepare --help");
    // Asking for help is a success, so its text goes to stdout.
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--out"), std::string::npos);
}

}  // namespace
}  // namespace elvarin
