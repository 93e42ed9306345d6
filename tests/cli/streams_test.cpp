// What scripts rely on: stdout holds JSON lines only, for every command;
// usage mistakes get one short line and a hint; every command has its help.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli_process.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::run_cli;
using testing::TempDir;

// Runs each command and checks which stream its output goes to and with what exit code. Work
// leaves JSON on stdout while notices and progress go to stderr; bad usage leaves stdout empty and
// ends with 2; requested help goes to stdout and ends with 0. WHITE_LINE is the notice the first
// test wants on stderr and forbids on stdout. Messages and names are compared as literal text, so
// a change of wording has to be made here too.
const std::string WHITE_LINE = "[Elvarin] Détail intérieur blanc détecté";

TEST(CliStreams, EveryCommandKeepsStdoutForJsonOnAPictureWithWhiteDetail) {
    TempDir dir;
    const std::string pic = testing::make_white_detail_picture(dir / "white.png").string();
    const std::string out = (dir / "out").string();
    // The batch rows write into the folder that earlier rows used, so they pass --existing
    // overwrite to keep files already there from deciding the result. The update check reads a
    // file URL inside the temporary folder and so needs no network.
    const std::vector<std::vector<std::string>> runs = {
        {"animate", pic, "--out", out},
        {"animate", pic, "--out", out, "--variants"},
        {"fixed", pic, "--out", out},
        {"fixed", pic, "--out", out, "--directions"},
        {"frames", pic, "--out", (dir / "frames").string()},
        {"render-fixed", pic, "--out", (dir / "r.png").string()},
        {"prepare", pic, "--out", (dir / "p.png").string()},
        {"batch", pic, "--mode", "anim", "--out", out, "--existing", "overwrite"},
        {"batch", pic, "--mode", "fixed", "--out", out, "--existing", "overwrite", "--jobs", "3"},
        {"messages", "--lang", "en"},
        {"check-update", "--url", "file://" + (dir / "no-feed.json").string(), "--timeout", "1"},
        {"integrate", "--machine-id"},
    };
    for (const auto& args : runs) {
        const CliRun r = run_cli(args);
        SCOPED_TRACE(::testing::PrintToString(args));
        // A row may fail at its work, as the update check can when its feed does not exist, but 2
        // would mean that the command line itself was refused.
        EXPECT_LE(r.code, 1) << r.err;
        EXPECT_FALSE(r.out.empty());
        EXPECT_EQ(r.out.find(WHITE_LINE), std::string::npos) << r.out;
        // Called for the parsing alone; the lines themselves are not needed.
        r.json_lines();
        // The three commands left out are given no picture here, so there is no white detail for
        // them to report.
        if (args[0] != "messages" && args[0] != "check-update" && args[0] != "integrate") {
            EXPECT_NE(r.err.find(WHITE_LINE), std::string::npos) << "the line still reaches the user:\n" << r.err;
        }
    }
}

TEST(CliStreams, BadUsageGivesOneLineAndAHintOnStderr) {
    TempDir dir;
    const std::string pic = testing::make_plain_picture(dir / "a.png", 24, 40).string();
    struct Case {
        std::vector<std::string> args;
        std::string command;
        std::string reason;
    };
    // Each row makes a single mistake; the reason is a fragment that has to appear somewhere in
    // the message.
    const std::vector<Case> cases = {
        {{"animate", pic}, "animate", "--out is required"},
        {{"fixed", pic, "--out", "o", "--bogus"}, "fixed", "unknown option: --bogus"},
        {{"batch", pic}, "batch", "--mode anim or --mode fixed is required"},
        {{"integrate", "--records"}, "integrate", "--records needs a value"},
        {{"render-fixed", pic, "--out", "x.png", "--size", " 64"}, "render-fixed", "--size needs a whole number"},
        {{"messages", "--lang", "xx"}, "messages", "unknown language"},
    };
    for (const auto& c : cases) {
        const CliRun r = run_cli(c.args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        // rfind with position 0 can match only at the very start, so this is a "starts with" test.
        EXPECT_EQ(r.err.rfind("elvarin-cli " + c.command + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        // The leading line break ties the hint to the start of a line. With the count of two
        // below, stderr is exactly one line of reason and one of hint.
        EXPECT_NE(r.err.find("\nsee elvarin-cli " + c.command + " --help\n"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << "no whole help text:\n" << r.err;
    }
    // With no command at all there is no single mistake to name, so the general usage is printed,
    // still on stderr and with 2.
    const CliRun bare = run_cli({});
    EXPECT_EQ(bare.code, 2);
    EXPECT_EQ(bare.out, "");
    EXPECT_NE(bare.err.find("Usage: elvarin-cli COMMAND"), std::string::npos);
    const CliRun unknown = run_cli({"frobnicate"});
    EXPECT_EQ(unknown.code, 2);
    // Compared whole, so nothing may be added. The hint names the general help, since an unknown
    // command has none of its own.
    EXPECT_EQ(unknown.err, "elvarin-cli: unknown command: frobnicate\nsee elvarin-cli --help\n");
}

TEST(CliStreams, EveryCommandHasShortAndLongHelp) {
    for (const std::string command : {"animate", "fixed", "frames", "render-fixed", "prepare", "batch", "integrate",
                                      "messages", "check-update"}) {
        for (const std::string flag : {"-h", "--help"}) {
            // Among other arguments, even malformed ones, help wins; an option's value is never help.
            const CliRun r = run_cli({command, "--bogus", flag});
            SCOPED_TRACE(command + " " + flag);
            EXPECT_EQ(r.code, 0) << r.err;
            // The command's name is part of the expected start, so showing the general help would
            // not pass.
            EXPECT_EQ(r.out.rfind("Usage: elvarin-cli " + command, 0), 0u) << r.out;
        }
    }
    // The picture is not created here, so the exit code is left unchecked; all that matters is
    // that -h was taken as the value of --prefix.
    const CliRun value = run_cli({"batch", "x.png", "--mode", "fixed", "--prefix", "-h"});
    EXPECT_NE(value.out.rfind("Usage:", 0), 0u) << "--prefix -h is a prefix, not a request for help";
}

TEST(CliStreams, HelpListsTheAcceptedNamesFromTheTables) {
    const CliRun animate = run_cli({"animate", "--help"});
    // Both spellings are looked for: display names in quotes and a slug as typed on the command
    // line.
    for (const char* name : {"\"Pulse Sonar\"", "\"Etincelles\"", "\"Fireworks\"", "\"Neon\"", "pulse_sonar"})
        EXPECT_NE(animate.out.find(name), std::string::npos) << name;
    const CliRun fixed = run_cli({"fixed", "--help"});
    for (const char* name : {"\"Carre arrondi + badge\"", "\"Pin localisation\"", "carre_arrondi_badge"})
        EXPECT_NE(fixed.out.find(name), std::string::npos) << name;
    // Batch serves both modes, so its help must offer animation presets such as "Doux" as well as
    // frame types such as "Hexagone".
    const CliRun batch = run_cli({"batch", "--help"});
    for (const char* name : {"\"Scan\"", "\"Hexagone\"", "\"Doux\""}) EXPECT_NE(batch.out.find(name), std::string::npos);
}

TEST(CliStreams, OnePictureWithSeveralJobsLogsEachLineOnce) {
    TempDir dir;
    const std::string pic = testing::make_plain_picture(dir / "solo.png", 24, 60).string();
    // Four jobs for a single picture: spare workers must not repeat its log lines.
    const CliRun r = run_cli({"batch", pic, "--mode", "fixed", "--out", (dir / "o").string(), "--jobs", "4"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The fragments begin at the bracket that closes the line's prefix, and the last one stops
    // before whatever follows "OK en", so changing parts do not matter.
    for (const std::string line : {"] [1/1] solo.png\n", "]   ↳ Chargement...\n", "]   ✓ OK en "}) {
        std::size_t count = 0;
        // Counts every occurrence by searching again one byte after the last match.
        for (auto at = r.err.find(line); at != std::string::npos; at = r.err.find(line, at + 1)) ++count;
        EXPECT_EQ(count, 1u) << line << "\n" << r.err;
    }
}

}  // namespace
}  // namespace elvarin
