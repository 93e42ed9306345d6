#include <gtest/gtest.h>

#include "update/update_check.h"

namespace elvarin {
namespace {

TEST(SafeDownloadUrl, MakersHttpsAddressesPassUnchanged) {
    const char* accepted[] = {
        "https://elvarin.app/",
        "https://elvarin.app",
        "https://download.elvarin.app/Elvarin-1.0.4-setup.exe",
        "https://www.elvarin.app/download?v=1.0.4#windows",
        "https://ELVARIN.APP/",
        "https://Download.Elvarin.App/x",
        "HTTPS://www.elvarin.app/",
        "https://elvarin.app:443/x",
        "https://download.elvarin.app:8443/",
    };
    for (const char* a : accepted) EXPECT_EQ(safe_download_url(a), a) << a;
}

TEST(SafeDownloadUrl, SurroundingWhiteSpaceIsTrimmed) {
    EXPECT_EQ(safe_download_url("  https://elvarin.app/x \r\n"), "https://elvarin.app/x");
}

TEST(SafeDownloadUrl, EverythingElseGivesTheFallback) {
    const char* refused[] = {
        "",
        "   ",
        "http://elvarin.app/",
        "ftp://download.elvarin.app/",
        "file:///C:/Windows/System32/calc.exe",
        "javascript:alert(1)",
        "https://evil.example/",
        "https://elvarin.app.evil.example/",
        "https://evilelvarin.app/",
        "https://elvarin.app./",
        "https://127.0.0.1/",
        "https://user@elvarin.app/",
        "https://user:secret@elvarin.app/",
        "https://:secret@elvarin.app/",
        "https://@elvarin.app/",
        "https://elvarin.app@evil.example/",
        "https://evil.example\\@elvarin.app/",
        "https://elvarin.app\\@evil.example/",
        "https://elvarin.app\\evil.example/",
        "https://elvarin.app /x",
        "https://elvarin.app/x\r\nLocation: https://evil.example/",
        "https://elvarin.app:abc/",
        "https:elvarin.app/",
        "https:/elvarin.app/",
        "//elvarin.app/",
        "elvarin.app/download",
        "https://",
        "not an address",
    };
    for (const char* r : refused) EXPECT_EQ(safe_download_url(r), FALLBACK_DOWNLOAD_URL) << r;
}

TEST(UpdateConstants, AddressesAreTheMakersOverHttps) {
    std::string feed = UPDATE_URL;
    EXPECT_EQ(feed.rfind("https://", 0), 0u);
    EXPECT_TRUE(feed.ends_with("/latest_elvarin.json"));
    EXPECT_EQ(safe_download_url(FALLBACK_DOWNLOAD_URL), FALLBACK_DOWNLOAD_URL);
    // The feed's own host is one of the allowed ones.
    std::string feed_host = feed.substr(8, feed.find('/', 8) - 8);
    EXPECT_EQ(safe_download_url("https://" + feed_host + "/x"), "https://" + feed_host + "/x");
    EXPECT_EQ(MAX_FEED_BYTES, 65536u);
    EXPECT_EQ(UPDATE_TIMEOUT_SECONDS, 8.0);
}

}  // namespace
}  // namespace elvarin
