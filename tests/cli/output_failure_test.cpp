// Standard output that cannot be written (a full disk, a closed pipe): no
// command passes it in silence. Each says so on standard error and exits with
// 1, a batch stops instead of writing on without records, and a pipe closed
// by its reader still ends the command by SIGPIPE.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include "batch/batch_lanes.h"
#include "cli/cli_process.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::CliStreams;
using testing::run_cli;
using testing::TempDir;

const std::string FULL = "cannot write to standard output: No space left on device";

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::vector<std::string> pictures(const TempDir& dir, int count) {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i)
        list.push_back(testing::make_plain_picture(dir / "in" / ("p" + std::to_string(i) + ".png"), 24, 40 + i).string());
    return list;
}

TEST(CliOutputFailure, EveryCommandSaysItAndFailsWhenStandardOutputIsFull) {
    TempDir dir;
    const testing::ScopedAppData appdata;
    const auto list = pictures(dir, 60);
    std::vector<std::string> batch{"batch", "--mode", "fixed", "--quiet", "--jobs", "1", "--out", (dir / "b").string()};
    batch.insert(batch.end(), list.begin(), list.end());
    std::vector<std::string> parallel_batch{"batch", "--mode", "fixed", "--quiet", "--jobs", "4", "--out",
                                            (dir / "b4").string()};
    parallel_batch.insert(parallel_batch.end(), list.begin(), list.end());

    // Records to integrate, made while standard output works.
    const CliRun made = run_cli({"fixed", list[0], "--out", (dir / "icons").string(), "--variants"});
    ASSERT_EQ(made.code, 0) << made.err;
    testing::write_file(dir / "records.jsonl", made.out);

    // A project of three pictures.
    fs::create_directories(dir / "project" / "icons");
    for (int i = 0; i < 3; ++i) fs::copy_file(list[i], dir / "project" / "icons" / ("p" + std::to_string(i) + ".png"));
    testing::write_file(dir / "project" / "fixed.elvarin-style.toml", "mode = \"fixed\"\n");
    testing::write_file(dir / "project" / "project.toml",
                        "pictures = [\"icons/*.png\"]\noutput = \"out\"\nstyle = \"fixed.elvarin-style.toml\"\n");

    const std::string pic = list[0];
    const std::vector<std::vector<std::string>> runs = {
        {"build", (dir / "project" / "project.toml").string(), "--quiet"},
        batch,
        parallel_batch,
        {"fixed", pic, "--out", (dir / "f").string(), "--variants"},
        {"fixed", pic, "--out", (dir / "f1").string()},
        {"animate", pic, "--out", (dir / "a").string(), "--directions"},
        {"frames", pic, "--out", (dir / "frames").string()},
        {"render-fixed", pic, "--out", "-"},
        {"prepare", pic, "--out", "-"},
        {"messages"},
        {"list"},
        {"effects"},
        {"presets"},
        {"integrate", "--records", (dir / "records.jsonl").string(), "--mode", "user", "--category", "demo",
         "--quiet"},
        {"integrate", "--machine-id"},
        {"check-update", "--url", "file://" + (dir / "no-feed.json").string(), "--timeout", "1"},
        {"batch", "--help"},
        {"--help"},
        {"--version"},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const CliRun r = run_cli(args, CliStreams{{}, fs::path("/dev/full"), {}, -1});
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_EQ(count_of(r.err, FULL), 1u) << "said once:\n" << r.err;
        const std::string who = args[0].rfind("--", 0) == 0 ? "elvarin-cli: " : "elvarin-cli " + args[0] + ": ";
        EXPECT_NE(r.err.find(who + FULL), std::string::npos) << r.err;
    }
    // The batch stopped at its first record: one picture's icon, not sixty without their records.
    EXPECT_EQ(testing::files_in(dir / "b").size(), 1u);
    // Four lanes stop at their first record too: whatever the load, no more
    // pictures than the run may take on ahead of the result it hands on, one
    // icon each, however many of them were finished before the record failed.
    EXPECT_LE(testing::files_in(dir / "b4").size(), pictures_ahead_of_results(4))
        << "stopped after the pictures in hand";
}

TEST(CliOutputFailure, StandardErrorThatCannotBeWrittenFailsTheRunButSilenceDoesNot) {
    TempDir dir;
    const std::string pic = pictures(dir, 1).front();
    const std::vector<std::string> logged{"batch", pic, "--mode", "fixed", "--out", (dir / "o").string(),
                                          "--existing", "overwrite"};
    std::vector<std::string> quiet = logged;
    quiet.push_back("--quiet");
    const CliRun broken = run_cli(logged, CliStreams{{}, {}, fs::path("/dev/full"), -1});
    EXPECT_EQ(broken.code, 1);
    EXPECT_NE(broken.out.find("\"summary\""), std::string::npos) << "the results still went out";
    const CliRun silent = run_cli(quiet, CliStreams{{}, {}, fs::path("/dev/full"), -1});
    EXPECT_EQ(silent.code, 0) << "nothing was written to standard error, nothing failed";
}

TEST(CliOutputFailure, APipeClosedByItsReaderStillEndsTheCommandBySigpipe) {
    TempDir dir;
    const auto list = pictures(dir, 6);
    std::vector<std::string> batch{"batch", "--mode", "fixed", "--quiet", "--out", (dir / "o").string()};
    batch.insert(batch.end(), list.begin(), list.end());
    for (const auto& args : {batch, std::vector<std::string>{"messages"}}) {
        SCOPED_TRACE(args[0]);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ::close(ends[0]);  // the reader is gone before the first line
        const CliRun r = run_cli(args, CliStreams{{}, {}, {}, ends[1]});
        ::close(ends[1]);
        EXPECT_EQ(r.code, 128 + SIGPIPE) << r.err;
        EXPECT_EQ(r.err.find("cannot write"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace elvarin
