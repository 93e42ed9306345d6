// The check against real feed documents read through file: addresses.
#include <gtest/gtest.h>

#include "support/test_env.h"
#include "update/update_check.h"
#include "update_support.h"

namespace elvarin {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// Writes `body` as a feed file and checks it with `current` as the running version.
UpdateResult check_body(const std::string& body, const std::string& current = "1.0.3") {
    TempDir dir;
    auto path = dir / "latest_elvarin.json";
    testing::write_file(path, body);
    return check_for_update(current, testing::file_url(path), 2);
}

// A feed object of exactly `size` bytes, padded by a filler member.
std::string feed_of_size(std::size_t size, const std::string& version = "1.0.4") {
    std::string head = "{\"version\": \"" + version + "\", \"url\": \"https://download.elvarin.app/e.exe\", \"pad\": \"";
    std::string tail = "\"}";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

struct GoodCase {
    const char* name;
    std::string body;
    const char* current;
    const char* state;
    const char* latest;
};

TEST(FeedFile, VersionsAreComparedWithTheRunningOne) {
    const GoodCase cases[] = {
        {"newer by patch", R"({"version": "1.0.10", "url": "https://elvarin.app/"})", "1.0.9", STATE_NEWER, "1.0.10"},
        {"equal", R"({"version": "1.0.3", "url": "https://elvarin.app/"})", "1.0.3", STATE_UPTODATE, "1.0.3"},
        {"older", R"({"version": "1.0.2"})", "1.0.3", STATE_UPTODATE, "1.0.2"},
        {"old numbering", R"({"version": "V15"})", "1.0.3", STATE_UPTODATE, "V15"},
        {"trimmed", R"({"version": "  1.0.4\n", "url": "https://elvarin.app/"})", "1.0.3", STATE_NEWER, "1.0.4"},
        {"byte order mark", "\xEF\xBB\xBF{\"version\": \"1.0.4\", \"url\": \"https://elvarin.app/\"}", "1.0.3",
         STATE_NEWER, "1.0.4"},
        {"other members", R"({"notes": {"fr": "é"}, "version": "2.0.0", "extra": [1, 2]})", "1.0.3", STATE_NEWER,
         "2.0.0"},
        {"exactly the cap", feed_of_size(MAX_FEED_BYTES), "1.0.3", STATE_NEWER, "1.0.4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateResult r = check_body(c.body, c.current);
        EXPECT_EQ(r.state, c.state) << r.detail;
        EXPECT_EQ(r.latest, std::optional<std::string>(c.latest));
        EXPECT_EQ(r.detail, "");
        if (r.state == STATE_UPTODATE) {
            EXPECT_EQ(r.url, std::nullopt);
        } else {
            EXPECT_TRUE(r.url.has_value());
        }
    }
}

struct BadCase {
    const char* name;
    std::string body;
    const char* detail;  // exact, or a prefix when it ends in ": "
};

TEST(FeedFile, BrokenOrHostileFeedsGiveError) {
    const BadCase cases[] = {
        {"one byte past the cap", feed_of_size(MAX_FEED_BYTES + 1), "feed: reponse trop volumineuse"},
        {"far past the cap", feed_of_size(10 * MAX_FEED_BYTES), "feed: reponse trop volumineuse"},
        {"two-part version", R"({"version": "1.0"})", "feed: version illisible : '1.0'"},
        {"pre-release", R"({"version": "1.0.3-beta"})", "feed: version illisible : '1.0.3-beta'"},
        {"number", R"({"version": 2})", "feed: version illisible : '2'"},
        {"boolean", R"({"version": true})", "feed: version illisible : 'true'"},
        {"list", R"({"version": ["1.0.4"]})", "feed: version illisible : '[\"1.0.4\"]'"},
        {"null", R"({"version": null})", "feed: version illisible : ''"},
        {"absent", R"({"url": "https://elvarin.app/"})", "feed: version illisible : ''"},
        {"array", R"(["1.0.4"])", "feed: JSON inattendu"},
        {"string", R"("1.0.4")", "feed: JSON inattendu"},
        {"number document", "104", "feed: JSON inattendu"},
        {"broken JSON", R"({"version": "1.0.4")", "json: "},
        {"empty", "", "json: "},
        {"HTML page", "<html><body>Not found</body></html>", "json: "},
        {"bad UTF-8", "{\"version\": \"1.0.4\", \"notes\": \"\xC3\x28\"}", "encoding: "},
        {"UTF-16 text", std::string("\xFF\xFE{\0\"\0", 6), "encoding: "},
        {"deep nesting", "{\"version\": " + std::string(20000, '[') + std::string(20000, ']') + "}", "json: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateResult r = check_body(c.body);
        EXPECT_EQ(r.state, STATE_ERROR);
        EXPECT_EQ(r.latest, std::nullopt);
        EXPECT_EQ(r.url, std::nullopt);
        std::string want = c.detail;
        if (want.ends_with(": ")) {
            EXPECT_TRUE(r.detail.starts_with(want)) << r.detail;
        } else {
            EXPECT_EQ(r.detail, want);
        }
    }
}

struct UrlCase {
    const char* name;
    const char* url_member;  // raw JSON text of the member, or nullptr to leave it out
    const char* expected;
};

TEST(FeedFile, DownloadAddressGoesThroughTheCheck) {
    const UrlCase cases[] = {
        {"allowed", R"("https://download.elvarin.app/Elvarin-1.0.4.exe")", "https://download.elvarin.app/Elvarin-1.0.4.exe"},
        {"capitals", R"("https://WWW.ELVARIN.APP/get")", "https://WWW.ELVARIN.APP/get"},
        {"explicit port", R"("https://elvarin.app:443/get")", "https://elvarin.app:443/get"},
        {"http", R"("http://download.elvarin.app/e.exe")", FALLBACK_DOWNLOAD_URL},
        {"other host", R"("https://evil.example/e.exe")", FALLBACK_DOWNLOAD_URL},
        {"user name", R"("https://admin@elvarin.app/")", FALLBACK_DOWNLOAD_URL},
        {"password", R"("https://admin:pw@elvarin.app/")", FALLBACK_DOWNLOAD_URL},
        {"local file", R"("file:///etc/passwd")", FALLBACK_DOWNLOAD_URL},
        {"null", "null", FALLBACK_DOWNLOAD_URL},
        {"number", "42", FALLBACK_DOWNLOAD_URL},
        {"object", R"({"href": "https://elvarin.app/"})", FALLBACK_DOWNLOAD_URL},
        {"missing", nullptr, FALLBACK_DOWNLOAD_URL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string body = R"({"version": "1.0.4")";
        if (c.url_member) body += std::string(", \"url\": ") + c.url_member;
        body += "}";
        UpdateResult r = check_body(body);
        ASSERT_EQ(r.state, STATE_NEWER) << r.detail;
        EXPECT_EQ(r.url, std::optional<std::string>(c.expected));
    }
}

TEST(FeedFile, UnreadableRunningVersionMakesNoRequest) {
    // The feed address is unreadable too: had a request been tried, the
    // detail would name the address instead.
    UpdateResult r = check_for_update("dev build", "no scheme at all", 1);
    EXPECT_EQ(r.state, STATE_ERROR);
    EXPECT_EQ(r.detail, "version locale illisible : 'dev build'");
    EXPECT_EQ(r.latest, std::nullopt);
}

TEST(FeedFile, MissingFileIsAnError) {
    TempDir dir;
    UpdateResult r = check_for_update("1.0.3", testing::file_url(dir / "absent.json"), 1);
    EXPECT_EQ(r.state, STATE_ERROR);
    EXPECT_TRUE(r.detail.starts_with("network: ")) << r.detail;
}

TEST(FeedFile, OverrideAddressesMustHaveAKnownScheme) {
    for (const char* address : {"ftp://127.0.0.1/latest_elvarin.json", "gopher://127.0.0.1/", "download.elvarin.app/latest_elvarin.json",
                                "/tmp/latest_elvarin.json"}) {
        UpdateResult r = check_for_update("1.0.3", address, 1);
        EXPECT_EQ(r.state, STATE_ERROR) << address;
        EXPECT_TRUE(r.detail.starts_with("address: ")) << r.detail << address;
    }
}

TEST(FeedAddress, ArgumentThenEnvironmentThenTheMakers) {
    bool overridden = true;
    {
        ScopedEnv env(UPDATE_URL_ENV, std::nullopt);
        EXPECT_EQ(feed_address("", &overridden), UPDATE_URL);
        EXPECT_FALSE(overridden);
        EXPECT_EQ(feed_address("file:///a.json", &overridden), "file:///a.json");
        EXPECT_TRUE(overridden);
    }
    {
        ScopedEnv env(UPDATE_URL_ENV, "");
        EXPECT_EQ(feed_address("", &overridden), UPDATE_URL);
        EXPECT_FALSE(overridden);
    }
    {
        ScopedEnv env(UPDATE_URL_ENV, "file:///env.json");
        EXPECT_EQ(feed_address("", &overridden), "file:///env.json");
        EXPECT_TRUE(overridden);
        EXPECT_EQ(feed_address("file:///arg.json", &overridden), "file:///arg.json");
    }
}

TEST(FeedFile, EnvironmentFeedIsReadAndItsAddressStillChecked) {
    TempDir dir;
    auto path = dir / "staging feed.json";
    testing::write_file(path, R"({"version": "1.0.9", "url": "https://evil.example/e.exe"})");
    ScopedEnv env(UPDATE_URL_ENV, testing::file_url(path));
    UpdateResult r = check_for_update("1.0.3", "", 2);
    EXPECT_EQ(r.state, STATE_NEWER) << r.detail;
    EXPECT_EQ(r.latest, std::optional<std::string>("1.0.9"));
    EXPECT_EQ(r.url, std::optional<std::string>(FALLBACK_DOWNLOAD_URL));

    // An explicit address wins over the environment.
    auto other = dir / "other.json";
    testing::write_file(other, R"({"version": "1.0.3"})");
    UpdateResult r2 = check_for_update("1.0.3", testing::file_url(other), 2);
    EXPECT_EQ(r2.state, STATE_UPTODATE) << r2.detail;
}

}  // namespace
}  // namespace elvarin
