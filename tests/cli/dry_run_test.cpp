// --dry-run lists exactly the files the run then writes, says which it
// would replace or skip, and writes nothing itself.
#include <gtest/gtest.h>

#include <set>

#include "cli/cli_process.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::run_cli;
using testing::TempDir;

// Every file and folder under `dir`, with its size, to see that nothing changed.
std::set<std::string> tree(const fs::path& dir) {
    // A file appears as its path, a colon and its size, and a folder as its path with a slash. A
    // folder created but left empty therefore also changes the set.
    std::set<std::string> out;
    // A missing folder gives the empty set, because the recursive iterator would throw on it.
    if (!fs::exists(dir)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out.insert(e.path().string() + (e.is_regular_file() ? ":" + std::to_string(e.file_size()) : "/"));
    return out;
}

// What a dry run printed, split into the file lines and the closing counts. `summary` stays null
// if no line carries one, and reading a count from it with at() then throws.
struct DryLines {
    std::map<std::string, std::string> action_of;  // path → action
    ojson summary;
};

// Sorts the lines by whether they hold "summary". The others must have both "path" and "dry_run",
// as at() throws when a key is absent. The map keeps one action per path, so the last line for a
// path wins.
DryLines dry_lines(const CliRun& r) {
    DryLines d;
    for (const auto& line : r.json_lines()) {
        if (line.contains("summary")) d.summary = line["summary"];
        else d.action_of[line.at("path").get<std::string>()] = line.at("dry_run").get<std::string>();
    }
    return d;
}

// Collects the paths a real run announced. An animation's record names two files, the animation
// and its preview, while the dry run lists them as separate paths. Both go into one set so that
// the two runs can be compared.
std::set<std::string> written_by(const CliRun& r) {
    std::set<std::string> out;
    for (const auto& line : r.json_lines()) {
        if (line.contains("summary")) continue;
        out.insert(line.at("path").get<std::string>());
        // The key may be there with a value that isn't a string, on which get<std::string>() would
        // throw.
        if (line.contains("static_preview_path") && line["static_preview_path"].is_string())
            out.insert(line["static_preview_path"].get<std::string>());
    }
    return out;
}

TEST(CliDryRun, ListsWhatTheRunWritesAndWritesNothing) {
    TempDir dir;
    const std::string a = testing::make_plain_picture(dir / "a.png", 24, 80).string();
    const std::string b = testing::make_plain_picture(dir / "b.png", 24, 120).string();
    const std::string out = (dir / "out").string();
    // The commands share one output folder and run in this order, so a later one can meet files of
    // an earlier one. The batch commands therefore name a policy for existing files.
    const std::vector<std::vector<std::string>> commands = {
        {"animate", a, "-o", out, "--variants"},
        {"fixed", a, "-o", out, "--directions", "--variants"},
        {"batch", a, b, "--mode", "anim", "-o", out, "-q", "--existing", "overwrite"},
        {"batch", a, b, "--mode", "fixed", "-o", out, "-q", "--existing", "overwrite", "--directions"},
    };
    // `args` is a copy, since --dry-run is pushed and popped at its end on the way through.
    for (auto args : commands) {
        const auto before = tree(dir.path());
        args.push_back("--dry-run");
        const CliRun dry = run_cli(args);
        ASSERT_EQ(dry.code, 0) << ::testing::PrintToString(args) << "\n" << dry.err;
        // Compared before the real run, which does change the folder.
        EXPECT_EQ(tree(dir.path()), before) << ::testing::PrintToString(args) << " wrote something";
        const DryLines planned = dry_lines(dry);
        // Takes off the --dry-run added above, so the real run has otherwise the same arguments.
        args.pop_back();
        const CliRun real = run_cli(args);
        ASSERT_EQ(real.code, 0) << real.err;
        std::set<std::string> listed;
        for (const auto& [path, action] : planned.action_of) {
            listed.insert(path);
            // A second dry run sees every file there: replaced (or, for batch without a policy, existing).
            EXPECT_TRUE(action == "write" || action == "replace") << path << " " << action;
        }
        // Equal sets test both directions: a file planned but not written fails, and so does one
        // written but not planned.
        EXPECT_EQ(listed, written_by(real)) << ::testing::PrintToString(args);
        args.push_back("--dry-run");
        const DryLines again = dry_lines(run_cli(args));
        // The real run has just made these files, so on the second look no path may still be a
        // plain "write".
        for (const auto& [path, action] : again.action_of) EXPECT_EQ(action, "replace") << path;
        // The count is of files, not records: an animation and its preview add two.
        EXPECT_EQ(again.summary.at("replace"), static_cast<int>(listed.size()));
    }
    // The contact sheets come last, in each folder that gets outputs.
    const CliRun sheets = run_cli({"batch", a, "--mode", "fixed", "-o", (dir / "s").string(), "-q", "--contact-sheet", "--dry-run"});
    const auto sheet_lines = dry_lines(sheets).action_of;
    // Not even the output folder may be created by a dry run.
    EXPECT_FALSE(fs::exists(dir / "s"));
    // Looked up by full path, so a sheet planned for another folder counts as 0 and fails.
    for (const char* name : {"contact_sheet.html", "contact_sheet.png"})
        EXPECT_EQ(sheet_lines.count((dir / "s" / name).string()), 1u) << name << "\n" << sheets.out;
    // Repeats the command without --dry-run. The planned paths are then checked for existence, the
    // sheets among them.
    ASSERT_EQ(run_cli({"batch", a, "--mode", "fixed", "-o", (dir / "s").string(), "-q", "--contact-sheet"}).code, 0);
    for (const auto& [path, action] : sheet_lines) EXPECT_TRUE(fs::exists(path)) << path;
    // Batch policies and refusals: skip, exists without --existing, an output that would replace an input.
    const std::string c = testing::make_plain_picture(dir / "out" / "c_Elvarin_Halo_classique.png", 24, 40).string();
    // --directions gives eight outputs for a picture, and the loop above has already made them for
    // `a` in this folder, so all eight count as skipped.
    const DryLines skip = dry_lines(run_cli({"batch", a, "--mode", "fixed", "-o", out, "--directions", "--existing", "skip", "--dry-run"}));
    EXPECT_EQ(skip.summary.at("skip"), 8);
    // Without a policy the same eight files are reported as "exists", and the dry run still ends
    // with status 0.
    const CliRun asked = run_cli({"batch", a, "--mode", "fixed", "-o", out, "--directions", "--dry-run"});
    EXPECT_EQ(asked.code, 0);
    EXPECT_EQ(dry_lines(asked).summary.at("exists"), 8);
    // `c` lies in the output folder and is also the input here. Permission to overwrite doesn't
    // extend to the pictures being read, so the one output that would land on it is counted as
    // refused.
    const DryLines refused = dry_lines(
        run_cli({"batch", c, "--mode", "fixed", "-o", out, "--suffix", "", "--existing", "overwrite", "--dry-run"}));
    EXPECT_EQ(refused.summary.at("refused"), 1) << refused.summary;
}

TEST(CliDryRun, IntegrateSaysWhatItWouldAddReplaceOrSkip) {
    // Set before any run and kept to the end, so that the integrate runs below work on the same
    // per-user folder whose tree is compared.
    const testing::ScopedAppData appdata;
    TempDir dir;
    const std::string a = testing::make_plain_picture(dir / "a.png", 24, 80).string();
    const CliRun made = run_cli({"fixed", a, "-o", (dir / "o").string(), "--variants"});
    ASSERT_EQ(made.code, 0) << made.err;
    // The output of `fixed` is already one JSON record per line, so it serves unchanged as the
    // record list. --variants makes three records, hence the three actions expected below.
    testing::write_file(dir / "records.jsonl", made.out);
    const std::string records = (dir / "records.jsonl").string();
    const auto actions = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{"integrate", "--records", records, "--mode", "user", "--dry-run"};
        args.insert(args.end(), extra.begin(), extra.end());
        const CliRun r = run_cli(args);
        EXPECT_EQ(r.code, 0) << r.err;
        // A multiset, because a plain set would fold three equal actions into one and hide a
        // missing record.
        std::multiset<std::string> out;
        for (const auto& line : r.json_lines())
            if (!line.contains("summary")) out.insert(line.at("dry_run").get<std::string>());
        return out;
    };
    const auto empty_library = tree(appdata.path());
    // The order of these steps matters. The library is empty here, so all three are additions.
    // After the real run the same records are duplicates, skipped by default and replaced when
    // asked.
    EXPECT_EQ(actions({}), (std::multiset<std::string>{"add", "add", "add"}));
    EXPECT_EQ(tree(appdata.path()), empty_library) << "the dry run wrote into the per-user folder";
    ASSERT_EQ(run_cli({"integrate", "--records", records, "--mode", "user", "-q"}).code, 0);
    const auto integrated = tree(appdata.path());
    EXPECT_EQ(actions({}), (std::multiset<std::string>{"skip", "skip", "skip"}));
    EXPECT_EQ(actions({"--on-duplicate", "overwrite"}), (std::multiset<std::string>{"replace", "replace", "replace"}));
    // Covers both dry runs since the real one, including the one that announced replacements.
    EXPECT_EQ(tree(appdata.path()), integrated);
}

}  // namespace
}  // namespace elvarin
