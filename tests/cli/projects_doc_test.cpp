// The worked example of docs/projects.md, run as the page tells it: its
// project and style files, its summaries and its count of files.
#include <gtest/gtest.h>

#include <regex>

#include "cli/cli_process.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::run_cli;
using testing::TempDir;

// The fenced blocks of a kind ("toml", "json") after a heading, in order.
std::vector<std::string> blocks_after(const std::string& page, const std::string& heading, const std::string& kind) {
    std::vector<std::string> out;
    // The heading only sets where the search starts: blocks are collected to the end of the page,
    // so one of the same kind in a later section counts too. A missing heading gives an empty
    // list.
    std::size_t at = page.find(heading);
    const std::string fence = "```" + kind + "\n";
    while (at != std::string::npos && (at = page.find(fence, at)) != std::string::npos) {
        const std::size_t start = at + fence.size();
        const std::size_t end = page.find("```", start);
        out.push_back(page.substr(start, end - start));
        at = end + 3;
    }
    return out;
}

// The folder lies in a temporary directory that the page cannot know, so it is left out before
// comparing. The summary is taken by value; the caller's record keeps its folder.
ojson without_folder(ojson summary) {
    summary["summary"].erase("folder");
    return summary;
}

// Only the colour varies, so rewriting a picture with another one changes its content but not its
// shape or name.
std::string svg(const std::string& colour) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\"><rect x=\"6\" y=\"10\" width=\"36\" "
           "height=\"28\" rx=\"4\" fill=\"" + colour + "\"/></svg>\n";
}

// Builds the page's project twice, with one picture edited in between, and compares each summary
// with the page's JSON block of the same position.
TEST(ProjectsDoc, TheWorkedExampleBuildsAsThePageSays) {
    const std::string page = testing::read_file(fs::path(ELVARIN_SOURCE_DIR) / "docs" / "projects.md");
    const auto toml = blocks_after(page, "## A worked example", "toml");
    const auto json = blocks_after(page, "## A worked example", "json");
    ASSERT_EQ(toml.size(), 2u);
    ASSERT_EQ(json.size(), 2u);

    TempDir set;
    for (const auto& text : toml) {
        // The name runs from after "# " to the first colon or line end: in "# project.toml: ..."
        // the colon is at 14, so 12 characters are taken.
        const std::string name = text.substr(2, text.find_first_of(":\n") - 2);  // "# NAME…" on the first line
        testing::write_file(set / name, text);
    }
    fs::create_directories(set / "icons");
    fs::create_directories(set / "extra");
    // The pictures are set up by hand, not read from the page; if the example there changes its
    // pictures, change them here too.
    testing::write_file(set / "icons" / "mail.svg", svg("#3366cc"));
    testing::write_file(set / "icons" / "music.svg", svg("#cc3366"));
    testing::make_plain_picture(set / "extra" / "logo.png", 40, 120);

    const std::string project = (set / "project.toml").string();
    const CliRun first = run_cli({"build", project, "--quiet"});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(without_folder(first.json_lines().back()), ojson::parse(json[0]));
    // The match points into page rather than copying it, so page must outlive count.
    std::smatch count;
    ASSERT_TRUE(std::regex_search(page, count, std::regex("`out/` then holds (\\d+) files")));
    std::size_t files = 0;
    // Adds 1 for each file whose name does not start with a dot; hidden files are not in the
    // page's number.
    for (const auto& f : testing::files_in(set / "out")) files += f.filename().string()[0] != '.';
    EXPECT_EQ(std::to_string(files), count[1].str());
    for (const auto& rec : first.json_lines()) {
        if (rec.contains("path") && rec["path"].get<std::string>().find("logo_") != std::string::npos) {
            EXPECT_EQ(rec["concept"].get<std::string>().rfind("company", 0), 0u) << rec.dump();
        }
    }

    // Only this picture changes, so the second summary describes a rebuild after a single edit.
    testing::write_file(set / "icons" / "music.svg", svg("#33cc66"));
    const CliRun second = run_cli({"build", project, "--quiet"});
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(without_folder(second.json_lines().back()), ojson::parse(json[1]));
}

}  // namespace
}  // namespace elvarin
