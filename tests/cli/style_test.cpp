// Style files: saved and read back to the same bytes, read by the option
// parser (so a style and the same options make the same icons, and the
// command line wins), and every bad key named with its file and line.
#include <gtest/gtest.h>

#include "cli/cli_process.h"
#include "project/style_file.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::run_cli;
using testing::TempDir;

// Writes a style, reads it back and writes that again. The entries must keep their types as well
// as their values, and the two files must not differ by a byte.
TEST(StyleFile, SavedAndReadBackGivesTheSameEntriesAndTheSameBytes) {
    TempDir dir;
    Style style;
    style.written_by = "1.0.3";
    // One entry or more for each type a value can have here: text, whole number, float and switch.
    // 8 and 100.0 check that whole numbers and floats are not mixed up, and the tint holds a quote
    // and a backslash, which must survive the quoting in the file.
    style.entries = {{"mode", std::string("anim")},     {"effect", std::string("Pulse Sonar")},
                     {"margin", std::int64_t{8}},       {"ep1", 1.25},
                     {"opacity", 100.0},                {"directions", true},
                     {"variants", false},               {"tint", std::string("#a0\"b\\c")}};
    const fs::path file = dir / "s.elvarin-style.toml";
    write_style_file(file, style);
    const Style back = read_style_file(file);
    EXPECT_EQ(back.entries, style.entries);
    EXPECT_EQ(back.written_by, "1.0.3");
    // A whole-number float stays a float: written again, the file is byte for byte the same.
    const fs::path again = dir / "again.elvarin-style.toml";
    write_style_file(again, back);
    EXPECT_EQ(testing::read_file(again), testing::read_file(file));
}

// Makes icons from a style file and from the same settings typed as options, then compares the two
// output folders.
TEST(StyleFile, MakesTheIconsOfTheSameOptionsAndTheCommandLineWins) {
    TempDir dir;
    const std::string pic = testing::make_plain_picture(dir / "a.png", 40, 90).string();
    testing::write_file(dir / "anim.elvarin-style.toml",
                        "mode = \"anim\"\neffect = \"Orbite\"\npreset = \"Neon\"\nmargin = 8\nep1 = 1.5\n"
                        "fx-color = \"#ff8800\"\nvariants = true\n");
    const std::string style = (dir / "anim.elvarin-style.toml").string();
    // The style's entries as options, except two: the margin is added below because some cases
    // override it, and the mode because animate implies it while batch has to be told.
    const std::vector<std::string> same = {"--effect", "Orbite", "--preset", "Neon", "--ep1", "1.5",
                                           "--fx-color", "#ff8800", "--variants"};
    struct Case {
        std::string command;
        std::vector<std::string> with_style, plain;
    };
    std::vector<std::string> plain8 = same, plain20 = same;
    // 8 is the margin in the style file, 20 the one given on the command line over it.
    plain8.insert(plain8.end(), {"--margin", "8"});
    plain20.insert(plain20.end(), {"--margin", "20"});
    const std::vector<Case> cases = {
        {"animate", {"--style", style}, plain8},
        {"animate", {"--style", style, "--margin", "20"}, plain20},
        {"batch", {"--style", style, "--margin=20"}, [&] {
             // With the style, batch takes its mode from the file; the plain run has no style and
             // needs --mode anim. The style side also writes "--margin=20" in one piece, so that
             // form must win over the file too.
             auto v = plain20;
             v.insert(v.end(), {"--mode", "anim"});
             return v;
         }()},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own pair of folders, s0 and p0, then s1 and p1. The check after the
        // loop reads s0 and s1 by name, so the first two cases must stay the margin 8 and margin
        // 20 runs of animate.
        const fs::path a = dir / ("s" + std::to_string(n)), b = dir / ("p" + std::to_string(n));
        ++n;
        std::vector<std::string> args_a{c.command, pic, "--out", a.string()}, args_b{c.command, pic, "--out", b.string()};
        if (c.command == "batch") args_a.push_back("--quiet"), args_b.push_back("--quiet");
        args_a.insert(args_a.end(), c.with_style.begin(), c.with_style.end());
        args_b.insert(args_b.end(), c.plain.begin(), c.plain.end());
        const CliRun ra = run_cli(args_a), rb = run_cli(args_b);
        ASSERT_EQ(ra.code, 0) << ra.err;
        ASSERT_EQ(rb.code, 0) << rb.err;
        const auto files = testing::bytes_in(a);
        // The count also keeps two empty folders from passing as equal.
        EXPECT_EQ(files.size(), 6u);  // three variants, each with its static preview
        EXPECT_EQ(files, testing::bytes_in(b)) << ::testing::PrintToString(c.with_style);
    }
    // The style's margin really reached the icons: 8 and 20 differ.
    EXPECT_NE(testing::bytes_in(dir / "s0"), testing::bytes_in(dir / "s1"));
}

// Each case puts a faulty style in the same file and expects exit code 2, a message containing the
// given text, and no output folder.
TEST(StyleFile, EveryBadKeyIsNamedWithItsFileAndLine) {
    TempDir dir;
    const std::string pic = testing::make_plain_picture(dir / "a.png", 24, 80).string();
    struct Case {
        std::string command, text, expected;
    };
    // Lines count from 1: in the first row margin is on the second line, hence ":2:", and 80 is
    // above the limit of 60. The two glow rows check two parts of one message. "out" is an option
    // of the command line but not a key of a style. The batch row has a valid key, yet nothing
    // says the mode. The last two rows, a repeated key and a missing value, are not valid TOML, so
    // only the file and line are compared.
    const std::vector<Case> cases = {
        {"animate", "mode = \"anim\"\nmargin = 80\n", "bad.elvarin-style.toml:2: margin: --margin must be between 0 and 60"},
        {"animate", "elvarin-version = \"9.0\"\nglow = 3\n",
         ":2: glow: unknown key; known keys: mode, \"delay\""},
        {"animate", "elvarin-version = \"9.0\"\nglow = 3\n", "written by Elvarin 9.0, this is Elvarin"},
        {"animate", "effect = \"Orbite\"\nep1 = 99\n", ":2: ep1: --ep1 must be between"},
        {"animate", "directions = \"yes\"\n", ":1: directions: is a switch: true or false"},
        {"animate", "margin = true\n", ":1: margin: needs a value"},
        {"animate", "tint = [1, 2]\n", ":1: tint: must be a text, a number or true/false"},
        {"animate", "out = \"/tmp\"\n", ":1: out: unknown key"},
        {"fixed", "mode = \"anim\"\n", ":1: mode: this style is for mode anim, not fixed"},
        {"fixed", "frame = \"Hexagone\"\nfx-color = \"#000000\"\n", ":2: fx-color: unknown key"},
        {"fixed", "color = \"bleu\"\n", ":1: color: --color needs a colour"},
        {"batch", "margin = 3\n", "the style does not say its mode; give --mode anim or fixed"},
        {"animate", "margin = 8\nmargin = 9\n", "bad.elvarin-style.toml:2"},
        {"animate", "margin = \n", "bad.elvarin-style.toml:1:"},
    };
    for (const auto& c : cases) {
        testing::write_file(dir / "bad.elvarin-style.toml", c.text);
        const CliRun r =
            run_cli({c.command, pic, "--out", (dir / "o").string(), "--style", (dir / "bad.elvarin-style.toml").string()});
        EXPECT_EQ(r.code, 2) << c.text;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.text << "\n" << r.err;
        // A bad style has to be refused before anything is written. The folder is shared by all
        // cases, so if one creates it, the cases after it fail here as well.
        EXPECT_FALSE(fs::exists(dir / "o")) << c.text;
    }
}

}  // namespace
}  // namespace elvarin
