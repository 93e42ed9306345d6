// The ranges and defaults that the help texts and the manual page state are
// the engines' declarations: a declaration changed without them fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "cli/cli_process.h"
#include "cli/numeric_options.h"

namespace elvarin {
namespace {

using testing::run_cli;

// The page as a reader sees it: hyphens unescaped, font changes dropped.
std::string man_page_text() {
    // A page that can't be opened gives an empty text. The test then stops at the check that an
    // entry exists.
    std::ifstream in(std::string(ELVARIN_SOURCE_DIR) + "/data/man/elvarin-cli.1");
    std::stringstream roff;
    roff << in.rdbuf();
    // The source writes a hyphen as \-, so \-\-margin becomes --margin here. man_entries relies on
    // this, as its pattern looks for plain hyphens.
    std::string text = std::regex_replace(roff.str(), std::regex(R"(\\-)"), "-");
    return std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
}

// The paragraph of every entry that documents --NAME, up to the next entry.
std::vector<std::string> man_entries(const std::string& page, std::string_view name) {
    std::vector<std::string> entries;
    // Matches a whole .B or .BI line that starts with the option. The word boundary keeps a name
    // from matching a longer word that begins with it. The closing newline belongs to the match,
    // so the paragraph starts right after it.
    const std::regex head("\\n\\.BI? --" + std::string(name) + "\\b[^\\n]*\\n");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), head); it != std::sregex_iterator(); ++it) {
        const std::size_t start = it->position() + it->length();
        // An entry ends at the next .TP or at the next request starting with .S, whichever comes
        // first. find returns npos, the largest value, when one is absent, so min picks the other.
        // When both are absent, substr cuts the oversized length at the end of the page.
        const std::size_t end = std::min(page.find("\n.TP", start), page.find("\n.S", start));
        entries.push_back(page.substr(start, end - start));
    }
    return entries;
}

TEST(DeclaredRanges, HelpAndManualPageStateEveryNumberOptionsDeclaration) {
    struct Group {
        std::string command;
        // The option tables hold pointers, so a group copies pointers to the declarations and not
        // the options themselves.
        std::vector<const cli::NumericOption*> options;
    };
    const Group groups[] = {
        {"animate", {cli::ANIM_NUMERIC_OPTIONS.begin(), cli::ANIM_NUMERIC_OPTIONS.end()}},
        {"fixed", {cli::FIXED_NUMERIC_OPTIONS.begin(), cli::FIXED_NUMERIC_OPTIONS.end()}},
    };
    const std::string page = man_page_text();
    for (const auto& group : groups) {
        const std::string help = run_cli({group.command, "--help"}).out;
        for (const cli::NumericOption* option : group.options) {
            // The same text is sought in the help and in the page, so a change in the wording of
            // range_text shows up here as well as a changed number.
            const std::string range = range_text(*option->declared, option->unit);
            const std::string head = "  --" + std::string(option->name) + " " + std::string(option->metavar);
            EXPECT_NE(help.find(head), std::string::npos) << group.command << " --help lacks " << head;
            // The range must follow a comma and end its line in the help, so a range followed by
            // more text on that line doesn't match.
            EXPECT_NE(help.find(", " + range + "\n"), std::string::npos)
                << group.command << " --help does not say " << range << " for --" << option->name << ":\n"
                << help;
            const auto entries = man_entries(page, option->name);
            // Stops the test, because the loop below would pass without a check if the option had
            // no entry.
            ASSERT_FALSE(entries.empty()) << "the manual page has no entry for --" << option->name;
            for (const std::string& entry : entries)
                EXPECT_NE(entry.find(range), std::string::npos)
                    << "the manual page's --" << option->name << " says\n" << entry << "\nnot " << range;
        }
    }
}

TEST(DeclaredRanges, OutOfRangeValuesAreRefusedAtTheDeclaredBounds) {
    testing::TempDir dir;
    const std::string pic = testing::make_plain_picture(dir / "a.png", 24, 80).string();
    for (const cli::NumericOption* option : cli::ANIM_NUMERIC_OPTIONS) {
        const std::string name = "--" + std::string(option->name);
        // One above the maximum is the nearest whole step outside: a maximum of 100 is tried with
        // 101. The minimum is checked through the message, which must name both bounds.
        const std::string over = shortest_number(option->declared->max + 1);
        const auto r = run_cli({"frames", pic, "--out", (dir / "f").string(), name, over});
        // Status 2 is the one for bad usage, as distinct from 1 for input that can't be read.
        EXPECT_EQ(r.code, 2) << name << " " << over;
        EXPECT_NE(r.err.find("between " + shortest_number(option->declared->min) + " and " +
                             shortest_number(option->declared->max)),
                  std::string::npos)
            << r.err;
    }
}

}  // namespace
}  // namespace elvarin
