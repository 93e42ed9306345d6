#include <gtest/gtest.h>

#include <string>

#include "platform/json_format.h"

namespace {

using elvarin::dump_json_crlf;
using elvarin::JsonError;
using elvarin::ojson;
using elvarin::parse_json_text;

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string error_of(const std::string& text) {
    try {
        parse_json_text(text);
    } catch (const JsonError& e) {
        return e.what();
    }
    return {};
}

}  // namespace

// Numbers the program does not compute come back as they were written.
TEST(JsonText, NumbersKeepTheirTextThroughARewrite) {
    const std::string text = "{\r\n  \"big\": 123456789012345678901234567890,\r\n  \"exp\": 1E+2,\r\n"
                             "  \"zeros\": 2.50,\r\n  \"long\": 0.1000000000000000055511151231257827,\r\n"
                             "  \"plain\": [\r\n    1,\r\n    -7,\r\n    18446744073709551615,\r\n    1.5\r\n  ]\r\n}";
    const ojson doc = parse_json_text(text);
    EXPECT_EQ(dump_json_crlf(doc), text);
    EXPECT_TRUE(elvarin::is_number_text(doc["big"]));
    EXPECT_FALSE(doc["big"].is_number()) << "a value the program cannot hold exactly is not read as a number";
    EXPECT_EQ(doc["plain"][0], 1);
    EXPECT_EQ(doc["plain"][3], 1.5);
}

// The program's own layout is nlohmann's, so files it wrote before are
// rewritten byte for byte.
TEST(JsonText, LayoutMatchesTheEarlierWriter) {
    const ojson doc = ojson::parse(R"({"a":[],"b":{},"c":[{"id":"é\u0001","n":null,"t":true}],"d":1.0,"e":"\u00e9"})");
    std::string want;
    for (char c : doc.dump(2, ' ', false, ojson::error_handler_t::replace)) {
        if (c == '\n') want += '\r';
        want += c;
    }
    EXPECT_EQ(dump_json_crlf(doc), want);
    EXPECT_EQ(dump_json_crlf(parse_json_text(want)), want);
}

// Collapsing two values of one key would drop one of them on the rewrite;
// refusing leaves the user's file as it is.
TEST(JsonText, DuplicateKeysAreRefusedWithTheKey) {
    const std::string e = error_of(R"([{"id": "a", "name": "x", "id": "b"}])");
    EXPECT_NE(e.find("\"id\""), std::string::npos) << e;
    EXPECT_NE(e.find("double"), std::string::npos) << e;
    EXPECT_EQ(error_of(R"([{"id": "a"}, {"id": "b"}])"), "") << "the same key in two objects is fine";
}

TEST(JsonText, NestingBeyondTheLimitIsRefusedWithoutExhaustingTheStack) {
    EXPECT_NO_THROW(parse_json_text(nested(elvarin::MAX_JSON_DEPTH)));
    const std::string e = error_of(nested(elvarin::MAX_JSON_DEPTH + 1));
    EXPECT_NE(e.find("512"), std::string::npos) << e;
    EXPECT_NE(error_of(nested(100000)), "");
    EXPECT_NE(error_of("{\"a\": " + std::string(50000, '{')), "");
}

// Whatever follows the value is refused alike, a NUL byte as a bracket:
// nothing of a file is dropped unseen on the next rewrite.
TEST(JsonText, AnyContentAfterTheValueIsRefused) {
    using namespace std::string_literals;
    const std::string refused[] = {
        "{\"a\": 1}]"s, "{\"a\": 1} x"s, "{\"a\": 1}\0garbage"s, "{\"a\": 1}\r\n\0"s, "[1]\0\0"s, "{\"a\": \"x\0y\"}"s, "\0{}"s,
    };
    for (const std::string& text : refused) EXPECT_NE(error_of(text), "") << ::testing::PrintToString(text);
    EXPECT_NE(error_of("{\r\n  \"a\": 1\r\n}\0garbage"s).find("ligne 3, colonne 2"), std::string::npos);
    EXPECT_EQ(error_of("{\"a\": 1}  \r\n\t"), "") << "white space may follow";
}

TEST(JsonText, SyntaxErrorsSayWhere) {
    EXPECT_NE(error_of("[1,]").find("syntax error"), std::string::npos);
    EXPECT_NE(error_of(""), "");
    EXPECT_NE(error_of("[1] x"), "");
}
