/*
 * Runs the command-line program as a separate process and checks its exit code, the JSON lines it
 * prints and the files it leaves. Each test gets a temporary folder with a 24 × 24 PNG as input
 * and sends its output to subfolders of it. The arguments pass through a shell, so paths and
 * values with spaces or a # have to be quoted.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "anim_test_util.h"
#include "apng_check.h"
#include "platform/json_format.h"
#include "imaging/codec.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using namespace elvarin::testing;

// code stays -1 when the program could not be started or was ended by a signal, so it matches no
// expected exit code.
struct CliRun {
    int code = -1;
    std::string out;
};

// The error output is thrown away, so out holds just what the program prints as results. The pipe
// is read to its end before pclose, which waits for the program and returns its status.
CliRun cli(const std::string& args) {
    const std::string cmd = std::string(ELVARIN_CLI_PATH) + " " + args + " 2>/dev/null";
    CliRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<ojson> json_lines(const std::string& text) {
    std::vector<ojson> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(ojson::parse(line));
    return out;
}

class AnimCli : public ::testing::Test {
protected:
    TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // declaration.
    fs::path input = dir / "logo.png";
    void SetUp() override { write_png_file(test_picture(24, 24), input); }
    std::string in() const { return "'" + input.string() + "'"; }
    std::string out(const char* sub) const { return "--out '" + (dir / sub).string() + "'"; }
};

// The side of 74 comes from half the picture, 12, plus the margin 0 and 10: 22 × 3.4 = 74.8, cut
// to 74. A normalised frame would be 128.
TEST_F(AnimCli, FramesWritesTheRawFrames) {
    const CliRun r = cli("frames " + in() + " " + out("f") + " --effect Fleche --margin 0");
    ASSERT_EQ(r.code, 0);
    const auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[23]["path"], (dir / "f" / "frame_023.png").string());
    const Image f = decode_image_file(dir / "f" / "frame_023.png");
    EXPECT_EQ(f.width(), 74);  // trunc((12 + 0 + 10) × 3.4), not normalised
    EXPECT_EQ(lines[0]["width"], 74);
}

TEST_F(AnimCli, AnimateSingleAndFamily) {
    CliRun r = cli("animate " + in() + " " + out("a") + " --effect 'Pulse Sonar' --margin 0");
    ASSERT_EQ(r.code, 0);
    auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 1u);
    // Comparing the serialised text checks the whole object at once, so an extra field, a missing
    // one or a null turned into an empty string fails too.
    EXPECT_EQ(lines[0].dump(), ojson({{"path", (dir / "a" / "logo_Elvarin_Pulse_Sonar.apng").string()},
                                      {"concept", "logo"},
                                      {"color_fr", nullptr},
                                      {"animated", true},
                                      {"effect_slug", "Pulse_Sonar"},
                                      {"static_preview_path",
                                       (dir / "a" / "logo_Elvarin_Pulse_Sonar_static_preview.png").string()}})
                                   .dump());
    if (have_ffmpeg()) {
        // 24 frames of 128 × 128 pixels at 4 bytes each are 1,572,864 bytes, so a lost frame or
        // another size shows in the length alone.
        EXPECT_EQ(ffmpeg_decode_rgba(dir / "a" / "logo_Elvarin_Pulse_Sonar.apng").size(), 24u * 128 * 128 * 4);
    }

    // The family is three files, and the second is the grey one. With the effect off the slug is
    // empty and the name carries "anim" in its place; without the catalogue size the preview keeps
    // the raw 74 pixels.
    r = cli("animate " + in() + " " + out("b") + " --variants --effect-off --no-castrelle-size --margin 0");
    ASSERT_EQ(r.code, 0);
    lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["path"], (dir / "b" / "logo_Elvarin_anim_gris.apng").string());
    EXPECT_EQ(lines[1]["color_fr"], "gris");
    EXPECT_EQ(lines[1]["effect_slug"], "");
    EXPECT_EQ(decode_image_file(dir / "b" / "logo_Elvarin_anim_gris_static_preview.png").width(), 74);
}

TEST_F(AnimCli, RefusesBadValuesBeforeAnyWork) {
    struct Case {
        const char* args;
        int code;
    };
    // Numbers out of range, unknown effects and a missing --out end with 2; colours, tints and
    // presets that cannot be read end with 1. The quotes keep the shell from taking #12345 as a
    // comment.
    const Case cases[] = {
        {"--margin -1", 2},        {"--opacity 0", 2},         {"--opacity 1000", 2},
        {"--thickness 0", 2},      {"--margin nan", 2},        {"--delay 401", 2},
        {"--fx-color '#12345'", 1}, {"--tint blue", 1},        {"--preset Strong", 1},
        {"--effect Spiral", 2},    {"--effect Flash --ep1 2", 2}, {"--ep2 3", 2},
        {"", 2},  // no --out
    };
    for (const auto& c : cases) {
        // The case with no arguments stands for a command without --out, so the option is left out
        // there.
        const std::string o = std::string(c.args).empty() ? "" : out("bad");
        const CliRun r = cli("animate " + in() + " " + o + " " + c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        // The output folder must not exist after a refusal, which shows that the values were
        // checked before it was created.
        EXPECT_FALSE(fs::exists(dir / "bad")) << c.args;
    }
    // A folder cannot be made beneath a regular file, so this command has valid values and fails
    // in its work, with code 1 like the missing input below.
    write_file(dir / "plain", "x");
    EXPECT_EQ(cli("animate " + in() + " --out '" + (dir / "plain" / "sub").string() + "'").code, 1);
    EXPECT_EQ(cli("frames '" + (dir / "missing.png").string() + "' " + out("m")).code, 1);
}

TEST_F(AnimCli, OptimizeGivesTheSamePixels) {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    ASSERT_EQ(cli("animate " + in() + " " + out("p") + " --effect Etoiles --margin 0 --no-castrelle-size").code, 0);
    ASSERT_EQ(cli("animate " + in() + " " + out("q") + " --effect Etoiles --margin 0 --no-castrelle-size --optimize").code, 0);
    const auto plain = dir / "p" / "logo_Elvarin_Etoiles.apng";
    const auto small = dir / "q" / "logo_Elvarin_Etoiles.apng";
    EXPECT_LT(fs::file_size(small), fs::file_size(plain));
    const std::string a = ffmpeg_decode_rgba(plain);
    // Checked before the comparison because two failed decodes would both be empty and count as
    // equal. The expected length is 24 × 74 × 74 × 4 = 525,696 bytes.
    EXPECT_EQ(a.size(), 24u * 74 * 74 * 4);
    EXPECT_TRUE(a == ffmpeg_decode_rgba(small));
}

}  // namespace
}  // namespace elvarin
