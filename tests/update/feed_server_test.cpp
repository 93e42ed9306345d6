// The check against local servers on 127.0.0.1 (feed_server.py): certificate
// checking, redirections, the size cap on an endless reply, time-outs.
#include <gtest/gtest.h>

#include <chrono>

#include "support/test_env.h"
#include "update/update_check.h"
#include "update_support.h"

namespace elvarin {
namespace {

using testing::FeedServer;
using testing::TempDir;

constexpr const char* NEWER_FEED = R"({"version": "1.0.9", "url": "https://download.elvarin.app/e.exe"})";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class FeedServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        feed_ = dir_ / "latest_elvarin.json";
        testing::write_file(feed_, NEWER_FEED);
    }
    TempDir dir_;
    std::filesystem::path feed_;
};

TEST_F(FeedServerTest, HttpOverrideIsRead) {
    FeedServer server({"serve", feed_.string()});
    UpdateResult r = check_for_update("1.0.3", server.url(), 2);
    EXPECT_EQ(r.state, STATE_NEWER) << r.detail;
    EXPECT_EQ(r.latest, std::optional<std::string>("1.0.9"));
    EXPECT_EQ(r.url, std::optional<std::string>("https://download.elvarin.app/e.exe"));
}

// With a declared length the reply is refused before its body; without one,
// while it arrives.
TEST_F(FeedServerTest, CapHoldsWithAndWithoutDeclaredLength) {
    struct Case {
        const char* mode;
        std::size_t size;
        const char* state;
    };
    const Case cases[] = {{"serve", MAX_FEED_BYTES, STATE_NEWER},
                          {"serve", MAX_FEED_BYTES + 1, STATE_ERROR},
                          {"unsized", MAX_FEED_BYTES, STATE_NEWER},
                          {"unsized", MAX_FEED_BYTES + 1, STATE_ERROR}};
    for (const Case& c : cases) {
        std::string head = R"({"version": "1.0.9", "pad": ")";
        testing::write_file(feed_, head + std::string(c.size - head.size() - 2, 'x') + "\"}");
        FeedServer server({c.mode, feed_.string()});
        UpdateResult r = check_for_update("1.0.3", server.url(), 2);
        EXPECT_EQ(r.state, c.state) << c.mode << " " << c.size << " " << r.detail;
        if (r.state == STATE_ERROR) {
            EXPECT_EQ(r.detail, "feed: reponse trop volumineuse");
        }
    }
}

TEST_F(FeedServerTest, SelfSignedCertificateIsRefused) {
    FeedServer server({"tls", feed_.string()});
    UpdateResult r = check_for_update("1.0.3", server.url("https"), 2);
    EXPECT_EQ(r.state, STATE_ERROR);
    EXPECT_EQ(r.latest, std::nullopt);
    EXPECT_TRUE(contains(r.detail, "certificate")) << r.detail;
}

TEST_F(FeedServerTest, HttpErrorStatusIsAFailure) {
    for (const char* code : {"404", "500", "304"}) {
        FeedServer server({"status", code});
        UpdateResult r = check_for_update("1.0.3", server.url(), 2);
        EXPECT_EQ(r.state, STATE_ERROR) << code;
        EXPECT_TRUE(r.detail.starts_with("http: ")) << r.detail;
    }
}

TEST_F(FeedServerTest, RedirectionsLeadOnlyToHttps) {
    FeedServer plain({"serve", feed_.string()});
    // The targets themselves are readable as overrides (see HttpOverrideIsRead
    // and the file: tests); only the redirection to them is refused.
    for (const std::string& target : {plain.url(), testing::file_url(feed_)}) {
        FeedServer redirect({"redirect", target});
        UpdateResult r = check_for_update("1.0.3", redirect.url(), 2);
        EXPECT_EQ(r.state, STATE_ERROR) << target;
        EXPECT_TRUE(r.detail.starts_with("network: ")) << r.detail;
    }
    // A redirection to https is followed: here it reaches the self-signed
    // server and fails on its certificate.
    FeedServer tls({"tls", feed_.string()});
    FeedServer redirect({"redirect", tls.url("https")});
    UpdateResult r = check_for_update("1.0.3", redirect.url(), 2);
    EXPECT_EQ(r.state, STATE_ERROR);
    EXPECT_TRUE(contains(r.detail, "certificate")) << r.detail;
}

TEST_F(FeedServerTest, EndlessReplyStopsAtTheCap) {
    FeedServer server({"stream"});
    UpdateResult r = check_for_update("1.0.3", server.url(), 2);
    EXPECT_EQ(r.state, STATE_ERROR);
    EXPECT_EQ(r.detail, "feed: reponse trop volumineuse");
    // The server reports what it could push before the check hung up: no
    // more than the cap plus what the socket buffers hold.
    auto sent = server.read_line(5);
    ASSERT_TRUE(sent.has_value());
    ASSERT_TRUE(sent->starts_with("SENT ")) << *sent;
    EXPECT_LT(std::stoll(sent->substr(5)), 64LL << 20);
}

TEST_F(FeedServerTest, SilentServerTimesOut) {
    FeedServer server({"silent"});
    UpdateResult r = check_for_update("1.0.3", server.url(), 1);
    EXPECT_EQ(r.state, STATE_ERROR);
    EXPECT_TRUE(r.detail.starts_with("timeout: ")) << r.detail;
}

// A byte every 50 ms keeps every read busy, so only a deadline on the whole
// check ends it; with one second the check must end close to that second,
// whether the server drips its headers or its body.
TEST_F(FeedServerTest, SlowDripEndsWithinTheTimeOut) {
    for (const char* mode : {"drip-head", "drip-body"}) {
        FeedServer server({mode, "0.05"});
        const auto start = std::chrono::steady_clock::now();
        UpdateResult r = check_for_update("1.0.3", server.url(), 1);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.state, STATE_ERROR) << mode;
        EXPECT_TRUE(r.detail.starts_with("timeout: ")) << mode << ": " << r.detail;
        EXPECT_LT(seconds, 2.5) << mode;
    }
}

}  // namespace
}  // namespace elvarin
