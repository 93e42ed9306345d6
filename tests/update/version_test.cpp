/*
 * Pins down version parsing and ordering with two tables, one row per rule or edge case. The first
 * fixes which texts parse and to which three numbers; the second compares pairs of texts,
 * including ones that do not parse. Both loops use EXPECT, so one failing row does not hide the
 * rows after it.
 */
#include <gtest/gtest.h>

#include "update/update_check.h"

namespace elvarin {
namespace {

struct VersionCase {
    const char* text;
    // nullopt means that the text must be refused as a whole, not parsed in part.
    std::optional<Version> expected;
};

TEST(ParseVersion, GrammarTable) {
    // A "V" or "v" with a single number fills the middle field, so "V15" is 0.15.0; with dots
    // after it the text is refused. Surrounding whitespace is accepted, inner whitespace is not.
    const VersionCase cases[] = {
        {"1.0.10", Version{1, 0, 10}},
        {"01.2.3", Version{1, 2, 3}},
        {"0.0.0", Version{0, 0, 0}},
        {"  1.0.3 \t\r\n", Version{1, 0, 3}},
        {"V15", Version{0, 15, 0}},
        {"v7", Version{0, 7, 0}},
        {"V015", Version{0, 15, 0}},
        {" V2 ", Version{0, 2, 0}},
        {"18446744073709551615.0.1", Version{18446744073709551615ULL, 0, 1}},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"1.0", std::nullopt},
        {"2", std::nullopt},
        {"1.0.3-beta", std::nullopt},
        {"1.0.3.4", std::nullopt},
        {"1..3", std::nullopt},
        {".1.2", std::nullopt},
        {"1.2.", std::nullopt},
        {"a.b.c", std::nullopt},
        {"+1.2.3", std::nullopt},
        {"-1.2.3", std::nullopt},
        {"1. 2.3", std::nullopt},
        {"1.2.3 x", std::nullopt},
        {"v1.2.3", std::nullopt},
        {"V", std::nullopt},
        {"V1.2", std::nullopt},
        {"VV1", std::nullopt},
        {"X15", std::nullopt},
        {"18446744073709551616.0.0", std::nullopt},  // past 64 bits
        {"\xEF\xBC\x91.2.3", std::nullopt},          // a full-width digit is no ASCII digit
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_version(c.text), c.expected) << "'" << c.text << "'";
    }
}

struct NewerCase {
    const char* latest;
    const char* current;
    bool newer;
};

TEST(IsNewer, ComparisonTable) {
    // A side that does not parse gives false, whichever side it is: "1.0.4" against "dev" is not
    // newer. "1.1.0" against "1.0.99" shows an earlier field outranking a later one.
    const NewerCase cases[] = {
        {"1.0.10", "1.0.9", true},   // numbers, not text
        {"1.0.9", "1.0.10", false},
        {"1.0.3", "1.0.3", false},
        {"01.0.3", "1.0.3", false},  // equal after leading zeros
        {"1.0.2", "1.0.3", false},   // a test build newer than the published one
        {"1.0.4", "1.0.3", true},
        {"1.1.0", "1.0.99", true},
        {"2.0.0", "1.99.99", true},
        {"1.99.99", "2.0.0", false},
        {"V15", "1.0.3", false},     // the old numbering is older than every 1.x.y
        {"1.0.0", "V15", true},
        {"0.16.0", "V15", true},
        {"V16", "V15", true},
        {"V15", "V15", false},
        {"1.0", "1.0.3", false},
        {"1.0.4-beta", "1.0.3", false},
        {"1.0.4", "dev", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_newer(c.latest, c.current), c.newer) << c.latest << " vs " << c.current;
    }
}

}  // namespace
}  // namespace elvarin
