// The prepare command as a user runs it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "imaging/codec.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

struct CliRun {
    int code;
    std::string out, err;
};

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
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["path"], (dir / "out.png").string());
    EXPECT_EQ(j["width"], 256);
    EXPECT_EQ(j["height"], 128);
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
    EXPECT_NE(r.err.find("100% des pixels opaques) : white.png"), std::string::npos) << r.err;
}

TEST(PrepareCommand, FailuresAndUsage) {
    testing::TempDir dir;
    testing::write_file(dir / "junk.png", "junk");
    const CliRun bad = run_cli(dir, "prepare '" + (dir / "junk.png").string() + "' --out '" + (dir / "o.png").string() + "'");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("junk.png"), std::string::npos) << bad.err;
    EXPECT_TRUE(bad.out.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "o.png"));
    EXPECT_EQ(run_cli(dir, "prepare '" + (dir / "junk.png").string() + "'").code, 2);
    EXPECT_EQ(run_cli(dir, "prepare --out x.png").code, 2);
    const CliRun help = run_cli(dir, "prepare --help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--out"), std::string::npos);
}

}  // namespace
}  // namespace elvarin
