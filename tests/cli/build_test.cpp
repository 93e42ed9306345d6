// elvarin-cli build: the same bytes for any shard split, number of jobs,
// order of the pictures and project folder; a rebuild that redoes only what
// changed and removes only what it made; every bad project named.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "cli/cli_process.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::run_cli;
using testing::TempDir;

// Icon files only: the build states differ between shards by design.
std::map<std::string, std::string> icons_in(const fs::path& dir) {
    // The keys are paths relative to `dir`, so the test is on the file name alone. The prefix
    // takes out both ".elvarin-build.json" of a whole build and ".elvarin-build-1-of-4.json" of a
    // shard.
    std::map<std::string, std::string> out = testing::bytes_in(dir);
    std::erase_if(out, [](const auto& file) { return fs::path(file.first).filename().string().rfind(".elvarin-build", 0) == 0; });
    return out;
}

// Unlike icons_in this keeps the build state, so comparing two of these maps for equality also
// shows a state that was rewritten, and a file that was added or removed.
std::map<std::string, fs::file_time_type> times_in(const fs::path& dir) {
    std::map<std::string, fs::file_time_type> out;
    for (const auto& f : testing::files_in(dir)) out[f.string()] = fs::last_write_time(dir / f);
    return out;
}

// Picture i gets side 20 + i and shade 30 + 20 * i, so no two are alike: p0 is 20 wide with shade
// 30, p8 is 28 wide with shade 190. The shade fits its byte up to i = 11 (250); at i = 12 it would
// wrap round to 14.
void make_pictures(const fs::path& folder, int count) {
    fs::create_directories(folder / "icons");
    for (int i = 0; i < count; ++i)
        testing::make_plain_picture(folder / "icons" / ("p" + std::to_string(i) + ".png"), 20 + i, static_cast<std::uint8_t>(30 + 20 * i));
}

// The effect shows in the output names: with this style p0.png becomes p0_Elvarin_Bulles.apng and
// p0_Elvarin_Bulles_static_preview.png. The counts in the tests below rest on these two files per
// icon.
const char* ANIM_STYLE = "mode = \"anim\"\neffect = \"Bulles\"\npreset = \"Neon\"\nmargin = 6\n";

// One whole build with a single job in `one` is the reference; four shards with three jobs each
// then fill the output folder of `many` together. Both projects give p3 the same style of its own,
// so the per-picture override has to survive the split too.
TEST(Build, ShardsJobsOrderAndFolderGiveTheBytesOfOneBuild) {
    TempDir one, many;
    for (const fs::path& dir : {one.path(), many.path()}) {
        make_pictures(dir, 9);
        testing::write_file(dir / "anim.elvarin-style.toml", ANIM_STYLE);
    }
    testing::write_file(one / "project.toml",
                        "pictures = [\"icons/*.png\"]\noutput = \"out\"\nstyle = \"anim.elvarin-style.toml\"\n"
                        "[[picture]]\nmatch = \"icons/p3.png\"\nstyle = { variants = true, tint = \"#336699\" }\n");
    // The same pictures named one by one, in another order, in another folder.
    std::string listed = "pictures = [";
    // Counts down from p8 to p0, and the entry for i = 0 closes the list instead of adding a
    // comma.
    for (int i = 8; i >= 0; --i) listed += "\"icons/p" + std::to_string(i) + ".png\"" + (i ? ", " : "]\n");
    testing::write_file(many / "project.toml",
                        listed + "output = \"out\"\nstyle = \"anim.elvarin-style.toml\"\n"
                                 "[[picture]]\nmatch = \"icons/p3.png\"\nstyle = { variants = true, tint = \"#336699\" }\n");

    const CliRun whole = run_cli({"build", (one / "project.toml").string(), "--jobs", "1", "--quiet"});
    ASSERT_EQ(whole.code, 0) << whole.err;
    // Only file names are compared, since the printed paths are absolute and the two projects lie
    // in different folders. A multiset keeps repeats, so a picture recorded by two shards would
    // not pass unnoticed.
    std::multiset<std::string> whole_records, shard_records;
    for (const auto& l : whole.json_lines())
        if (!l.contains("summary")) whole_records.insert(fs::path(l["path"].get<std::string>()).filename().string());
    std::size_t shard_total = 0;
    for (int k = 1; k <= 4; ++k) {
        const CliRun r = run_cli({"build", (many / "project.toml").string(), "--shard", std::to_string(k) + "/4",
                                  "--jobs", "3", "--quiet"});
        ASSERT_EQ(r.code, 0) << r.err;
        const auto lines = r.json_lines();
        // The summary is the last line a build prints. Its total counts the pictures of this shard
        // alone, which is why the four add up to nine.
        shard_total += lines.back()["summary"]["total"].get<std::size_t>();
        for (const auto& l : lines)
            if (!l.contains("summary")) shard_records.insert(fs::path(l["path"].get<std::string>()).filename().string());
    }
    EXPECT_EQ(shard_total, 9u);  // each picture in exactly one shard
    EXPECT_EQ(shard_records, whole_records);
    const auto expected = icons_in(one / "out");
    // Eight pictures give one icon each and p3, with variants on, gives three. Each icon is two
    // files, so 2 * 11 = 22.
    EXPECT_EQ(expected.size(), 2u * (8 + 3));
    // Compares names and contents at once. The size check before it keeps two empty folders from
    // passing as equal.
    EXPECT_EQ(icons_in(many / "out"), expected);
    // The shards share one output folder, so each keeps its state under a name of its own, with
    // its number and the number of shards in it.
    for (int k = 1; k <= 4; ++k)
        EXPECT_TRUE(fs::exists(many / "out" / (".elvarin-build-" + std::to_string(k) + "-of-4.json")));
}

// Each build here starts from the state the one before it left in "out", so the order of the steps
// matters: a full build, one with nothing to do, one with four kinds of change, and one that drops
// pictures.
TEST(Build, ARebuildRedoesOnlyWhatChangedAndRemovesOnlyWhatItMade) {
    TempDir dir;
    make_pictures(dir.path(), 5);
    testing::write_file(dir / "anim.elvarin-style.toml", ANIM_STYLE);
    // Rewrites the project with another list of pictures and leaves the rest alone. The argument
    // goes between the brackets as it stands, so it must already carry its TOML quotes.
    const auto project = [&](const std::string& pictures) {
        testing::write_file(dir / "project.toml",
                            "pictures = [" + pictures + "]\noutput = \"out\"\nstyle = \"anim.elvarin-style.toml\"\n");
    };
    project("\"icons/*.png\"");
    const std::string file = (dir / "project.toml").string();
    ASSERT_EQ(run_cli({"build", file, "--quiet"}).code, 0);
    // Stands for a file of the user's own in the output folder. It is written before the times are
    // taken, so that the later comparisons cover it as well.
    testing::write_file(dir / "out" / "notes.txt", "mine");
    const auto first = times_in(dir / "out");
    const auto first_bytes = icons_in(dir / "out");

    // Nothing changed: nothing rewritten, not even the state.
    CliRun again = run_cli({"build", file, "--quiet"});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.json_lines().size(), 6u);  // every record again, then the summary
    EXPECT_EQ(again.json_lines().back()["summary"]["rebuilt"], 0);
    EXPECT_EQ(times_in(dir / "out"), first);

    // p1 changes, p2 leaves the project, p3's output is deleted, p4 is touched only.
    testing::make_plain_picture(dir / "icons" / "p1.png", 33, 200);
    // Only the animation goes, while its preview and the source picture stay as they were. The
    // rebuild thus has to look at the outputs too, not just at the inputs.
    fs::remove(dir / "out" / "p3_Elvarin_Bulles.apng");
    // The time moves by an hour but the bytes stay, so a build that went by the time alone would
    // redo p4.
    fs::last_write_time(dir / "icons" / "p4.png", fs::last_write_time(dir / "icons" / "p4.png") + std::chrono::hours(1));
    // A list instead of the glob drops p2 from the project while icons/p2.png stays on the disk.
    // It is the project that decides, not the folder.
    project("\"icons/p0.png\", \"icons/p1.png\", \"icons/p3.png\", \"icons/p4.png\"");
    const CliRun r = run_cli({"build", file, "--quiet"});
    ASSERT_EQ(r.code, 0) << r.err;
    const ojson s = r.json_lines().back()["summary"];
    // p1 has new bytes and p3 lacks an output, so these two are redone; p0 and the merely touched
    // p4 are up to date. p2 is in neither count, and its two files are listed as removed.
    EXPECT_EQ(s["rebuilt"], 2) << s.dump();
    EXPECT_EQ(s["up_to_date"], 2) << s.dump();
    EXPECT_EQ(s["removed"].get<std::set<std::string>>(),
              (std::set<std::string>{"p2_Elvarin_Bulles.apng", "p2_Elvarin_Bulles_static_preview.png"}));
    // Unchanged times show that the kept files were not even written again with the same bytes.
    // For p1 both time and bytes must differ, while p3 must come back with exactly the bytes it
    // had before.
    const auto after = times_in(dir / "out");
    for (const char* kept : {"p0_Elvarin_Bulles.apng", "p0_Elvarin_Bulles_static_preview.png", "p4_Elvarin_Bulles.apng",
                             "notes.txt"})
        EXPECT_EQ(after.at(kept), first.at(kept)) << kept;
    EXPECT_NE(after.at("p1_Elvarin_Bulles.apng"), first.at("p1_Elvarin_Bulles.apng"));
    EXPECT_NE(icons_in(dir / "out").at("p1_Elvarin_Bulles.apng"), first_bytes.at("p1_Elvarin_Bulles.apng"));
    EXPECT_EQ(icons_in(dir / "out").at("p3_Elvarin_Bulles.apng"), first_bytes.at("p3_Elvarin_Bulles.apng"));
    EXPECT_FALSE(fs::exists(dir / "out" / "p2_Elvarin_Bulles.apng"));
    EXPECT_EQ(testing::read_file(dir / "out" / "notes.txt"), "mine");

    // A file the build made and someone changed since is not removed.
    testing::write_file(dir / "out" / "p4_Elvarin_Bulles.apng", "edited by hand");
    // Drops p1, p3 and p4 together. p1's animation is still as the build made it and goes; p4's no
    // longer is, so it stays and a message on stderr says why.
    project("\"icons/p0.png\"");
    const CliRun last = run_cli({"build", file, "--quiet"});
    ASSERT_EQ(last.code, 0) << last.err;
    EXPECT_EQ(testing::read_file(dir / "out" / "p4_Elvarin_Bulles.apng"), "edited by hand");
    EXPECT_NE(last.err.find("p4_Elvarin_Bulles.apng was changed since the build made it"), std::string::npos) << last.err;
    EXPECT_FALSE(fs::exists(dir / "out" / "p1_Elvarin_Bulles.apng"));
}

// Each bad project must end with exit code 2, a message on stderr, nothing on stdout and no output
// folder. The valid build comes after the loop, because the folder it makes would break that last
// check.
TEST(Build, ABadProjectIsNamedWithItsFileLineAndKeyAndWritesNothing) {
    TempDir dir;
    make_pictures(dir.path(), 2);
    // Has the same file name as icons/p0.png. Outputs are named after the file and not its folder,
    // so a project that lists both would write the same names twice.
    fs::create_directories(dir / "other");
    testing::make_plain_picture(dir / "other" / "p0.png", 20, 90);
    testing::write_file(dir / "anim.elvarin-style.toml", ANIM_STYLE);
    testing::write_file(dir / "old.elvarin-style.toml", "elvarin-version = \"0.9\"\nmode = \"anim\"\nhalo = 2\n");
    const std::string style = "style = \"anim.elvarin-style.toml\"\n";
    // `expected` is only a part of the message, searched for anywhere in stderr, so a case can
    // check the place, the key or the reason without fixing the whole text.
    struct Case {
        std::string project, expected;
    };
    const std::vector<Case> cases = {
        {"pictures = [\"icons/*.png\",\n  \"icons/*.jpg\"]\noutput = \"out\"\n" + style,
         "project.toml:2: pictures: the glob \"icons/*.jpg\" matches no file"},
        {"pictures = [\"icons/*.png\", \"other/p0.png\"]\noutput = \"out\"\n" + style,
         "pictures: \"icons/p0.png\" and \"other/p0.png\" would both write p0_Elvarin_Bulles"},
        {"pictures = [\"icons/*.png\"]\noutput = \"../elsewhere\"\n" + style,
         "project.toml:2: output: must be a folder inside the project's folder"},
        {"pictures = [\"icons/*.png\"]\noutput = \"out\"\nstyle = \"old.elvarin-style.toml\"\n",
         "old.elvarin-style.toml:3: halo: unknown key"},
        {"pictures = [\"icons/*.png\"]\noutput = \"out\"\nstyle = \"old.elvarin-style.toml\"\n",
         "written by Elvarin 0.9"},
        {"pictures = [\"icons/*.png\"]\noutput = \"out\"\n" + style + "colour = \"#fff\"\n",
         "project.toml:4: colour: unknown key"},
        {"pictures = [\"icons/*.png\"]\noutput = \"out\"\n" + style + "[[picture]]\nmatch = \"icons/q*.png\"\n",
         "project.toml:5: match: \"icons/q*.png\" names none of the project's pictures"},
        {"pictures = [\"icons/*.png\"]\noutput = \"out\"\n[style]\nmode = \"anim\"\nmargin = 99\n",
         "project.toml:5: margin: --margin must be between 0 and 60"},
        {"pictures = [\"icons/*.png\"]\noutput = \"out\"\nstyle = { margin = 9 }\n",
         "the style does not say its mode"},
        {"pictures = [\"icons/*.png\"]\noutput = \"out\"\n" + style + "[integrate]\nmode = \"team\"\n",
         "project.toml:5: mode: must be \"user\" or \"admin\""},
        {"pictures = \"icons/*.png\"\noutput = \"out\"\n" + style + "style = \"x\"\n", "project.toml:4:"},
        {"pictures = \"icons/*.png\"\noutput = \"out\"\nprefix = \"../\"\n" + style, "project.toml:3: prefix:"},
    };
    for (const auto& c : cases) {
        testing::write_file(dir / "project.toml", c.project);
        const CliRun r = run_cli({"build", (dir / "project.toml").string(), "--quiet"});
        EXPECT_EQ(r.code, 2) << c.project;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.project << "\n" << r.err;
        EXPECT_FALSE(fs::exists(dir / "out")) << c.project;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }

    // A build state naming a file outside its folder is refused before anything is removed.
    testing::write_file(dir / "project.toml", "pictures = [\"icons/*.png\"]\noutput = \"out\"\n" + style);
    // A valid build first, so that there is a real state to alter.
    ASSERT_EQ(run_cli({"build", (dir / "project.toml").string(), "--quiet"}).code, 0);
    std::string state = testing::read_file(dir / "out" / ".elvarin-build.json");
    // The quotes in the pattern make it match the whole name, so the entry of p0's static preview
    // keeps its value. Seen from "out", the new name is the project file itself.
    state = std::regex_replace(state, std::regex("\"p0_Elvarin_Bulles.apng\""), "\"../project.toml\"");
    testing::write_file(dir / "out" / ".elvarin-build.json", state);
    // With p0 gone from the project its recorded outputs are due for removal, and the altered name
    // is now among them.
    testing::write_file(dir / "project.toml", "pictures = [\"icons/p1.png\"]\noutput = \"out\"\n" + style);
    const CliRun r = run_cli({"build", (dir / "project.toml").string(), "--quiet"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("names a file outside its folder: ../project.toml"), std::string::npos) << r.err;
    // Both files must survive. The preview is an ordinary output of the dropped p0 that a normal
    // rebuild would delete, so its presence shows that the state was refused as a whole and not
    // entry by entry.
    EXPECT_TRUE(fs::exists(dir / "project.toml"));
    EXPECT_TRUE(fs::exists(dir / "out" / "p0_Elvarin_Bulles_static_preview.png"));
}

TEST(Build, TheContactSheetShowsEveryOutputAndIsRewrittenOnlyWhenTheBuildChanged) {
    TempDir dir;
    make_pictures(dir.path(), 3);
    testing::write_file(dir / "anim.elvarin-style.toml", ANIM_STYLE);
    testing::write_file(dir / "project.toml", "pictures = \"icons/*.png\"\noutput = \"out\"\n"
                                              "style = \"anim.elvarin-style.toml\"\ncontact-sheet = true\n");
    const std::string file = (dir / "project.toml").string();
    const CliRun first = run_cli({"build", file, "--quiet"});
    ASSERT_EQ(first.code, 0) << first.err;
    // The summary reports one sheet, although both an HTML page and a PNG are written for it.
    EXPECT_EQ(first.json_lines().back()["summary"]["contact_sheets"].size(), 1u);
    const std::string page = testing::read_file(dir / "out" / "contact_sheet.html");
    for (const char* name : {"p0_Elvarin_Bulles.apng", "p1_Elvarin_Bulles.apng", "p2_Elvarin_Bulles.apng"})
        EXPECT_NE(page.find(name), std::string::npos) << name;
    ASSERT_TRUE(fs::exists(dir / "out" / "contact_sheet.png"));
    const auto written = fs::last_write_time(dir / "out" / "contact_sheet.html");

    // The second build has nothing to redo, so the page must keep its time and not just its
    // content.
    ASSERT_EQ(run_cli({"build", file, "--quiet"}).code, 0);
    EXPECT_EQ(fs::last_write_time(dir / "out" / "contact_sheet.html"), written);

    // The picture is deleted and the list names the other two. The page has to be made again
    // although neither p0 nor p1 changed.
    fs::remove(dir / "icons" / "p2.png");
    testing::write_file(dir / "project.toml", "pictures = [\"icons/p0.png\", \"icons/p1.png\"]\noutput = \"out\"\n"
                                              "style = \"anim.elvarin-style.toml\"\ncontact-sheet = true\n");
    ASSERT_EQ(run_cli({"build", file, "--quiet"}).code, 0);
    EXPECT_EQ(testing::read_file(dir / "out" / "contact_sheet.html").find("p2_Elvarin_Bulles.apng"), std::string::npos);

    // The project still asks for a contact sheet. A shard has only part of the pictures, so it
    // says on stderr that it makes none.
    const CliRun shard = run_cli({"build", file, "--shard", "1/2"});
    EXPECT_NE(shard.err.find("the contact sheet is made by a whole build, not by a shard"), std::string::npos);
}

// The personal library as integration left it: its icon files and the ids its index lists.
std::map<std::string, std::string> library_of(const fs::path& appdata) {
    // Gathers files and index into one map, so that a single comparison covers the whole library.
    // Ids go in as keys with an empty value, which leaves their order in the index out of the
    // comparison.
    const fs::path lib = appdata / "Castrelle" / "user_icons";
    std::map<std::string, std::string> out = icons_in(lib / "animated");
    // The prefix keeps a fixed icon from replacing an animated one of the same name in the map.
    for (const auto& [name, bytes] : icons_in(lib / "fixed")) out["fixed/" + name] = bytes;
    const ojson index = ojson::parse(testing::read_file(lib / "user_icons_index.json"));
    std::set<std::string> ids;
    // The index is an object whose values may be lists of entries; whatever is not a list, or has
    // no id, is passed over. The name of the list goes into the key, so an id under the wrong list
    // counts as a difference.
    for (const auto& [list, entries] : index.items())
        if (entries.is_array())
            for (const auto& e : entries)
                if (e.is_object() && e.contains("id")) ids.insert(list + ":" + e["id"].get<std::string>());
    for (const auto& id : ids) out["id " + id] = "";
    return out;
}

// The library made by `build --integrate` must equal the one made by three shards followed by
// separate `integrate` runs on their printed records.
TEST(Build, ShardRecordsMergedIntegrateToTheLibraryOfOneBuild) {
    TempDir dir, one_lib, shards_lib;
    make_pictures(dir.path(), 6);
    testing::write_file(dir / "anim.elvarin-style.toml", ANIM_STYLE);
    testing::write_file(dir / "project.toml",
                        "pictures = \"icons/*.png\"\noutput = \"out\"\nstyle = \"anim.elvarin-style.toml\"\n"
                        "[[picture]]\nmatch = \"icons/p1.png\"\nconcept = \"globe\"\ncategory = \"maps\"\n"
                        "[integrate]\nmode = \"user\"\ncategory = \"apps\"\n");
    const std::string file = (dir / "project.toml").string();
    {
        testing::ScopedAppData appdata;
        const CliRun r = run_cli({"build", file, "--quiet", "--integrate"});
        ASSERT_EQ(r.code, 0) << r.err;
        const ojson runs = r.json_lines().back()["summary"]["integration"];
        ASSERT_EQ(runs.size(), 2u) << runs.dump();  // one per category, in the order of their names
        EXPECT_EQ(runs[0]["category"], "apps");
        // Six pictures less p1, which its own [[picture]] entry moves to "maps".
        EXPECT_EQ(runs[0]["integrated"], 5);
        EXPECT_EQ(runs[1]["category"], "maps");
        EXPECT_EQ(runs[1]["integrated"], 1);
        // Copied while the scope is still open, to be compared once both ways have run.
        fs::copy(appdata.path(), one_lib.path(), fs::copy_options::recursive);
    }
    // The shards start without outputs or state, so they make every icon themselves instead of
    // finding those of the whole build.
    fs::remove_all(dir / "out");
    std::string records;
    for (int k = 1; k <= 3; ++k) {
        const CliRun r = run_cli({"build", file, "--quiet", "--shard", std::to_string(k) + "/3"});
        ASSERT_EQ(r.code, 0) << r.err;
        records += r.out;
    }
    testing::write_file(dir / "records.jsonl", records);
    {
        testing::ScopedAppData appdata;
        // Without the per-picture categories a records file carries, one category for all.
        std::string apps, maps;
        // Sorts the printed lines by p1's concept, the only one the project sets, and puts back
        // the line end that getline takes off. Lines without it go to the "apps" list.
        std::istringstream in(records);
        for (std::string line; std::getline(in, line);)
            (line.find("\"concept\":\"globe\"") != std::string::npos ? maps : apps) += line + "\n";
        testing::write_file(dir / "apps.jsonl", apps);
        testing::write_file(dir / "maps.jsonl", maps);
        // One run for each category into the same library, in the order in which the whole build
        // integrated them.
        for (const auto& [list, category] : {std::pair{"apps.jsonl", "apps"}, std::pair{"maps.jsonl", "maps"}}) {
            const CliRun r = run_cli({"integrate", "--records", (dir / list).string(), "--mode", "user", "--category",
                                      category, "--quiet"});
            ASSERT_EQ(r.code, 0) << r.err;
        }
        fs::copy(appdata.path(), shards_lib.path(), fs::copy_options::recursive);
    }
    const auto expected = library_of(one_lib.path());
    // Six pictures with at least one icon file and one id each make 12. Without this floor two
    // empty libraries would count as equal.
    EXPECT_GE(expected.size(), 12u);
    // The id carries p1's category and concept, so it shows that the override reached the library.
    EXPECT_NE(expected.find("id animated:classic_maps_globe_bulles_anim"), expected.end()) << ::testing::PrintToString(expected);
    EXPECT_EQ(library_of(shards_lib.path()), expected);
}

// A picture named outright but absent costs only itself: exit code 1, not the 2 given to a project
// whose glob matches nothing. The failure names it as the project wrote it, and the other two
// still give 2 * 2 = 4 files.
TEST(Build, AMissingPictureIsAFailedEntryAndTheOthersAreMade) {
    TempDir dir;
    make_pictures(dir.path(), 2);
    testing::write_file(dir / "anim.elvarin-style.toml", ANIM_STYLE);
    testing::write_file(dir / "project.toml", "pictures = [\"icons/*.png\", \"icons/gone.png\"]\noutput = \"out\"\n"
                                              "style = \"anim.elvarin-style.toml\"\n");
    const CliRun r = run_cli({"build", (dir / "project.toml").string(), "--quiet"});
    EXPECT_EQ(r.code, 1) << r.err;
    const ojson s = r.json_lines().back()["summary"];
    EXPECT_EQ(s["ok"], 2);
    ASSERT_EQ(s["failed"].size(), 1u);
    EXPECT_EQ(s["failed"][0]["file"], "icons/gone.png");
    EXPECT_EQ(icons_in(dir / "out").size(), 4u);
}

// Each a drawing of its own colour: a new colour gives new bytes of the same size.
std::string square_svg(const char* colour) {
    // The size of the text depends only on the length of `colour`, so callers pass the
    // seven-character form "#rrggbb" throughout.
    return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
                       "<rect x=\"8\" y=\"8\" width=\"32\" height=\"32\" fill=\"") +
           colour + "\"/></svg>\n";
}

// A rebuild takes a picture's stored hash while one stat call shows the same
// file (size, times, inode, device), and reads it again whenever any of them
// changed, even when size and modification time were made to look the same.
TEST(Build, AnUnchangedPictureIsNotReadAgainAndAChangedOneAlwaysIs) {
    TempDir dir;
    fs::create_directories(dir / "icons");
    const char* colours[] = {"#336699", "#993366", "#669933"};
    for (int i = 0; i < 3; ++i) testing::write_file(dir / "icons" / ("s" + std::to_string(i) + ".svg"), square_svg(colours[i]));
    testing::write_file(dir / "look.elvarin-style.toml", "mode = \"fixed\"\nframe = \"Hexagone\"\ncolor = \"#2ab8c8\"\n");
    testing::write_file(dir / "project.toml",
                        "pictures = [\"icons/*.svg\"]\noutput = \"out\"\nstyle = \"look.elvarin-style.toml\"\n");
    const std::string file = (dir / "project.toml").string();
    const fs::path state_file = dir / "out" / ".elvarin-build.json";
    // A file changed within the last moments may still change within the same
    // clock tick, so its stamp is only trusted once it has settled.
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    ASSERT_EQ(run_cli({"build", file, "--quiet"}).code, 0);
    const ojson first = ojson::parse(testing::read_file(state_file));
    // "source" is the stamp of the picture file. It must be there after the first build, or the
    // next one would read every picture and the steps below would prove nothing.
    for (const char* name : {"icons/s0.svg", "icons/s1.svg", "icons/s2.svg"})
        EXPECT_TRUE(first["pictures"][name].contains("source")) << name;
    const auto first_bytes = icons_in(dir / "out");

    // s0's recorded hash is made wrong: trusted through its stamp, it is not noticed.
    ojson doctored = first;
    doctored["pictures"]["icons/s0.svg"]["hash"] = std::string(64, '0');
    // s1 gets new bytes of the same size, its modification time set back.
    const fs::path s1 = dir / "icons" / "s1.svg";
    // Taken before the write and set again after it, so size and modification time both look
    // untouched. Setting the time is itself a change to the file, which updates its status-change
    // time, and that cannot be set back this way.
    const auto s1_time = fs::last_write_time(s1);
    testing::write_file(s1, square_svg("#000000"));
    fs::last_write_time(s1, s1_time);
    // Guards the test itself: with another size the change would be noticed for the wrong reason.
    ASSERT_EQ(fs::file_size(s1), square_svg(colours[1]).size());
    // s2 is the same file touched: read again, found unchanged, not redone.
    fs::last_write_time(dir / "icons" / "s2.svg", s1_time - std::chrono::hours(1));
    testing::write_file(state_file, doctored.dump());
    // Settled again, so that only the stamp itself can tell s1 changed.
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));

    const CliRun r = run_cli({"build", file, "--quiet"});
    ASSERT_EQ(r.code, 0) << r.err;
    const ojson s = r.json_lines().back()["summary"];
    // Only s1 is redone. s0 counts as up to date despite its wrong hash, which shows it was not
    // read, and s2 was read but hashed the same as before.
    EXPECT_EQ(s["rebuilt"], 1) << s.dump();
    EXPECT_EQ(s["up_to_date"], 2) << s.dump();
    const auto after = icons_in(dir / "out");
    ASSERT_EQ(after.size(), first_bytes.size());
    // The two sides must agree: a file has its old bytes exactly when its name does not contain
    // "s1".
    for (const auto& [name, bytes] : after)
        EXPECT_EQ(bytes == first_bytes.at(name), name.find("s1") == std::string::npos) << name;

    // A state written before stamps were kept has none: every picture is read,
    // and s0's wrong hash now shows.
    ojson old = ojson::parse(testing::read_file(state_file));
    // Without stamps each hash is worked out anew. s1 and s2 match what the last build recorded,
    // so s0 alone is redone, and from an unchanged picture it gives the same bytes again.
    for (auto& [name, entry] : old["pictures"].items()) entry.erase("source");
    old["pictures"]["icons/s0.svg"]["hash"] = std::string(64, '0');
    testing::write_file(state_file, old.dump());
    const CliRun again = run_cli({"build", file, "--quiet"});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.json_lines().back()["summary"]["rebuilt"], 1) << again.out;
    EXPECT_EQ(icons_in(dir / "out"), after);
}

}  // namespace
}  // namespace elvarin
