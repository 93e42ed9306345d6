// The window's core helpers: drop text, checkerboard, tick interval, options.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/app_state.h"
#include "app/checker.h"
#include "app/drop_paths.h"
#include "app/startup_options.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

using Paths = std::vector<std::string>;

struct SplitCase {
    const char* text;
    Paths expected;
};

// GoogleTest finds this by argument lookup and prints the dropped text as the parameter in its
// messages, instead of the bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class DropTextSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(DropTextSplit, GivesThePathsInOrder) {
    EXPECT_EQ(split_drop_text(GetParam().text), GetParam().expected) << GetParam().text;
}

// The last rows pin the fallbacks: an unclosed brace stays in the text, which is then split on
// whitespace, and blank text gives an empty list, not a list with one empty path.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropTextSplit,
    ::testing::Values(SplitCase{"{/tmp/my logo.png}", {"/tmp/my logo.png"}},
                      SplitCase{"  /a.png   /b.png \n", {"/a.png", "/b.png"}},
                      // Without a leading brace the braces are plain characters.
                      SplitCase{"/x.png {/tmp/a b.png}", {"/x.png", "{/tmp/a", "b.png}"}},
                      // Braced groups first, then what remains.
                      SplitCase{"{/a b.png} /c.png {/d e.png}", {"/a b.png", "/d e.png", "/c.png"}},
                      SplitCase{"{/a.png}{/b c.png}", {"/a.png", "/b c.png"}},
                      // An empty pair is no group.
                      SplitCase{"{} /a.png", {"{}", "/a.png"}},
                      SplitCase{"{/unclosed path", {"{/unclosed", "path"}},
                      SplitCase{"", {}}, SplitCase{" \t\n ", {}}));

TEST(DropPaths, KeepsOnlyExistingRegularFiles) {
    testing::TempDir dir;
    testing::write_file(dir / "my logo.png", "x");
    testing::write_file(dir / "b.png", "x");
    std::filesystem::create_directory(dir / "folder");
    const std::string a = (dir / "my logo.png").string(), b = (dir / "b.png").string();
    // The first name has a space, so only its braces keep it whole. The other paths are bare and
    // split on whitespace, so the test relies on the temporary directory's own path having none.
    // Of the four entries, the missing file and the folder must drop out while the other two keep
    // their order.
    const std::string text = "{" + a + "} " + (dir / "missing.png").string() + " " + (dir / "folder").string() + " " + b;
    // The outer parentheses keep the macro from taking the comma inside the braces as an argument
    // separator.
    EXPECT_EQ(parse_drop_paths(text), (Paths{a, b}));
    // One existing and one missing file: a single picture.
    EXPECT_EQ(parse_drop_paths(b + " " + (dir / "gone.png").string()), Paths{b});
    EXPECT_TRUE(parse_drop_paths((dir / "nothing.png").string()).empty());
}

TEST(Checker, BoardHasTheTenPixelPattern) {
    // 305 is not a multiple of 10, so the last column and row of cells are cut to 5 pixels and the
    // probes at 304 check them.
    const Image board = checker_board(305);
    ASSERT_EQ(board.width(), 305);
    struct Probe {
        int x, y;
        Rgba c;
    };
    // A pixel is a square when x / 10 + y / 10, in whole divisions, is even. For (25, 3) that is 2
    // + 0 = 2, a square; for (299, 300) it is 29 + 30 = 59, the base colour.
    for (const Probe& p : {Probe{0, 0, CHECKER_SQUARE}, Probe{9, 9, CHECKER_SQUARE}, Probe{10, 0, CHECKER_BASE},
                           Probe{0, 10, CHECKER_BASE}, Probe{10, 10, CHECKER_SQUARE}, Probe{25, 3, CHECKER_SQUARE},
                           Probe{304, 0, CHECKER_SQUARE}, Probe{304, 304, CHECKER_SQUARE},
                           Probe{299, 300, CHECKER_BASE}})
        EXPECT_EQ(board.pixel(p.x, p.y), p.c) << p.x << "," << p.y;
    // The probes compare with the constants themselves, so they would pass with any two colours.
    // These two lines pin the actual values.
    EXPECT_EQ(CHECKER_BASE, (Rgba{14, 16, 22, 255}));
    EXPECT_EQ(CHECKER_SQUARE, (Rgba{24, 28, 38, 255}));
}

TEST(Checker, CachesOneBoardAndStretchesThePicture) {
    CheckerCache cache;
    // The address is kept, not the pixels: a board built afresh would look the same, and only an
    // equal address shows that the second call reused the first one.
    const Image* first = &cache.board(300);
    EXPECT_EQ(first, &cache.board(300));
    EXPECT_EQ(cache.board(120).width(), 120);

    // A transparent picture leaves the board; an opaque one covers it whatever its proportions.
    EXPECT_EQ(compose_on_checker(cache, Image(40, 20), 300), checker_board(300));
    // 50 × 10 becomes 300 × 300, so the two axes scale by 6 and by 30. Fitted with its proportions
    // kept, the picture would cover only 300 × 60 and the corner probes would hit the board.
    const Image red = compose_on_checker(cache, Image(50, 10, {200, 0, 0, 255}), 300);
    ASSERT_EQ(red.width(), 300);
    ASSERT_EQ(red.height(), 300);
    for (auto [x, y] : {std::pair{0, 0}, {150, 150}, {299, 299}, {10, 290}}) EXPECT_EQ(red.pixel(x, y), (Rgba{200, 0, 0, 255}));
}

// The fraction is cut off, not rounded: 80.9 gives 80. The lower bound applies to what is under
// it, so 19.99 gives 20 and not 19.
TEST(PreviewLoop, TickIntervalIsTheWholeDelayButNeverUnder20) {
    EXPECT_EQ(preview_tick_ms(80.9), 80);
    EXPECT_EQ(preview_tick_ms(80.0), 80);
    EXPECT_EQ(preview_tick_ms(20.0), 20);
    EXPECT_EQ(preview_tick_ms(19.99), 20);
    EXPECT_EQ(preview_tick_ms(0), 20);
    EXPECT_EQ(preview_tick_ms(-5), 20);
    EXPECT_EQ(preview_tick_ms(400), 400);
    // NaN compares false with every number, so a simple "less than 20" test would let it through
    // to the integer conversion. It has to end at the lower bound like zero and negative delays.
    EXPECT_EQ(preview_tick_ms(std::numeric_limits<double>::quiet_NaN()), 20);
}

TEST(FileInfo, NameThenSize) {
    EXPECT_EQ(file_info_text("/pics/logo.png", 256, 200), "logo.png\n256×200px");
}

TEST(StartState, MatchesBothTabsStartValues) {
    // A default-constructed state is tested, with no settings or window involved. The numbers are
    // whole, which makes exact comparison of doubles sound here.
    const AppState s;
    EXPECT_EQ(s.anim.params.effect, "Halo");
    EXPECT_TRUE(s.anim.params.effect_on);
    EXPECT_EQ(s.anim.params.preset, "Intense");
    EXPECT_EQ(s.anim.params.ep1, 14.0);
    EXPECT_EQ(s.anim.params.ep2, 0.0);
    EXPECT_EQ(s.anim.params.delay, 80.0);
    EXPECT_EQ(s.anim.params.margin, 12.0);
    EXPECT_EQ(s.anim.params.thickness, 4.0);
    EXPECT_EQ(s.anim.params.opacity, 100.0);
    EXPECT_FALSE(s.anim.params.tint_icon);
    EXPECT_EQ(s.anim.params.icon_hex, "#ffffff");
    EXPECT_EQ(s.anim.params.fx_hex, "#2ab8c8");
    EXPECT_FALSE(s.anim.colour_sync);
    EXPECT_FALSE(s.anim.keep_frames);
    EXPECT_TRUE(s.anim.castrelle_size);
    EXPECT_FALSE(s.anim.directions);
    EXPECT_FALSE(s.anim.variants);
    EXPECT_TRUE(s.fixed.params.frame_on);
    EXPECT_EQ(s.fixed.params.frame_type, "Halo classique");
    EXPECT_EQ(s.fixed.params.fp1, 3.0);
    EXPECT_EQ(s.fixed.params.fp2, 4.0);
    EXPECT_EQ(s.fixed.params.fp3, 4.0);
    EXPECT_EQ(s.fixed.params.color_hex, "#2ab8c8");
    EXPECT_FALSE(s.fixed.params.tint);
    EXPECT_EQ(s.fixed.params.icon_hex, "#ffffff");
    EXPECT_FALSE(s.fixed.colour_sync);
    EXPECT_FALSE(s.fixed.params.variants);
    EXPECT_FALSE(s.fixed.params.rotate);
    EXPECT_TRUE(s.picture_path.empty());
    EXPECT_TRUE(s.last_batch_list.empty());
    EXPECT_FALSE(s.preview_running);
    EXPECT_FALSE(s.refresh_pending);
}

TEST(StartupOptions, ReadsTheCommandLine) {
    auto o = parse_startup_options({"--screenshot", "/tmp/s.png", "--tab", "fixed", "--load", "/p/logo.png"}, nullptr);
    EXPECT_TRUE(o.error.empty());
    EXPECT_EQ(o.screenshot, "/tmp/s.png");
    EXPECT_EQ(o.tab, "fixed");
    EXPECT_EQ(o.pictures, Paths{"/p/logo.png"});
    EXPECT_FALSE(o.debug);

    EXPECT_TRUE(parse_startup_options({"--debug"}, nullptr).debug);
    // The second argument is a debug setting from outside the command line: "1" turns debugging on
    // without the flag, while "0" and null leave it off.
    EXPECT_TRUE(parse_startup_options({}, "1").debug);
    EXPECT_FALSE(parse_startup_options({}, "0").debug);
    EXPECT_EQ(parse_startup_options({"/p/a.png"}, nullptr).pictures, Paths{"/p/a.png"});

    // Three kinds of bad input: a value that is not allowed, a value left out and an unknown
    // option. Only the presence of an error is checked here.
    EXPECT_FALSE(parse_startup_options({"--tab", "other"}, nullptr).error.empty());
    EXPECT_FALSE(parse_startup_options({"--screenshot"}, nullptr).error.empty());
    EXPECT_FALSE(parse_startup_options({"--bogus"}, nullptr).error.empty());
}

TEST(StartupOptions, TakesSeveralPicturesHelpAndVersion) {
    struct Case {
        Paths args;
        Paths pictures;
        bool help, version;
        std::string error;
    };
    // Pictures given with --load and bare ones end up in one list. After "--" everything is a
    // picture, even "--debug", and a lone "-" is one too. Help wins over version, and both
    // suppress errors and pictures. An unknown option leaves the list empty, but the --screenshot
    // error is about the number of pictures and still returns both.
    const std::vector<Case> cases = {
        {{"a.png", "b.svg", "c.webp"}, {"a.png", "b.svg", "c.webp"}, false, false, ""},
        {{"--load", "a.png", "b.png"}, {"a.png", "b.png"}, false, false, ""},
        {{"--debug", "--", "-odd.png", "--debug"}, {"-odd.png", "--debug"}, false, false, ""},
        {{"-"}, {"-"}, false, false, ""},
        // Help and version answer whatever else the line holds.
        {{"--help"}, {}, true, false, ""},
        {{"-h", "a.png"}, {}, true, false, ""},
        {{"-style", "fusion", "--bogus", "--help"}, {}, true, false, ""},
        {{"a.png", "--version"}, {}, false, true, ""},
        {{"--help", "--version"}, {}, true, false, ""},
        {{"--bogus", "a.png"}, {}, false, false, "unknown option --bogus"},
        {{"-x"}, {}, false, false, "unknown option -x"},
        {{"--load"}, {}, false, false, "--load needs a value"},
        {{"--screenshot", "s.png", "a.png", "b.png"}, {"a.png", "b.png"}, false, false, "--screenshot takes one picture"},
    };
    for (const Case& c : cases) {
        const auto o = parse_startup_options(c.args, nullptr);
        // The joined arguments go into each message, since a failure inside the loop would not
        // otherwise tell which row it came from.
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        EXPECT_EQ(o.pictures, c.pictures) << line;
        EXPECT_EQ(o.help, c.help) << line;
        EXPECT_EQ(o.version, c.version) << line;
        EXPECT_EQ(o.error, c.error) << line;
    }
}

}  // namespace
}  // namespace elvarin
