// Names and numbers as people type them, read the same way by every command.
#include <gtest/gtest.h>

#include "cli/cli_process.h"

namespace elvarin {
namespace {

using testing::CliRun;
using testing::run_cli;
using testing::TempDir;

// Runs render-fixed once per spelling and compares the frame_type of its first record with the one
// canonical name. Underscores and hyphens stand for spaces, accents and case are dropped, and the
// "+" may be left out: "carre_arrondi_badge" gives "Carre arrondi + badge", while "carre arrondi"
// stays the separate design without a badge.
TEST(CliNames, FrameDesignsInAnyCaseWithOrWithoutAccentsOrAsSlugs) {
    TempDir dir;
    const std::string pic = testing::make_plain_picture(dir / "a.png", 24, 80).string();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Carre arrondi + badge", "Carre arrondi + badge"},
        {"carre_arrondi_badge", "Carre arrondi + badge"},
        {"Carré arrondi + badge", "Carre arrondi + badge"},
        {"CARRE_ARRONDI_+_BADGE", "Carre arrondi + badge"},
        {"carre arrondi", "Carre arrondi"},
        {"masque-circulaire-badge", "Masque circulaire + badge"},
        {"Hexagone", "Hexagone"},
    };
    for (const auto& [given, canonical] : cases) {
        const CliRun r = run_cli({"render-fixed", pic, "--out", (dir / "r.png").string(), "--size", "32", "--frame", given});
        // The record is read on the next line, so a failed run has to end the test here.
        ASSERT_EQ(r.code, 0) << given << "\n" << r.err;
        EXPECT_EQ(r.json_lines().at(0)["frame_type"], canonical) << given;
    }
    // Two letters short of "carre_arrondi_badge": the start of a known name is not completed to
    // the full one. The refusal exits with 2 and lists the names that would have worked.
    const CliRun bad = run_cli({"render-fixed", pic, "--out", (dir / "r.png").string(), "--frame", "carre_arrondi_bad"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("known types: \"Masque circulaire + badge\""), std::string::npos) << bad.err;
}

// The same rule for --effect and --preset. The record gives the effect back as its slug, with the
// underscore and capitals kept, so "PULSE SONAR" must come back as "Pulse_Sonar". The presets are
// checked only by the run succeeding.
TEST(CliNames, EffectsAndStylesInAnyCaseWithOrWithoutAccentsOrAsSlugs) {
    TempDir dir;
    const std::string pic = testing::make_plain_picture(dir / "a.png", 24, 80).string();
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--effect", "pulse_sonar"}, "Pulse_Sonar"},
        {{"--effect", "PULSE SONAR", "--preset", "néon"}, "Pulse_Sonar"},
        {{"--effect", "Étincelles", "--preset", "DOUX"}, "Etincelles"},
        {{"--effect", "fleche", "--preset", "intense"}, "Fleche"},
    };
    for (const auto& [options, slug] : cases) {
        std::vector<std::string> args{"animate", pic, "--out", (dir / "o").string()};
        args.insert(args.end(), options.begin(), options.end());
        const CliRun r = run_cli(args);
        ASSERT_EQ(r.code, 0) << ::testing::PrintToString(options) << "\n" << r.err;
        EXPECT_EQ(r.json_lines().at(0)["effect_slug"], slug);
    }
    // An extra word is not ignored. Note the two exit codes: an unknown effect gives 2, an unknown
    // preset gives 1, and scripts that tell them apart rely on both.
    EXPECT_EQ(run_cli({"animate", pic, "--out", (dir / "o").string(), "--effect", "Pulse Sonar X"}).code, 2);
    EXPECT_EQ(run_cli({"animate", pic, "--out", (dir / "o").string(), "--preset", "loud"}).code, 1);
}

// Each row hands one value to one option of render-fixed. A refused value must exit with 2 and
// name its option on standard error.
TEST(CliNumbers, PlainDecimalsOnlyForEveryNumberOption) {
    TempDir dir;
    const std::string pic = testing::make_plain_picture(dir / "a.png", 24, 80).string();
    const std::string out = (dir / "r.png").string();
    struct Case {
        std::string option, value;
        bool accepted;
    };
    // --fp3 takes a fraction or an exponent ("1e1" is 10), --size whole digits only, so "64.0" is
    // refused there. Many refused forms are ones C's strtod would let through: it reads "0x1p2" as
    // 4, skips the blank in " 4" and accepts "+4", "nan" and "inf". Swapping in such a function
    // would fail these rows.
    const std::vector<Case> cases = {
        {"--fp3", "4", true},       {"--fp3", "4.5", true},     {"--fp3", "1e1", true},
        {"--fp3", "0x1p2", false},  {"--fp3", " 4", false},     {"--fp3", "4 ", false},
        {"--fp3", "+4", false},     {"--fp3", "4,5", false},    {"--fp3", "nan", false},
        {"--fp3", "inf", false},    {"--fp3", "", false},       {"--fp3", "0x4", false},
        {"--size", "64", true},     {"--size", "0x40", false},  {"--size", " 64", false},
        {"--size", "64.0", false},  {"--size", "+64", false},   {"--size", "64\n", false},
    };
    for (const auto& c : cases) {
        const CliRun r = run_cli({"render-fixed", pic, "--out", out, c.option, c.value});
        // The quotes make a leading or trailing blank, or an empty value, visible in the failure
        // text.
        SCOPED_TRACE(c.option + " '" + c.value + "'");
        if (c.accepted) {
            EXPECT_EQ(r.code, 0) << r.err;
        } else {
            EXPECT_EQ(r.code, 2);
            // Compares only the start of the message, so the wording after it may differ between
            // the two options.
            EXPECT_NE(r.err.find(c.option + " needs a"), std::string::npos) << r.err;
        }
    }
    // The same reader behind the other commands' numbers.
    EXPECT_EQ(run_cli({"check-update", "--timeout", "0x1p3"}).code, 2);
    EXPECT_EQ(run_cli({"batch", pic, "--mode", "fixed", "--jobs", " 2"}).code, 2);
    EXPECT_EQ(run_cli({"animate", pic, "--out", (dir / "o").string(), "--delay", "8e1 "}).code, 2);
}

}  // namespace
}  // namespace elvarin

namespace elvarin {
namespace {

// Runs each command in its short and its long form and expects the same exit code and the same
// standard output, byte for byte. Standard error is not compared.
TEST(CliShortOptions, StandForTheLongOnesWhereTheCommandHasThem) {
    testing::TempDir dir;
    const std::string pic = testing::make_plain_picture(dir / "a.png", 24, 80).string();
    const std::string out = (dir / "o").string();
    struct Case {
        std::vector<std::string> short_form, long_form;
    };
    // Both forms write to the same folder, so the paths in their records can match. The batch pair
    // asks to overwrite because its second run finds the files of the first. The second row
    // attaches the values: "-fHexagone" against "--frame=Hexagone".
    const Case same[] = {
        {{"fixed", pic, "-o", out, "-f", "Hexagone"}, {"fixed", pic, "--out", out, "--frame", "Hexagone"}},
        {{"fixed", pic, "-o" + out, "-fHexagone"}, {"fixed", pic, "--out=" + out, "--frame=Hexagone"}},
        {{"animate", pic, "-o", out, "-e", "Scan"}, {"animate", pic, "--out", out, "--effect", "Scan"}},
        {{"batch", pic, "--mode", "fixed", "-o", out, "-j", "1", "-q", "--existing", "overwrite"},
         {"batch", pic, "--mode", "fixed", "--out", out, "--jobs", "1", "--quiet", "--existing", "overwrite"}},
        {{"help", "fixed"}, {"fixed", "--help"}},
        {{"-V"}, {"--version"}},
    };
    for (const auto& c : same) {
        const testing::CliRun s = run_cli(c.short_form), l = run_cli(c.long_form);
        EXPECT_EQ(s.code, l.code) << ::testing::PrintToString(c.short_form) << "\n" << s.err;
        EXPECT_EQ(s.out, l.out) << ::testing::PrintToString(c.short_form);
        // Two runs that fail alike would pass the comparisons above, so success is required as
        // well.
        EXPECT_EQ(s.code, 0) << ::testing::PrintToString(c.short_form) << "\n" << s.err;
    }
    // Only where the long option exists; -q and -v contradict each other.
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"animate", pic, "-o", out, "-f", "Hexagone"},
             {"fixed", pic, "-o", out, "-x"},
             {"batch", pic, "--mode", "fixed", "-o", out, "-q", "-v", "--existing", "overwrite"},
             {"help", "nothing"}}) {
        // The first row gives animate the -f that fixed accepts above: a short option counts per
        // command, not for the whole program.
        const testing::CliRun r = run_cli(bad);
        EXPECT_EQ(r.code, 2) << ::testing::PrintToString(bad) << "\n" << r.err;
    }
}

// With -v each path in a record on standard output must also appear in a "wrote" line on standard
// error.
TEST(CliShortOptions, VerboseSaysEveryFileWritten) {
    testing::TempDir dir;
    const std::string pic = testing::make_plain_picture(dir / "a.png", 24, 80).string();
    const testing::CliRun r = run_cli({"fixed", pic, "-o", (dir / "o").string(), "--variants", "-v"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto records = r.json_lines();
    // Three variants, three records. Without this count an empty list would pass the loop below
    // unchecked.
    ASSERT_EQ(records.size(), 3u);
    for (const auto& rec : records)
        EXPECT_NE(r.err.find("wrote " + rec.at("path").get<std::string>() + "\n"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace elvarin
