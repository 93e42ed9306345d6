// Shell completion as bash runs it: the script the package installs, loaded
// into bash and asked what it offers after each word.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "cli/cli_process.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;

// The words bash's completion offers for `line` (the last word being typed),
// run in `folder`.
std::vector<std::string> complete(const fs::path& script, const fs::path& folder, const std::string& line) {
    // The script path and the typed line reach the inner bash as $0 and $1, so neither may hold a
    // single quote. `read -ra` splits on blanks and drops a trailing one, hence the empty word
    // added when the line ends in a space: "elvarin-cli batch --mode " gives four words, the last
    // empty, and COMP_CWORD 3. The outer `cd` makes file names complete relative to `folder`.
    const std::string command = "cd '" + folder.string() + "' && bash -c 'source \"$0\"; read -ra COMP_WORDS <<< \"$1\"; "
                                "[[ $1 == *\" \" ]] && COMP_WORDS+=(\"\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                                "_elvarin_cli; printf \"%s\\n\" \"${COMPREPLY[@]}\"' '" +
                                script.string() + "' '" + line + "'";
    // Stays empty when the shell can't be started, which a caller can't tell from a completion
    // that offers nothing.
    std::vector<std::string> words;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return words;
    char buf[4096];
    std::string out;
    // fread returns 0 at the end of the stream, so output longer than one buffer is gathered in
    // pieces before it is split.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    // With an empty COMPREPLY, printf still writes one newline. Dropping empty lines turns that
    // into an empty list, which the cases without offers expect.
    for (std::size_t start = 0, nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
        if (nl > start) words.push_back(out.substr(start, nl - start));
    return words;
}

// The script as the package's build writes it.
fs::path written_script(const testing::TempDir& dir, const std::string& shell, const std::string& name) {
    const fs::path script = dir / name;
    // EXPECT is used below because gtest's ASSERT macros return without a value and so can't stand
    // in a function that returns a path. After a failure the caller still gets the path and goes
    // on.
    const auto r = testing::run_cli({"completion", shell, "--out", script.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    return script;
}

TEST(ShellCompletion, BashOffersCommandsOptionsNamesAndFiles) {
    testing::TempDir dir;
    const fs::path script = written_script(dir, "bash", "elvarin-cli.bash");
    // The content is no real picture or list, since the cases expect these files to be offered by
    // name. The names differ in their second letter, so "lo" and "li" each have one match.
    testing::write_file(dir / "logo.png", "x");
    testing::write_file(dir / "list.txt", "x");
    using Words = std::vector<std::string>;
    // `expected` is compared as a vector, so the order of the offers and any duplicate count too:
    // "overwrite", "skip", "cancel" must come in just that order.
    struct Case {
        std::string line;
        Words expected;
    };
    const Case cases[] = {
        {"elvarin-cli fi", {"fixed"}},
        {"elvarin-cli ren", {"render-fixed"}},
        {"elvarin-cli animate logo.png --eff", {"--effect", "--effect-off"}},
        {"elvarin-cli animate logo.png --effect pu", {"pulse_sonar"}},
        {"elvarin-cli animate logo.png -e fl", {"flash", "fleche"}},
        {"elvarin-cli fixed logo.png --frame carre", {"carre_arrondi", "carre_arrondi_badge"}},
        {"elvarin-cli batch --mode ", {"anim", "fixed"}},
        {"elvarin-cli integrate --mode ", {"user", "admin"}},
        {"elvarin-cli integrate --on-duplicate ", {"overwrite", "skip", "cancel"}},
        {"elvarin-cli batch --files-from li", {"list.txt"}},
        {"elvarin-cli fixed lo", {"logo.png"}},
        {"elvarin-cli animate logo.png --margin ", {}},
        {"elvarin-cli help an", {"animate"}},
        // Only the command's own options: fixed has no --effect.
        {"elvarin-cli fixed logo.png --eff", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(complete(script, dir.path(), c.line), c.expected) << c.line;
}

TEST(ShellCompletion, OffersTheOptionsTheCommandsHelpNames) {
    testing::TempDir dir;
    // Generated afresh by the program under test, so the options it offers and the help read below
    // come from the same build.
    const fs::path script = written_script(dir, "bash", "elvarin-cli.bash");
    for (const std::string command : {"animate", "batch", "integrate", "render-fixed"}) {
        const auto offered = complete(script, dir.path(), "elvarin-cli " + command + " --");
        // What the command's help names is what completion offers.
        const std::string help = testing::run_cli({command, "--help"}).out;
        for (const auto& option : offered) {
            // The request for help itself is exempt, as a command's help need not list it.
            if (option == "--help") continue;
            EXPECT_NE(help.find(option), std::string::npos) << command << " offers " << option << " its help lacks";
        }
        // Without this, a script that offered nothing would pass, because the loop above would
        // have nothing to check.
        EXPECT_GT(offered.size(), 3u) << command;
    }
}

// Runs a shell command and returns its stdout. A status other than 0 puts a prefix before the
// text, so the comparison with the expected words fails and the failure message shows what was
// printed.
std::string output_of(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    return ::pclose(p) == 0 ? out : "exit status not 0: " + out;
}

// fish answers `complete -C` without a terminal; zsh's script is checked for syntax.
TEST(ShellCompletion, FishOffersTheSameWordsAndZshReadsItsScript) {
    if (std::system("command -v fish >/dev/null && command -v zsh >/dev/null") != 0) GTEST_SKIP() << "no fish or zsh";
    testing::TempDir dir;
    // `zsh -n` parses the script without running it. Sending stderr to stdout brings syntax
    // messages into the compared text, so an empty result means status 0 and no message.
    EXPECT_EQ(output_of("zsh -n '" + written_script(dir, "zsh", "_elvarin-cli").string() + "' 2>&1"), "");
    const fs::path fish = written_script(dir, "fish", "elvarin-cli.fish");
    const struct {
        std::string line, expected;
    } cases[] = {
        {"elvarin-cli animate x.png --effect pu", "pulse_sonar\n"},
        {"elvarin-cli fi", "fixed\n"},
        {"elvarin-cli batch --mode ", "anim\nfixed\n"},
        {"elvarin-cli fixed x.png --frame hex", "hexagone\n"},
    };
    // The shell takes the double quotes and fish the single ones inside them, which lets the
    // blanks in c.line arrive as one argument of `complete -C`. A trailing blank matters here as
    // well: after "--mode " the next word is completed.
    for (const auto& c : cases)
        EXPECT_EQ(output_of("fish -c \"source '" + fish.string() + "'; complete -C '" + c.line + "'\""),
                  c.expected)
            << c.line;
}

}  // namespace
}  // namespace elvarin
