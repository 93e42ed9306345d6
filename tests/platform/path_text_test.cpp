// File names that are not UTF-8 survive the trip to text and JSON and back.
#include <gtest/gtest.h>

#include "platform/json_lossless.h"
#include "platform/files.h"
#include "platform/path_text.h"

namespace elvarin {
namespace {

TEST(PathText, EveryByteSequenceComesBackFromTextAndJson) {
    const std::vector<std::string> names = {
        "plain.png",
        "caf\xc3\xa9.png",              // valid UTF-8 stays as it is
        "caf\xe9.png",                  // Latin-1 é
        "\xff\xfe\x80.png",             // bytes that never start UTF-8
        "\xc3(.png",                    // a lead byte without its continuation
        "\xed\xb2\x80.png",             // the escape's own bytes, found in a name
        "\xf0\x9f\x98\x80 ok\xc0\xaf",  // an emoji, then an overlong '/'
        "/abs/dir\xa0/x.apng",
    };
    for (const std::string& bytes : names) {
        SCOPED_TRACE(bytes);
        const std::filesystem::path p(bytes);
        const std::string text = path_to_utf8(p);
        EXPECT_EQ(utf8_to_path(text).native(), bytes);
        ojson record = {{"path", text}, {"n", 1}};
        const std::string line = dump_json_lossless(record);
        EXPECT_EQ(sanitize_utf8(line), line) << "the written line is valid UTF-8";
        EXPECT_EQ(utf8_to_path(parse_json_lossless(line)["path"].get<std::string>()).native(), bytes) << line;
    }
    EXPECT_EQ(dump_json_lossless(ojson{{"path", path_to_utf8("caf\xe9.png")}}), "{\"path\":\"caf\\udce9.png\"}");
}

TEST(PathText, ValidJsonReadsAsTheLibraryReadsIt) {
    const std::vector<std::string> lines = {
        R"({"a":"\ud800\udc80","b":"\\udc80","c":[1,2.5,null,true],"d":"é\n\"x\""})",
        R"(["\udbff\udcff", "x"])",
    };
    for (const auto& line : lines) {
        const ojson mine = parse_json_lossless(line);
        EXPECT_EQ(mine, ojson::parse(line)) << line;
        EXPECT_EQ(dump_json_lossless(mine), ojson::parse(line).dump()) << line;
    }
    EXPECT_THROW({ const ojson bad = parse_json_lossless("{\"a\":"); }, JsonError);
}

// A name that is not UTF-8 reads as Windows-1252, whichever way its bytes
// arrive: raw, or escaped by path_to_utf8.
TEST(PathText, NameTextReadsInvalidBytesAsWindows1252) {
    struct Case {
        std::string bytes, text;
    };
    const Case cases[] = {
        {"caf\xE9", "café"},
        {"\xFF", "ÿ"},
        {"\x80\x8A\x9F", "€ŠŸ"},
        {"\x81", "\xC2\x81"},                      // left undefined by Windows-1252: its C1 code point
        {"r\xC3\xA9sum\xE9", "résumé"},            // valid UTF-8 stays, the stray byte is read
        {"\xC3", "Ã"},                              // a sequence cut short
        {"\xED\xA0\x80", "í\xC2\xA0\xE2\x82\xAC"},  // an encoded surrogate is three bytes
        {"plain_name", "plain_name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(name_text(c.bytes), c.text);
        const std::filesystem::path p(c.bytes);
        EXPECT_EQ(path_name_text(p), c.text);
        EXPECT_EQ(sanitize_utf8(name_text(c.bytes)), name_text(c.bytes));
    }
}

}  // namespace
}  // namespace elvarin
