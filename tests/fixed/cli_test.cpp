// The two fixed commands of elvarin-cli, run as a user would run them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "engine/icon_record.h"
#include "fixed/renderer.h"
#include "fixed_test_util.h"
#include "imaging/codec.h"
#include "imaging/composite.h"
#include "imaging/picture_intake.h"
#include "platform/files.h"
#include "support/test_env.h"

namespace fs = std::filesystem;
using namespace elvarin;
using namespace elvarin::fixed_test;
using elvarin::testing::TempDir;

namespace {

// Runs render-fixed and fixed as child processes and compares the files they write with what the
// library renders for the same values. run_cli builds a quoted shell command, collects stdout and
// turns the wait status into an exit code; json_lines then parses that output into one record per
// line. The FixedCli fixture supplies the picture, logo.png, whose stem starts the names of the
// files that fixed writes. Stderr is thrown away, so failures are judged by the exit code and by
// files that must not exist.
struct CliResult {
    int code = -1;
    std::string out;
};

std::string quoted(const std::string& s) {
    std::string q = "'";
    // A quote in the text is written as '\'' (close, escaped quote, reopen), so paths with blanks
    // or quotes reach the program as one argument.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

CliResult run_cli(const std::vector<std::string>& args) {
    std::string cmd = quoted(ELVARIN_CLI_PATH);
    for (const auto& a : args) cmd += " " + quoted(a);
    cmd += " 2>/dev/null";
    CliResult r;
    FILE* pipe = popen(cmd.c_str(), "r");
    // If the shell cannot be started, the code stays at -1, which none of the tests accept.
    if (!pipe) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
    // The loop above has read to the end of the output, so the child cannot be stuck on a full
    // pipe while pclose waits for it. A child ended by a signal has no exit code and gives -1.
    int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<ojson> json_lines(const std::string& out) {
    std::vector<ojson> lines;
    std::istringstream in(out);
    // Blank lines are skipped; any other line that is not JSON makes parse throw, which fails the
    // test.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(ojson::parse(line));
    return lines;
}

class FixedCli : public ::testing::Test {
protected:
    void SetUp() override {
        picture = dir / "logo.png";
        write_png_file(motley(48, 40), picture);
    }
    // GoogleTest builds a new fixture object for each test, so every test works in a TempDir of
    // its own.
    TempDir dir;
    fs::path picture;
};

}  // namespace

TEST_F(FixedCli, RenderFixedWritesTheRawRender) {
    fs::path out = dir / "pin.png";
    CliResult r = run_cli({"render-fixed", picture.string(), "--size", "512", "--out", out.string(), "--frame",
                           "Pin localisation"});
    ASSERT_EQ(r.code, 0) << r.out;
    auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["width"], 512);
    // --frame alone takes that type's defaults (18, 2) and the gap 4.
    Image expected = render_fixed_icon(load_source_image(picture), "Pin localisation", "#2ab8c8", 18, 2, 4, 512);
    // Decoded pixels are compared, not file bytes. The 512 px result also shows that render-fixed
    // keeps the requested size, where the fixed export brings its files to 128.
    EXPECT_EQ(decode_image_file(out), expected);
}

TEST_F(FixedCli, RenderFixedOptions) {
    fs::path out = dir / "r.png";
    // The colour is given without "#" and in capitals and must equal "#ff8800" below. No --size is
    // given, so 128 is expected.
    CliResult r = run_cli({"render-fixed", picture.string(), "--out", out.string(), "--frame", "Hexagone", "--fp1",
                           "12", "--fp2", "3", "--fp3", "0", "--color", "FF8800", "--tint", "#00ff00"});
    ASSERT_EQ(r.code, 0) << r.out;
    // The tint replaces the picture's colours before the frame is drawn and keeps its
    // transparency, so the frame keeps its own colour.
    Image tinted = colour_with_alpha(Rgba{0, 255, 0, 255}, load_source_image(picture));
    EXPECT_EQ(decode_image_file(out), render_fixed_icon(tinted, "Hexagone", "#ff8800", 12, 3, 0, 128));
    r = run_cli({"render-fixed", picture.string(), "--out", out.string(), "--no-frame", "--size", "128"});
    ASSERT_EQ(r.code, 0);
    // Without a frame the picture still stays well inside the square: it starts at column 17 or
    // later and its right edge is at most 110, so it is at most 93 px wide.
    auto box = visible_bbox(decode_image_file(out));
    ASSERT_TRUE(box);
    EXPECT_GE(box->left, 17);
    EXPECT_LE(box->right, 110);
}

TEST_F(FixedCli, BadOptionsFailBeforeAnyFileIsWritten) {
    fs::path out = dir / "never.png";
    // The limits of --fp1 and --fp2 depend on the frame type, and rows without --frame are held to
    // the default, Halo classique. The two numeric --fp3 rows lie just outside its range of 0 to
    // 20.
    const std::vector<std::vector<std::string>> cases = {
        {"--frame", "Etoile"},
        {"--color", "#12345"},
        {"--color", "#12345g"},
        {"--tint", "red"},
        {"--fp1", "13"},                                  // Halo classique stops at 12
        {"--frame", "Pin localisation", "--fp1", "7"},    // the pin starts at 8
        {"--frame", "Carre arrondi", "--fp2", "0.5"},
        {"--fp3", "21"},
        {"--fp3", "-1"},
        {"--fp2", "abc"},
        {"--size", "8"},
        {"--size", "5000"},
        {"--bogus"},
    };
    for (const auto& extra : cases) {
        // The rest of the command line is valid, so the appended options are the only reason to
        // fail.
        std::vector<std::string> args{"render-fixed", picture.string(), "--out", out.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // A malformed colour fails the work (1); every other bad option is bad usage (2).
        const int code = extra[0] == "--color" || extra[0] == "--tint" ? 1 : 2;
        EXPECT_EQ(run_cli(args).code, code) << extra[0] << " " << (extra.size() > 1 ? extra[1] : "");
        // The same mistake is tried on the command that writes several files. With --variants it
        // would leave some behind if options were checked file by file.
        std::vector<std::string> fixed{"fixed", picture.string(), "--out", (dir / "out").string(), "--variants"};
        if (extra[0] != "--size") {
            fixed.insert(fixed.end(), extra.begin(), extra.end());
            EXPECT_EQ(run_cli(fixed).code, code) << extra[0];
        }
    }
    EXPECT_FALSE(fs::exists(out));
    // Not even the folder may exist: the options have to be checked before the output folder is
    // created.
    EXPECT_FALSE(fs::exists(dir / "out"));
    // A picture that cannot be found is failed work (1), not bad usage (2).
    EXPECT_EQ(run_cli({"render-fixed", (dir / "missing.png").string(), "--out", out.string()}).code, 1);
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(FixedCli, FixedSingleWritesTheProposedName) {
    fs::path out = dir / "icons";
    CliResult r = run_cli({"fixed", picture.string(), "--out", out.string()});
    ASSERT_EQ(r.code, 0) << r.out;
    auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 1u);
    // Comparing the dumped text also fixes the order of the keys and which of them are present.
    // The path in the record is absolute.
    EXPECT_EQ(lines[0].dump(), record_to_json(IconRecord{path_to_utf8(fs::absolute(out / "logo_Halo_classique.png")),
                                                         "logo", std::nullopt, false, "", std::nullopt, "encercle"})
                                   .dump());
    Image img = decode_image_file(out / "logo_Halo_classique.png");
    EXPECT_EQ(img.width(), 128);
    EXPECT_EQ(img.height(), 128);
}

TEST_F(FixedCli, FixedFamilyPrintsOneRecordPerFile) {
    fs::path out = dir / "family";
    CliResult r = run_cli({"fixed", picture.string(), "--out", out.string(), "--directions", "--variants",
                           "--no-frame"});
    ASSERT_EQ(r.code, 0) << r.out;
    auto lines = json_lines(r.out);
    // Three colours times eight directions. The colour changes slowest, so index 23 = 2 × 8 + 7 is
    // the last direction (NO) in the last colour (blanc).
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0]["path"], path_to_utf8(fs::absolute(out / "logo_sans_encadrement_N_noir.png")));
    EXPECT_EQ(lines[23]["concept"], "logo_NO");
    EXPECT_EQ(lines[23]["color_fr"], "blanc");
    EXPECT_EQ(lines[23]["frame_variant"], "sans_cadre");
    // These keys are left out entirely for a fixed icon, unlike color_fr, which is written as null
    // when there is no colour.
    EXPECT_FALSE(lines[23].contains("effect_slug"));
    EXPECT_FALSE(lines[23].contains("static_preview_path"));
}
