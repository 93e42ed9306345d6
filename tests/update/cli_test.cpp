// elvarin-cli check-update, run as a separate program.
#include <cstdio>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "support/test_env.h"
#include "update/update_check.h"
#include "update_support.h"

namespace elvarin {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

struct CliRun {
    int exit_code = -1;
    std::string out;
};

CliRun run_cli(const std::string& args) {
    CliRun run;
    std::string command = std::string("'") + ELVARIN_CLI_PATH + "' check-update " + args + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) run.out.append(buf, n);
    int status = ::pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(CheckUpdateCli, PrintsTheResultAsOneJsonLine) {
    TempDir dir;
    testing::write_file(dir / "feed.json", R"({"version": "99.0.0", "url": "https://evil.example/"})");
    CliRun run = run_cli("--url '" + testing::file_url(dir / "feed.json") + "' --timeout 2");
    EXPECT_EQ(run.exit_code, 0);
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1);
    auto j = nlohmann::ordered_json::parse(run.out);
    EXPECT_EQ(j.dump(), std::string(R"({"state":"newer","latest":"99.0.0","url":")") + FALLBACK_DOWNLOAD_URL +
                            R"(","detail":""})");
}

TEST(CheckUpdateCli, UpToDateAndErrorResults) {
    TempDir dir;
    testing::write_file(dir / "same.json", R"({"version": "0.0.1"})");
    CliRun same = run_cli("--url '" + testing::file_url(dir / "same.json") + "'");
    EXPECT_EQ(same.exit_code, 0);
    auto j = nlohmann::json::parse(same.out);
    EXPECT_EQ(j["state"], "uptodate");
    EXPECT_EQ(j["latest"], "0.0.1");
    EXPECT_TRUE(j["url"].is_null());

    testing::write_file(dir / "list.json", "[1, 2]");
    CliRun bad = run_cli("--url '" + testing::file_url(dir / "list.json") + "'");
    EXPECT_EQ(bad.exit_code, 1);
    auto e = nlohmann::json::parse(bad.out);
    EXPECT_EQ(e["state"], "error");
    EXPECT_TRUE(e["latest"].is_null());
    EXPECT_TRUE(e["url"].is_null());
    EXPECT_EQ(e["detail"], "feed: JSON inattendu");
}

TEST(CheckUpdateCli, HonoursTheEnvironmentAddress) {
    TempDir dir;
    testing::write_file(dir / "feed.json", R"({"version": "V15"})");
    ScopedEnv env(UPDATE_URL_ENV, testing::file_url(dir / "feed.json"));
    CliRun run = run_cli("");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(nlohmann::json::parse(run.out)["latest"], "V15");
}

TEST(CheckUpdateCli, BadUsage) {
    for (const char* args : {"--timeout 0", "--timeout abc", "--timeout -1", "extra", "--bogus"}) {
        EXPECT_EQ(run_cli(args).exit_code, 2) << args;
    }
}

}  // namespace
}  // namespace elvarin
