// elvarin-cli batch: its streams, exit codes, the existing-files choice and
// the same files and records for any number of jobs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>
#include <sstream>

#include "platform/json_format.h"
#include "imaging/codec.h"
#include "batch/batch_test_text.h"
#include "support/test_env.h"
#include "support/test_pictures.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The outcome of one run. The code stays at -1 when the program did not exit by itself, for
// example when a signal ended it, so it cannot be mistaken for a real exit code.
struct CliResult {
    int code = -1;
    std::string out, err;
    // Parses each line of standard output as a JSON value of its own. Parsing throws on anything
    // else, so a stray message or a blank line on that stream fails the test.
    std::vector<ojson> lines() const {
        std::vector<ojson> v;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) v.push_back(ojson::parse(l));
        return v;
    }
};

// Makes one shell word of any text. A quote inside closes the string, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'. Empty text becomes '', which keeps an empty option value
// as an argument instead of losing it.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the program through the shell and waits for it. Both streams go to files in a temporary
// folder, so standard error is not a terminal, and standard input is empty, so nothing can wait
// for an answer. The files are read into the result before the folder goes away on return.
CliResult cli(const std::vector<std::string>& args) {
    TempDir io;
    std::string cmd = quoted(ELVARIN_CLI_PATH) + " batch";
    for (const auto& a : args) cmd += " " + quoted(a);
    cmd += " >" + quoted((io / "out").string()) + " 2>" + quoted((io / "err").string()) + " </dev/null";
    const int status = std::system(cmd.c_str());
    CliResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = testing::read_file(io / "out");
    r.err = testing::read_file(io / "err");
    return r;
}

fs::path make_picture(const fs::path& path, int side, std::uint8_t shade) {
    return testing::make_shaded_picture(path, side, shade);
}

// Maps each file's path, relative to the folder, to its content, so two output folders in
// different places can be compared with ==. Folders themselves are not entered, so an empty one
// makes no difference.
std::map<std::string, std::string> folder_bytes(const fs::path& dir) {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) m[fs::relative(e.path(), dir).string()] = testing::read_file(e.path());
    return m;
}

TEST(BatchCli, WritesRecordsThenSummaryAndLogsOnStderr) {
    TempDir dir;
    const auto a = make_picture(dir / "a.png", 32, 10).string();
    // A file with a picture's name but no picture in it: it passes as an input and fails only when
    // it is read, which is what the failed list has to report.
    testing::write_file(dir / "bad.png", "nope");
    const CliResult r = cli({a, (dir / "bad.png").string(), "--mode", "fixed", "--out", (dir / "out").string(),
                             "--prefix", "p_", "--frame", "Hexagone", "--variants", "--jobs", "1"});
    EXPECT_EQ(r.code, 1) << r.err;
    const auto lines = r.lines();
    // Three variants of the good picture plus the summary make four lines. The bad picture has no
    // record of its own and appears only in the summary.
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines[0]["concept"], "p_a");
    EXPECT_EQ(lines[0]["color_fr"], "noir");
    EXPECT_EQ(lines[0]["frame_variant"], "encercle");
    EXPECT_EQ(fs::path(lines[2]["path"].get<std::string>()).filename(), "p_a_Elvarin_Hexagone_blanc.png");
    const ojson& s = lines[3]["summary"];
    EXPECT_EQ(s["ok"], 1);
    EXPECT_EQ(s["total"], 2);
    ASSERT_EQ(s["failed"].size(), 1u);
    EXPECT_EQ(s["failed"][0]["file"], "bad.png");
    EXPECT_EQ(s["failed"][0]["path"], (dir / "bad.png").string());
    EXPECT_NE(s["failed"][0]["error"].get<std::string>().find("bad.png"), std::string::npos) << s;
    EXPECT_EQ(s["folder"], (dir / "out").string());
    EXPECT_EQ(s["files"], ojson::array({"p_a_Elvarin_Hexagone_noir.png", "p_a_Elvarin_Hexagone_gris.png",
                                        "p_a_Elvarin_Hexagone_blanc.png"}));
    EXPECT_NE(r.err.find("] Batch démarré — 2 fichier(s)  [fixed]\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("] [2/2] bad.png\n"), std::string::npos);
    EXPECT_NE(r.err.find("]   ✗ ERREUR : "), std::string::npos);
    EXPECT_NE(r.err.find("Erreurs :\n"), std::string::npos);
    EXPECT_EQ(r.err.find("\r"), std::string::npos) << "no progress bar when stderr is not a terminal";
    // rfind with position 0 looks at the start only, so this says that the log begins with a
    // bracketed stamp.
    EXPECT_EQ(r.err.rfind("[", 0), 0u);

    const CliResult quiet = cli({a, "--mode", "fixed", "--out", (dir / "q").string(), "--quiet"});
    EXPECT_EQ(quiet.code, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.lines().back()["summary"]["files"], ojson::array({"a_Elvarin_Halo_classique.png"}));
}

TEST(BatchCli, ExistingOutputsNeedAnExplicitPolicy) {
    TempDir dir;
    const auto a = make_picture(dir / "a.png", 24, 50).string();
    fs::create_directories(dir / "out");
    const fs::path existing = dir / "out" / "a_Elvarin_Halo.apng";
    // Plain text instead of a picture, so that any rewriting of the file shows up as changed
    // content.
    testing::write_file(existing, "keep me");
    testing::write_file(dir / "out" / "a_Elvarin_Halo_static_preview.png", "and me");

    // With no policy given the run is refused with code 2. The message names the file in the way,
    // and nothing is printed or replaced.
    CliResult r = cli({a, "--mode", "anim", "--out", (dir / "out").string()});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("a_Elvarin_Halo.apng"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(testing::read_file(existing), "keep me");

    r = cli({a, "--mode", "anim", "--out", (dir / "out").string(), "--existing", "skip", "--quiet"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(testing::read_file(existing), "keep me");
    EXPECT_EQ(r.lines().size(), 1u) << "a skipped output has no record";
    // A picture whose outputs are skipped still counts as done, although it leaves no record.
    EXPECT_EQ(r.lines().back()["summary"]["ok"], 1);

    r = cli({a, "--mode", "anim", "--out", (dir / "out").string(), "--existing", "overwrite", "--quiet"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(testing::read_file(existing), "keep me");
    EXPECT_EQ(r.lines()[0]["effect_slug"], "halo");
}

TEST(BatchCli, BadUsageIsRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    const auto a = make_picture(dir / "a.png", 16, 0).string();
    // Each row has one fault in an otherwise complete command, so code 2 can be traced to it. Code
    // 2 means that the command was refused; code 1, seen in other tests, means that a picture
    // failed during the run.
    const std::vector<std::vector<std::string>> cases = {
        {a, "--out", (dir / "o").string()},                                      // no mode
        {a, "--mode", "gif", "--out", (dir / "o").string()},                     // unknown mode
        {a, "--mode", "fixed", "--out", (dir / "o").string(), "--prefix", "../"},  // escapes the folder
        {a, "--mode", "fixed", "--out", (dir / "o").string(), "--suffix", "/x"},
        {a, "--mode", "anim", "--out", (dir / "o").string(), "--suffix", "a..b"},
        {a, "--mode", "fixed", "--out", (dir / "o").string(), "--existing", "cancel"},
        {a, "--mode", "fixed", "--out", (dir / "o").string(), "--jobs", "0"},
        {a, "--mode", "fixed", "--out", (dir / "o").string(), "--effect", "Halo"},  // an anim option
        {a, "--mode", "anim", "--out", (dir / "o").string(), "--effect", "Nope"},
        {"--mode", "anim", "--out", (dir / "o").string()},                       // no input
    };
    for (const auto& args : cases) {
        const CliResult r = cli(args);
        EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Checked once after the loop, because the rows share the folder o: a file left there by any
    // of them would still be present.
    EXPECT_FALSE(fs::exists(dir / "o" / "a_Elvarin_Halo_classique.png"));
    EXPECT_FALSE(fs::exists(dir / "x"));
}

TEST(BatchCli, InputIsNeverReplacedEvenWithOverwrite) {
    TempDir dir;
    const fs::path logo = make_picture(dir / "logo.png", 32, 77);
    const std::string before = testing::read_file(logo);
    // Without an output folder the result goes beside the picture, and an empty suffix leaves its
    // name as logo.png, so the output path is the input itself. Overwriting is allowed for other
    // files but not for this one. The picture is reported as failed with code 1, because the
    // command as such is valid.
    const CliResult r = cli({logo.string(), "--mode", "fixed", "--suffix", "", "--existing", "overwrite"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(testing::read_file(logo), before);
    EXPECT_NE(r.err.find("would replace an input picture"), std::string::npos) << r.err;
    const ojson failed = r.lines().back()["summary"]["failed"];
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]["file"], "logo.png");
    EXPECT_EQ(failed[0]["path"], logo.string());
    EXPECT_EQ(failed[0]["error"], "logo.png remplacerait une image source du lot : non écrit");
}

TEST(BatchCli, WithoutOutputFolderOutputsGoBesideEachPicture) {
    TempDir dir;
    const auto a = make_picture(dir / "one" / "a.png", 16, 1).string();
    const auto b = make_picture(dir / "two" / "b.png", 16, 2).string();
    const CliResult r = cli({a, b, "--mode", "fixed", "--no-frame", "--quiet"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "one" / "a_Elvarin_sans_encadrement.png"));
    EXPECT_TRUE(fs::exists(dir / "two" / "b_Elvarin_sans_encadrement.png"));
    // The summary has room for one folder even when the outputs are spread over several; it names
    // that of the first picture.
    EXPECT_EQ(r.lines().back()["summary"]["folder"], (dir / "one").string());
}

// Several pictures at once write the same bytes and print the same records in
// the same order as one at a time.
TEST(BatchCli, ContactSheetOnlyWhenAskedForAndNamedInTheSummary) {
    TempDir dir;
    const auto a = make_picture(dir / "a.png", 24, 40).string();
    CliResult r = cli({a, "--mode", "fixed", "--out", (dir / "plain").string(), "--jobs", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The key is missing altogether when no sheet was asked for, so a reader must test for it
    // before use.
    EXPECT_FALSE(r.lines().back()["summary"].contains("contact_sheets"));
    EXPECT_FALSE(fs::exists(dir / "plain" / "contact_sheet.html"));

    r = cli({a, "--mode", "fixed", "--out", (dir / "out").string(), "--contact-sheet", "--variants"});
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path page = dir / "out" / "contact_sheet.html";
    // Only the HTML page is listed, although a PNG sheet is written next to it.
    EXPECT_EQ(r.lines().back()["summary"]["contact_sheets"], ojson::array({page.string()}));
    EXPECT_EQ(r.lines().size(), 4u) << "the sheet is no icon record";
    EXPECT_TRUE(fs::is_regular_file(dir / "out" / "contact_sheet.png"));
    const std::string html = testing::read_file(page);
    for (const char* colour : {"noir", "gris", "blanc"})
        EXPECT_NE(html.find(std::string("a_Elvarin_Halo_classique_") + colour + ".png"), std::string::npos) << colour;
    EXPECT_NE(r.err.find("Planche contact : " + page.string()), std::string::npos) << r.err;
}

TEST(BatchCli, FourJobsMatchOneJobByteForByte) {
    TempDir dir;
    std::vector<std::string> inputs;
    for (int i = 0; i < 5; ++i)
        inputs.push_back(make_picture(dir / "in" / ("pic" + std::to_string(i) + ".png"), 20 + 2 * i,
                                      static_cast<std::uint8_t>(30 * i)).string());
    // The missing file goes into the middle, so that its error has to keep its place among the
    // records and log lines of pictures finishing around it. It is also why every run ends with
    // code 1.
    inputs.insert(inputs.begin() + 3, (dir / "in" / "missing.png").string());
    for (const std::string mode : {"anim", "fixed"}) {
        auto args_for = [&](const fs::path& out, const char* jobs) {
            std::vector<std::string> a = inputs;
            for (std::string x : {"--mode", mode.c_str(), "--out", out.c_str(), "--jobs", jobs}) a.push_back(x);
            if (mode == "anim") a.insert(a.end(), {"--effect", "Etoiles", "--ep1", "9"});
            else a.insert(a.end(), {"--directions", "--variants", "--frame", "Pin localisation"});
            return a;
        };
        const CliResult one = cli(args_for(dir / (mode + "1"), "1"));
        const CliResult two = cli(args_for(dir / (mode + "2"), "2"));
        const CliResult four = cli(args_for(dir / (mode + "4"), "4"));
        EXPECT_EQ(one.code, 1);
        EXPECT_EQ(two.code, 1);
        EXPECT_EQ(four.code, 1);
        const auto files1 = folder_bytes(dir / (mode + "1"));
        // An animation gives two files per picture, 10 in all for the five readable ones; the
        // fixed mode gives 24 per picture, 120 in all.
        EXPECT_EQ(files1.size(), mode == "anim" ? 5u * 2 : 5u * 24);
        EXPECT_EQ(files1, folder_bytes(dir / (mode + "2"))) << mode;
        EXPECT_EQ(files1, folder_bytes(dir / (mode + "4"))) << mode;
        std::string out4 = four.out;
        const std::string from = (dir / (mode + "4")).string(), to = (dir / (mode + "1")).string();
        // The runs differ in their output folder, so its path is replaced before the texts are
        // compared. The loop ends because the new path, ending in 1, does not contain the old one,
        // ending in 4.
        for (std::size_t at; (at = out4.find(from)) != std::string::npos;) out4.replace(at, from.size(), to);
        EXPECT_EQ(one.out, out4) << mode;

        // Same log apart from the clock and the durations.
        auto strip = [](const std::string& s) { return batch_test::mask_seconds(batch_test::strip_stamps(s)); };
        std::string err4 = four.err;
        for (std::size_t at; (at = err4.find(from)) != std::string::npos;) err4.replace(at, from.size(), to);
        EXPECT_EQ(strip(one.err), strip(err4)) << mode;
    }
}

// Threads of a process that may work: all but the one that only waits for a
// second Ctrl-C (see platform/interrupt.h), which never computes.
int working_threads(pid_t pid) {
    int n = 0;
    // With an error code the listing does not throw when the process has just gone; the loop then
    // has nothing to visit and the count is 0.
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "comm");
        std::string name;
        // A thread can end between the listing and the reading of its name. The read then fails
        // and the thread is not counted.
        if (std::getline(in, name) && name != "elvarin-stop") ++n;
    }
    return n;
}

// The most working threads a child process had at once, read from /proc while it runs.
int most_threads_while_running(const std::vector<std::string>& args) {
    std::vector<std::string> argv_text{ELVARIN_CLI_PATH, "batch"};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in argv_text, so they are taken only once that list is
    // complete: a later insertion could move the strings and leave the pointers dangling.
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit leaves at once without the cleanup of the copied test
        // process, which would otherwise flush its buffers a second time.
        _exit(127);
    }
    int most = 0, status = 0;
    // With WNOHANG the call returns 0 while the child runs and its pid once it has ended, which
    // also fills in the status. Sampling about every millisecond can miss a short-lived thread, so
    // the result is a lower bound of the true peak.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        most = std::max(most, working_threads(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return most;
}

// --jobs is the whole process's thread budget: the frame generator,
// normalisation and the encoder share it with the pictures.
TEST(BatchCli, JobsBoundTheThreadsOfTheProcess) {
    TempDir dir;
    std::vector<std::string> inputs;
    for (int i = 0; i < 4; ++i)
        inputs.push_back(make_picture(dir / "in" / ("t" + std::to_string(i) + ".png"), 40, std::uint8_t(40 * i)).string());
    // Four pictures are more than either number of jobs, so there is enough work to fill the
    // budget and show whether it is exceeded.
    for (const int jobs : {1, 3}) {
        std::vector<std::string> args = inputs;
        args.insert(args.end(), {"--mode", "anim", "--effect", "Halo", "--quiet", "--existing", "overwrite", "--out",
                                 (dir / ("o" + std::to_string(jobs))).string(), "--jobs", std::to_string(jobs)});
        const int most = most_threads_while_running(args);
        EXPECT_GE(most, 1);
        EXPECT_LE(most, jobs);
    }
}

// Kept frames share one frames_temp folder: several jobs must not mix them.
TEST(BatchCli, KeepFramesGivesTheSameFolderWithAnyJobs) {
    TempDir dir;
    std::vector<std::string> inputs;
    for (int i = 0; i < 2; ++i)
        inputs.push_back(make_picture(dir / "in" / ("k" + std::to_string(i) + ".png"), 16, std::uint8_t(80 * i)).string());
    auto args_for = [&](const fs::path& out, const char* jobs) {
        std::vector<std::string> a = inputs;
        for (std::string x : {"--mode", "anim", "--out", out.c_str(), "--jobs", jobs, "--keep-frames", "--quiet"})
            a.push_back(x);
        return a;
    };
    EXPECT_EQ(cli(args_for(dir / "one", "1")).code, 0);
    EXPECT_EQ(cli(args_for(dir / "four", "4")).code, 0);
    const auto one = folder_bytes(dir / "one");
    // Each of the two pictures has two outputs, but the shared frames folder ends up with 24
    // frames and not 48, 28 files in all. The comparison below therefore also requires the frames
    // that remain to be the same ones in both runs.
    EXPECT_EQ(one.size(), 2u * 2 + 24);
    EXPECT_EQ(one, folder_bytes(dir / "four"));
}

}  // namespace
}  // namespace elvarin
