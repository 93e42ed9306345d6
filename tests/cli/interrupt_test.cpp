// Ctrl-C and SIGTERM sent at many points of real runs: the pictures being
// made are finished, so every picture is whole or absent, every file that
// exists is announced as a record, animations keep their static previews and
// previews their animations, no temporary file remains, the summary says what
// was and was not done, and the exit status is 130 (143 for SIGTERM). A
// second Ctrl-C stops at once and still announces every whole file, removing
// what was half made.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "cli/cli_process.h"
#include "platform/file_lock.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using testing::CliProcess;
using testing::CliRun;
using testing::TempDir;

// Counts finished files. A name starting with a dot is a temporary one still being written, so it
// must not bring a signal forward.
std::size_t visible_files(const fs::path& dir) {
    std::size_t n = 0;
    for (const auto& f : testing::files_in(dir))
        if (f.filename().string().front() != '.') ++n;
    return n;
}

// Waits (bounded) until the run has written `count` files into `dir`.
bool wait_for_files(const fs::path& dir, std::size_t count) {
    // A steady clock keeps the limit of a minute independent of changes to the system time.
    // Running out gives false, on which the callers stop their test instead of hanging.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < limit) {
        if (visible_files(dir) >= count) return true;
        // A short pause, so that the signal follows soon after the wanted count. More files may
        // have appeared by then, which makes `count` a lower bound.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// What must hold in the output folder whatever the moment of the stop.
void expect_clean_folder(const fs::path& dir, const std::vector<ojson>& lines, bool all_announced) {
    // Paths from the records, made relative to `dir` so that they compare equal to what files_in
    // returns. The summary line has no "path" and is passed over.
    std::set<fs::path> announced;
    for (const auto& l : lines) {
        if (!l.contains("path")) continue;
        announced.insert(fs::path(l["path"].get<std::string>()).lexically_relative(dir));
        if (l.contains("static_preview_path") && l["static_preview_path"].is_string())
            announced.insert(fs::path(l["static_preview_path"].get<std::string>()).lexically_relative(dir));
    }
    const auto files = testing::files_in(dir);
    for (const auto& f : files) {
        const std::string name = f.filename().string();
        EXPECT_NE(name.front(), '.') << "temporary file left: " << f;
        // Off when the folder holds files of an earlier run, which this run may not have reached
        // and so doesn't announce.
        if (all_announced) {
            EXPECT_TRUE(announced.count(f)) << "written but not announced: " << f;
        }
        // An animation "a.apng" needs "a_static_preview.png" beside it. The reverse is checked
        // next, so a stop between the two files of a pair is caught whichever was written first.
        if (f.extension() == ".apng") {
            const fs::path preview = f.parent_path() / (f.stem().string() + "_static_preview.png");
            EXPECT_TRUE(std::find(files.begin(), files.end(), preview) != files.end()) << "APNG without preview: " << f;
        }
        const std::string preview_end = "_static_preview.png";
        // The length test leaves out a name that is nothing but the ending, for which no animation
        // name would remain.
        if (name.size() > preview_end.size() && name.ends_with(preview_end)) {
            const fs::path apng = f.parent_path() / (name.substr(0, name.size() - preview_end.size()) + ".apng");
            EXPECT_TRUE(std::find(files.begin(), files.end(), apng) != files.end()) << "preview without APNG: " << f;
        }
    }
    // The opposite of the check above: a path that was announced must be there, so a file removed
    // during the stop must not have been reported.
    for (const auto& a : announced) EXPECT_TRUE(std::find(files.begin(), files.end(), a) != files.end()) << a;
}

// Files by picture: the outputs of "pN.png" begin with "pN_".
std::map<std::string, std::size_t> files_by_picture(const fs::path& dir) {
    // The text before the first underscore is the key, so "p3_a.png" counts for "p3". This needs
    // input names without an underscore.
    std::map<std::string, std::size_t> count;
    for (const auto& f : testing::files_in(dir)) {
        const std::string name = f.filename().string();
        if (name.front() != '.') ++count[name.substr(0, name.find('_'))];
    }
    return count;
}

// A moment to interrupt: the signal goes out once at least `after_files` finished files are
// visible.
struct Point {
    std::size_t after_files;
    int signal_number;
};

// Before the first picture can be whole (48 files with previews), at many moments of it.
const std::vector<Point> POINTS = {{1, SIGINT}, {3, SIGTERM}, {9, SIGINT}, {17, SIGTERM}, {30, SIGINT}};

TEST(CliInterrupt, BatchFinishesThePicturesBeingMade) {
    TempDir dir;
    std::vector<std::string> pictures;
    for (int i = 0; i < 5; ++i)
        pictures.push_back(testing::make_plain_picture(dir / ("p" + std::to_string(i) + ".png"), 64, 40 + 30 * i).string());
    // With one job a single picture is under way at the signal. With three, several are, and all
    // of those have to be finished. Five pictures leave some not yet begun in both cases.
    for (const unsigned jobs : {1u, 3u}) {
        for (const Point& at : POINTS) {
            SCOPED_TRACE("jobs " + std::to_string(jobs) + ", after " + std::to_string(at.after_files) + " files, signal " +
                         std::to_string(at.signal_number));
            // A new folder for each trial, because the wait and the totals below count whatever
            // files are in it.
            const fs::path out = dir / ("out" + std::to_string(jobs) + "_" + std::to_string(at.after_files));
            std::vector<std::string> args{"batch", "--mode", "anim", "--directions", "--variants", "--quiet",
                                          "--out", out.string(), "--jobs", std::to_string(jobs)};
            args.insert(args.end(), pictures.begin(), pictures.end());
            CliProcess run(args);
            // Had the run not reached this point, the signal would test nothing, so the trial ends
            // here.
            ASSERT_TRUE(wait_for_files(out, at.after_files));
            run.signal(at.signal_number);
            const CliRun r = run.wait();
            // The shell's convention for a signal: SIGINT is 2 and gives 130, SIGTERM is 15 and
            // gives 143.
            EXPECT_EQ(r.code, 128 + at.signal_number) << r.err;
            const auto lines = r.json_lines();
            ASSERT_FALSE(lines.empty());
            // The summary is the last line printed, after the records of the pictures that were
            // finished.
            const ojson& s = lines.back()["summary"];
            EXPECT_EQ(s["interrupted"], true) << s;
            EXPECT_FALSE(s["not_done"].empty());
            EXPECT_EQ(s["not_done"][0].size(), 3u) << "file, path, error";
            // "files" names the animations without their previews, so twice its length must be the
            // number of files on disk.
            EXPECT_EQ(s["files"].size() * 2, visible_files(out)) << "each written APNG with its preview";
            expect_clean_folder(out, lines, true);
            const auto made = files_by_picture(out);
            // A picture is either made or listed as not done, with none lost and none in both: two
            // made leave three not done.
            EXPECT_EQ(made.size() + s["not_done"].size(), pictures.size()) << s;
            // Eight directions in three variants are 24 animations, and with their previews 48
            // files. Any other count means a picture was cut short.
            for (const auto& [picture, files] : made) EXPECT_EQ(files, 48u) << picture << " is half made";
            EXPECT_EQ(s["ok"], made.size());
            // The notice has to reach stderr even though the run was started with --quiet.
            EXPECT_NE(r.err.find("stopping after the pictures being made"), std::string::npos) << r.err;
        }
    }
}

TEST(CliInterrupt, SkipAfterAnInterruptedRunMakesTheMissingOutputsOnly) {
    TempDir dir;
    const std::string pic = testing::make_plain_picture(dir / "p.png", 96, 90).string();
    const fs::path out = dir / "out";
    const std::vector<std::string> args{"batch", pic, "--mode", "anim", "--directions", "--quiet", "--out", out.string(),
                                        "--existing", "skip"};
    CliProcess first(args);
    ASSERT_TRUE(wait_for_files(out, 3));
    first.signal(SIGINT);
    // `auto` copies the array. A reference would dangle, as the vector returned by json_lines() is
    // gone at the end of the statement.
    const auto written = first.wait().json_lines().back()["summary"]["files"];
    const CliRun second = testing::run_cli(args);
    ASSERT_EQ(second.code, 0) << second.err;
    const auto rest = second.json_lines().back()["summary"]["files"];
    // The split between the runs depends on timing, 3 and 5 or 8 and 0, but the sum must be the
    // eight directions. A larger sum would mean that a finished output was made again.
    EXPECT_EQ(written.size() + rest.size(), 8u) << written << rest;
    // Eight animations and their eight previews.
    EXPECT_EQ(visible_files(out), 16u);
}

TEST(CliInterrupt, FamilyExportsFinishThePicture) {
    TempDir dir;
    const std::string pic = testing::make_plain_picture(dir / "p.png", 128, 120).string();
    for (const std::string command : {"animate", "fixed"}) {
        // An animation comes with a preview, a fixed picture alone, so a family of 24 outputs is
        // 48 or 24 files.
        const std::size_t files_per_output = command == "animate" ? 2 : 1;
        for (const Point& at : {Point{1, SIGINT}, Point{4, SIGTERM}, Point{15, SIGINT}, Point{33, SIGTERM}}) {
            // A count the run can't stop short of is no use as a moment. For `fixed` the limit is
            // 24, so the point at 33 is left out, while for `animate` it lies below 48 and is
            // used.
            if (at.after_files >= 24 * files_per_output) continue;
            SCOPED_TRACE(command + " after " + std::to_string(at.after_files));
            const fs::path out = dir / (command + std::to_string(at.after_files));
            CliProcess run({command, pic, "--out", out.string(), "--directions", "--variants"});
            ASSERT_TRUE(wait_for_files(out, at.after_files));
            run.signal(at.signal_number);
            const CliRun r = run.wait();
            const auto lines = r.json_lines();
            expect_clean_folder(out, lines, true);
            // Holds whether or not the signal came in time, since a single picture in progress is
            // finished in full.
            EXPECT_EQ(visible_files(out), 24 * files_per_output) << "the picture is whole";
            if (r.code == 0) continue;  // a fixed family may be done before the signal lands
            EXPECT_EQ(r.code, 128 + at.signal_number) << r.err;
            ASSERT_FALSE(lines.empty());
            const ojson& s = lines.back()["summary"];
            EXPECT_EQ(s["interrupted"], true);
            EXPECT_EQ(s["files"].size(), 24u) << s;
            // Interrupted, yet with nothing missing: the one picture was already being made, so
            // all its outputs were still written.
            EXPECT_TRUE(s["not_written"].empty()) << s;
            // 24 records and the summary.
            EXPECT_EQ(lines.size(), 25u) << "one record per file written";
        }
    }
}

// Delays between the two signals, so the second lands in every kind of moment.
const std::vector<int> SECOND_AFTER_MS = {0, 7, 40, 150};

TEST(CliInterrupt, SecondCtrlCStopsAtOnceAndStillAnnouncesEveryWholeFile) {
    TempDir dir;
    std::vector<std::string> pictures;
    for (int i = 0; i < 4; ++i)
        pictures.push_back(testing::make_plain_picture(dir / ("p" + std::to_string(i) + ".png"), 96, 50 + 40 * i).string());
    // One run to stop: the batch mode, the number of parallel jobs and the visible files to wait
    // for before the first signal.
    struct Trial {
        const char* mode;
        unsigned jobs;
        std::size_t after;
    };
    const std::vector<Trial> trials = {{"anim", 1, 1},  {"anim", 1, 6},  {"anim", 1, 20},  {"anim", 1, 41},
                                       {"anim", 3, 1},  {"anim", 3, 6},  {"anim", 3, 20},  {"anim", 3, 41},
                                       {"fixed", 1, 5}, {"fixed", 3, 2}, {"fixed", 3, 30}};
    std::size_t trial = 0;
    for (const Trial& t : trials) {
        // The delays are taken in rotation, so the first trial waits 0 ms, the second 7 and the
        // fifth 0 again. The increment happens here, and the folder name below uses the new
        // number.
        const int delay = SECOND_AFTER_MS[trial++ % SECOND_AFTER_MS.size()];
        SCOPED_TRACE(std::string(t.mode) + ", jobs " + std::to_string(t.jobs) + ", after " + std::to_string(t.after) +
                     " files, then " + std::to_string(delay) + " ms");
        const fs::path out = dir / ("out" + std::to_string(trial));
        std::vector<std::string> args{"batch", "--mode", t.mode, "--directions", "--variants", "--quiet",
                                      "--out", out.string(), "--jobs", std::to_string(t.jobs)};
        args.insert(args.end(), pictures.begin(), pictures.end());
        CliProcess run(args);
        ASSERT_TRUE(wait_for_files(out, t.after));
        run.signal(SIGINT);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        // The child isn't reaped before wait(), so its process id still belongs to it here even if
        // it ended after the first signal.
        run.signal(SIGINT);
        const CliRun r = run.wait();
        EXPECT_EQ(r.code, 130) << r.err;
        const auto lines = r.json_lines();
        // The full check applies although this stop is immediate: whole files must still be
        // announced, and half-made pairs must be gone.
        expect_clean_folder(out, lines, true);
        std::set<std::string> paths;
        for (const auto& l : lines)
            if (l.contains("path")) {
                // insert reports false for a path already seen. A file must not be announced both
                // when it was finished and again while stopping.
                EXPECT_TRUE(paths.insert(l["path"].get<std::string>()).second) << "twice: " << l;
            }
        ASSERT_FALSE(lines.empty());
        const ojson& s = lines.back()["summary"];
        EXPECT_EQ(s["interrupted"], true) << s;
        // The summary and the records are two accounts of the same files and must agree in number.
        EXPECT_EQ(s["files"].size(), paths.size()) << s;
        // A picture cut short by the second signal counts as not done, even if some of its files
        // are whole. The two numbers therefore always add up to the four pictures.
        EXPECT_EQ(s["ok"].get<std::size_t>() + s["not_done"].size(), pictures.size()) << s;
        // A fixed run may be over before the signals land; an animated one is not.
        if (std::string(t.mode) == "anim") {
            EXPECT_FALSE(s["not_done"].empty()) << s;
        }
    }
}

TEST(CliInterrupt, SecondCtrlCDuringAFamilyExportLeavesEveryFileAnnounced) {
    TempDir dir;
    const std::string pic = testing::make_plain_picture(dir / "p.png", 128, 90).string();
    std::size_t trial = 0;
    for (const std::string command : {"animate", "fixed"}) {
        // All three counts lie below the 24 files of a fixed family, so the wait can be met for
        // both commands.
        for (const std::size_t after : {1u, 9u, 20u}) {
            const int delay = SECOND_AFTER_MS[trial++ % SECOND_AFTER_MS.size()];
            SCOPED_TRACE(command + " after " + std::to_string(after) + " files, then " + std::to_string(delay) + " ms");
            const fs::path out = dir / ("out" + std::to_string(trial));
            CliProcess run({command, pic, "--out", out.string(), "--directions", "--variants"});
            ASSERT_TRUE(wait_for_files(out, after));
            // Two different signals, so it is also tested that the second need not repeat the
            // first. Either may decide the exit status, and both 143 and 130 are accepted.
            run.signal(SIGTERM);
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            run.signal(SIGINT);
            const CliRun r = run.wait();
            if (r.code == 0) continue;  // a fixed family may be done before the signals land
            EXPECT_TRUE(r.code == 130 || r.code == 143) << r.code << r.err;
            expect_clean_folder(out, r.json_lines(), true);
        }
    }
}

TEST(CliInterrupt, SecondCtrlCOverAnEarlierRunLeavesOnlyWholePairs) {
    TempDir dir;
    const std::string pic = testing::make_plain_picture(dir / "p.png", 128, 70).string();
    const fs::path out = dir / "out";
    const std::vector<std::string> args{"batch", pic, "--mode", "anim", "--directions", "--variants", "--quiet",
                                        "--out", out.string(), "--existing", "overwrite"};
    // Fills the folder first. The interrupted runs below then replace existing files, where a stop
    // between an animation and its preview could leave a pair incomplete.
    ASSERT_EQ(testing::run_cli(args).code, 0);
    for (const int delay : {0, 25}) {
        SCOPED_TRACE(delay);
        CliProcess run(args);
        // The run has begun replacing files once a temporary file shows.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The count of visible files can't show progress here, since the folder is full from the
        // start. A hidden temporary file is the sign that replacing has begun.
        bool writing = false;
        while (!writing && std::chrono::steady_clock::now() < limit) {
            for (const auto& f : testing::files_in(out)) writing |= f.filename().string().front() == '.';
            // The pause is shorter than in wait_for_files, because a temporary file exists for a
            // brief time and could be missed between two looks.
            if (!writing) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        // Sent back to back, so the second can arrive while the run is still dealing with the
        // first.
        run.signal(SIGINT);
        run.signal(SIGINT);
        const CliRun r = run.wait();
        EXPECT_EQ(r.code, 130) << r.err;
        // Files of the first run that weren't replaced have no record in this one, so the
        // announcement check is off. Whole pairs and the absence of temporary files are still
        // required.
        expect_clean_folder(out, r.json_lines(), false);
    }
}

TEST(CliInterrupt, SecondCtrlCStopsAtOnceWithoutTemporaryFiles) {
    TempDir dir;
    const std::string pic = testing::make_plain_picture(dir / "p.png", 128, 70).string();
    // An early and a later moment in one picture's family, shared by two jobs, so that several
    // temporary files may be open when the stop comes.
    for (const std::size_t after : {1u, 6u}) {
        const fs::path out = dir / ("out" + std::to_string(after));
        CliProcess run({"batch", pic, "--mode", "anim", "--directions", "--variants", "--quiet", "--out", out.string(),
                        "--jobs", "2"});
        ASSERT_TRUE(wait_for_files(out, after));
        run.signal(SIGINT);
        run.signal(SIGINT);
        const CliRun r = run.wait();
        EXPECT_EQ(r.code, 130);
        // Looks at the names alone: whatever was being written must have been removed or completed
        // before the process ended.
        for (const auto& f : testing::files_in(out)) EXPECT_NE(f.filename().string().front(), '.') << f;
    }
}

TEST(CliInterrupt, IntegrateWritesTheIndexForWhatItCopied) {
    TempDir dir;
    // Gives the integration a per-user folder of its own, in which the test then reads the library
    // and its index.
    const testing::ScopedAppData appdata;
    std::vector<std::string> args{"batch", "--mode", "fixed", "--variants", "--directions", "--quiet",
                                  "--out", (dir / "icons").string()};
    for (int i = 0; i < 8; ++i)
        args.push_back(testing::make_plain_picture(dir / ("i" + std::to_string(i) + ".png"), 32, 20 * i).string());
    const CliRun made = testing::run_cli(args);
    ASSERT_EQ(made.code, 0) << made.err;
    // Each record ten times, replaced each time: a run long enough to be stopped in the middle.
    std::string records;
    // The summary is left out, as it is no icon record.
    for (const auto& line : made.json_lines())
        if (!line.contains("summary")) records += line.dump() + "\n";
    std::string repeated;
    // With 8 pictures at 24 outputs there are 192 records, so the list grows to 1920. After the
    // first round, the rest replace icons already in the library.
    for (int k = 0; k < 10; ++k) repeated += records;
    testing::write_file(dir / "records.jsonl", repeated);
    // The minus one takes off the summary line, so `total` counts the records in the repeated
    // list.
    const std::size_t total = 10 * (made.json_lines().size() - 1);

    const fs::path library = appdata.path() / "Castrelle" / "user_icons";
    CliProcess run({"integrate", "--records", (dir / "records.jsonl").string(), "--mode", "user", "--category",
                    "demo", "--on-duplicate", "overwrite", "--quiet"});
    // Waits until copying is visibly under way, so that the stop falls between two records and not
    // before the first.
    ASSERT_TRUE(wait_for_files(library, 10));
    run.signal(SIGTERM);
    const CliRun r = run.wait();
    const auto lines = r.json_lines();
    // With --quiet the one line on stdout is the result, which has to be printed even though the
    // run was stopped.
    ASSERT_EQ(lines.size(), 1u) << r.out;
    const ojson& result = lines[0];
    // parse throws on a cut-off text, so this also shows that the index was written whole.
    const ojson index = ojson::parse(testing::read_file(library / "user_icons_index.json"));
    ASSERT_FALSE(index["fixed"].empty());
    std::set<std::string> ids;
    for (const auto& entry : index["fixed"]) {
        // The same record may have been handled several times by now. Replacing must keep one
        // entry per id and not add another.
        EXPECT_TRUE(ids.insert(entry["id"].get<std::string>()).second) << "one entry per icon";
        // The index must not be ahead of the files: an entry whose copy didn't take place would
        // fail here.
        EXPECT_TRUE(fs::exists(library / "fixed" / entry["file"].get<std::string>())) << entry;
    }
    // No hidden temporary file stays; the library's lock file (no data) does.
    for (const auto& f : testing::files_in(library)) {
        if (f.extension() == ".lock") continue;
        EXPECT_NE(f.filename().string().front(), '.') << f;
    }
    EXPECT_EQ(r.code, 143) << r.err;
    EXPECT_EQ(result["interrupted"], true);
    // Both numbers count records and not icons, so a record repeated ten times counts ten times
    // and the sum is the length of the list.
    EXPECT_EQ(result["integrated"].get<std::size_t>() + result["not_processed"].size(), total) << result;
    EXPECT_FALSE(result["not_processed"].empty()) << "stopped in the middle";
}

}  // namespace
}  // namespace elvarin
