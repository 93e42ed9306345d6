// The background check and its hand-over to a polling reader.
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "support/test_env.h"
#include "update/pending_update_check.h"
#include "update_support.h"

namespace elvarin {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// Polls like the interface does, until a result arrives (bounded, so a broken
// hand-over fails the test instead of hanging it).
std::optional<UpdateResult> wait_for(PendingUpdateCheck& check) {
    for (int i = 0; i < 1000; ++i) {
        if (auto r = check.take()) return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

std::string write_feed(const TempDir& dir, const std::string& name, const std::string& body) {
    testing::write_file(dir / name, body);
    return testing::file_url(dir / name);
}

TEST(PendingUpdateCheck, NothingBeforeStart) {
    PendingUpdateCheck check;
    EXPECT_FALSE(check.started());
    EXPECT_EQ(check.take(), std::nullopt);
}

TEST(PendingUpdateCheck, DeliversTheResultExactlyOnce) {
    TempDir dir;
    PendingUpdateCheck check;
    check.start("1.0.3", write_feed(dir, "feed.json", R"({"version": "1.0.4", "url": "https://elvarin.app/dl"})"), 2);
    EXPECT_TRUE(check.started());
    auto r = wait_for(check);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->state, STATE_NEWER) << r->detail;
    EXPECT_EQ(r->latest, std::optional<std::string>("1.0.4"));
    EXPECT_EQ(r->url, std::optional<std::string>("https://elvarin.app/dl"));
    EXPECT_EQ(check.take(), std::nullopt);
}

TEST(PendingUpdateCheck, SeveralChecksKeepTheirOwnResults) {
    TempDir dir;
    PendingUpdateCheck a, b, c;
    a.start("1.0.3", write_feed(dir, "a.json", R"({"version": "1.0.9"})"), 2);
    b.start("1.0.3", write_feed(dir, "b.json", R"({"version": "1.0.3"})"), 2);
    c.start("1.0.3", testing::file_url(dir / "missing.json"), 2);
    auto ra = wait_for(a), rb = wait_for(b), rc = wait_for(c);
    ASSERT_TRUE(ra && rb && rc);
    EXPECT_EQ(ra->state, STATE_NEWER);
    EXPECT_EQ(rb->state, STATE_UPTODATE);
    EXPECT_EQ(rc->state, STATE_ERROR);
}

// The threads of this process, as the kernel lists them.
std::size_t thread_count() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

TEST(PendingUpdateCheck, OwnerMayGoAwayWhileTheWorkerRuns) {
    // The window that started a check can close before the result comes: its
    // going away stops the transfer and takes the worker with it, however
    // long the time-out (the silent server would hold it for 30 s).
    testing::FeedServer server({"silent"}, 40);
    const std::size_t before = thread_count();
    {
        PendingUpdateCheck check;
        check.start("1.0.3", server.url(), 30);
        EXPECT_EQ(thread_count(), before + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the request reach the server
    }
    EXPECT_EQ(thread_count(), before) << "the worker outlived its owner";
}

TEST(StartupCheck, SkippedOnlyForANonEmptyValue) {
    struct Case {
        std::optional<std::string> value;
        bool enabled;
    };
    const Case cases[] = {{std::nullopt, true}, {"", true}, {"1", false}, {"0", false}, {"yes", false}};
    for (const auto& c : cases) {
        ScopedEnv env(NO_UPDATE_CHECK_ENV, c.value);
        EXPECT_EQ(startup_check_enabled(), c.enabled && automatic_check_built_in()) << c.value.value_or("(unset)");
    }
}

}  // namespace
}  // namespace elvarin
