// The globs of a project's pictures: parts, "*", "?", "[...]" and "**".
#include <gtest/gtest.h>

#include "project/picture_glob.h"
#include "project/shard.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

TEST(PictureGlob, MatchesWithinPartsAndAcrossFoldersOnlyWithDoubleStar) {
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
    };
    const Case cases[] = {
        {"icons/*.svg", "icons/a.svg", true},
        {"icons/*.svg", "icons/sub/a.svg", false},
        {"icons/*.svg", "icons/a.svg.png", false},
        {"*.svg", "icons/a.svg", false},
        {"icons/**/*.svg", "icons/a.svg", true},
        {"icons/**/*.svg", "icons/x/y/a.svg", true},
        {"**", "a/b/c", true},
        {"icons/?.svg", "icons/ab.svg", false},
        {"icons/[ab]*.svg", "icons/beta.svg", true},
        {"icons/[!ab]*.svg", "icons/beta.svg", false},
        {"icons/[a-c]x.png", "icons/cx.png", true},
        {"icons/*a*b*", "icons/xaxxbx", true},
        {"icons/*a*b", "icons/xaxxbx", false},
        {"extra/logo.png", "extra/logo.png", true},
    };
    for (const auto& c : cases) EXPECT_EQ(glob_matches(c.pattern, c.path), c.matches) << c.pattern << " " << c.path;
}

TEST(PictureGlob, ExpandsToTheFilesItNamesSorted) {
    testing::TempDir dir;
    // b.svg is written before a.svg, so the order expected below does not follow the order of
    // creation.
    for (const char* f : {"icons/b.svg", "icons/a.svg", "icons/c.png", "icons/deep/d.svg"})
        testing::write_file(dir / f, "x");
    EXPECT_EQ(expand_glob(dir.path(), "icons/*.svg"), (std::vector<std::string>{"icons/a.svg", "icons/b.svg"}));
    EXPECT_EQ(expand_glob(dir.path(), "icons/**/*.svg"),
              (std::vector<std::string>{"icons/a.svg", "icons/b.svg", "icons/deep/d.svg"}));
    EXPECT_TRUE(expand_glob(dir.path(), "icons/*.jpg").empty());
    EXPECT_TRUE(expand_glob(dir.path(), "nowhere/*.svg").empty());
    // A pattern without wildcards comes back as it is even when no such file exists, unlike a
    // wildcard that matches nothing.
    EXPECT_EQ(expand_glob(dir.path(), "icons/missing.png"), (std::vector<std::string>{"icons/missing.png"}));
}

TEST(Shards, EveryNameFallsInExactlyOnePartAndTheHashNeverChanges) {
    // A changed hash would move outputs between the machines of a running split.
    EXPECT_EQ(stable_name_hash("a_Elvarin_Halo.apng"), stable_name_hash("a_Elvarin_Halo.apng"));
    // The line above only compares the hash with itself in one run; these fixed values also hold
    // it between builds and machines.
    EXPECT_EQ(stable_name_hash(""), 14695981039346656037ull);
    EXPECT_EQ(stable_name_hash("a"), 0xaf63dc4c8601ec8cull);
    for (int i = 0; i < 200; ++i) {
        const std::string name = "p" + std::to_string(i) + "_Elvarin_Orbite.apng";
        int parts = 0;
        // Each true adds 1, so a sum of 1 over parts 1 to 7 rules out both a name nobody takes and
        // one taken twice.
        for (unsigned k = 1; k <= 7; ++k) parts += in_shard(name, Shard{k, 7});
        EXPECT_EQ(parts, 1) << name;
    }
    // Parts count from 1, so 0/4 and 5/4 are both out of range, and 1/4x shows that trailing text
    // is refused.
    for (const char* bad : {"0/4", "5/4", "1/0", "1", "a/4", "1/4x", "-1/4", "1/100001"})
        EXPECT_FALSE(parse_shard(bad)) << bad;
    ASSERT_TRUE(parse_shard("4/4"));
    EXPECT_EQ(parse_shard("3/4")->index, 3u);
}

}  // namespace
}  // namespace elvarin
