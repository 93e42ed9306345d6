// Pictures from standard input and picture lists from a file, as a script
// hands them over: the same outputs as the same pictures named on the line.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli/cli_process.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::read_file;
using testing::run_cli;
using testing::TempDir;
using testing::write_file;

TEST(CliStdinPicture, EveryFormatIsReadFromItsBytesAsTheFileWouldBe) {
    TempDir dir;
    std::vector<fs::path> pictures{testing::make_plain_picture(dir / "a.png", 40, 80),
                                   fs::path(ELVARIN_SOURCE_DIR) / "tests/gui/sample_logo.svg"};
    const std::string jpeg = (dir / "c.jpg").string();
    // The JPEG is made by ffmpeg and joins the list only if that succeeds. Without ffmpeg the test
    // still covers PNG and SVG. The paths are not quoted for the shell, so the temporary folder's
    // path must have no blanks.
    if (std::system(("ffmpeg -loglevel error -y -i " + pictures[0].string() + " " + jpeg).c_str()) == 0)
        pictures.emplace_back(jpeg);
    for (const fs::path& picture : pictures) {
        const CliRun from_file = run_cli({"prepare", picture.string(), "--out", (dir / "file.png").string()});
        // The dash stands for standard input, which is the same picture file. Both runs differ in
        // their output names, so one can't overwrite the other.
        const CliRun from_stdin = run_cli({"prepare", "-", "--out", (dir / "stdin.png").string()}, picture);
        // Must stop the test: from the second pass on, a stdin.png of the previous picture is
        // there and would be compared instead.
        ASSERT_EQ(from_stdin.code, 0) << picture << "\n" << from_stdin.err;
        EXPECT_EQ(read_file(dir / "stdin.png"), read_file(dir / "file.png")) << picture;
        EXPECT_EQ(from_stdin.json_lines().at(0).at("width"), from_file.json_lines().at(0).at("width"));
    }
    // The outputs are named from "stdin".
    const CliRun fixed = run_cli({"fixed", "-", "--out", (dir / "f").string()}, pictures[0]);
    ASSERT_EQ(fixed.code, 0) << fixed.err;
    // There is no file name to borrow from a stream, so "stdin" takes the place of the picture's
    // stem.
    EXPECT_EQ(fs::path(fixed.json_lines().at(0).at("path").get<std::string>()).filename(), "stdin_Halo_classique.png");
    // Nothing, or no picture: a clear error and no output.
    write_file(dir / "empty", "");
    write_file(dir / "text", "hello, this is no picture\n");
    for (const char* bad : {"empty", "text"}) {
        const CliRun r = run_cli({"render-fixed", "-", "--out", (dir / "bad.png").string()}, dir / bad);
        // Status 1, not 2: the command line is valid and the failure lies in the data.
        EXPECT_EQ(r.code, 1) << bad;
        EXPECT_NE(r.err.find("standard input"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "bad.png"));
    }
}

TEST(CliFilesFrom, LinesOrNulSeparatedNamesAfterTheArguments) {
    TempDir dir;
    const fs::path a = testing::make_plain_picture(dir / "a.png", 24, 60);
    const fs::path b = testing::make_plain_picture(dir / "with space.png", 24, 90);
    const fs::path c = testing::make_plain_picture(dir / "new\nline.png", 24, 120);
    // Runs share one output folder and overwrite it. The records then hold the same paths from run
    // to run, which makes their text comparable.
    const auto batch = [&](std::vector<std::string> extra, const std::optional<fs::path>& in = {}) {
        std::vector<std::string> args{"batch", "--mode", "fixed", "--out", (dir / "out").string(), "--existing",
                                      "overwrite", "-q"};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_cli(args, in);
    };
    // The reference for the NUL-separated list below, with the pictures in the order a, b, c.
    const CliRun named = batch({a.string(), b.string(), c.string()});
    ASSERT_EQ(named.code, 0) << named.err;

    // One name ending in CR LF and then an empty line. The CR must not become part of the name and
    // the empty line must not count as a picture, so with `a` there are two records and the
    // summary.
    write_file(dir / "lines", b.string() + "\r\n\n");
    // The separator is built with a count, since a "\0" literal would be appended as an empty C
    // string. A name containing a newline, like that of `c`, can't be carried by a list of lines.
    write_file(dir / "nul", b.string() + std::string(1, '\0') + c.string() + std::string(1, '\0'));
    const CliRun lines = batch({a.string(), "--files-from", (dir / "lines").string()});
    ASSERT_EQ(lines.code, 0) << lines.err;
    EXPECT_EQ(lines.json_lines().size(), 2u + 1u) << lines.out;
    const CliRun nul_stdin = batch({a.string(), "--files-from", "-", "-0"}, dir / "nul");
    ASSERT_EQ(nul_stdin.code, 0) << nul_stdin.err;
    // The argument comes first and the listed names follow in their order, again a, b, c, so the
    // whole output must match byte for byte.
    EXPECT_EQ(nul_stdin.out, named.out);

    // A NUL in a line list, -0 alone, a missing list.
    EXPECT_EQ(batch({"--files-from", (dir / "nul").string()}).code, 1);
    // -0 says how to read a list, and without --files-from there is none, so this is bad usage. A
    // list that can't be opened gives 1 instead.
    EXPECT_EQ(batch({a.string(), "-0"}).code, 2);
    EXPECT_EQ(batch({"--files-from", (dir / "none").string()}).code, 1);
    write_file(dir / "blank", "\n\n");
    // The list can be read but names nothing, which is treated like a command line without
    // pictures.
    EXPECT_EQ(batch({"--files-from", (dir / "blank").string()}).code, 2);
}

}  // namespace
}  // namespace elvarin
