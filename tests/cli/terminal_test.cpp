// The batch progress bar as a person sees it on a terminal: run under a
// pseudo-terminal and replayed the way a terminal draws "\r" and "ESC[K".
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "batch/progress_line.h"
#include "cli/cli_process.h"

namespace elvarin {
namespace {

using testing::TempDir;

struct TerminalRun {
    int code = -1;
    std::string bytes;  // everything the terminal received
};

// elvarin-cli with stdout and stderr on a new terminal of `columns` columns.
TerminalRun run_on_terminal(const std::vector<std::string>& args, const std::string& term, int columns,
                            const char* columns_env) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = 24;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        ::setenv("TERM", term.c_str(), 1);
        if (columns_env) ::setenv("COLUMNS", columns_env, 1);
        else ::unsetenv("COLUMNS");
        std::vector<char*> argv{const_cast<char*>(ELVARIN_CLI_PATH)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(ELVARIN_CLI_PATH, argv.data());
        ::_exit(127);
    }
    TerminalRun run;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0) run.bytes.append(buf, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;  // EIO once the program has ended
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The lines the screen shows once each newline has been drawn, replaying
// "\r", "ESC[K" and plain characters.
struct Screen {
    std::vector<std::string> lines;
};

Screen replay(const std::string& bytes) {
    Screen screen;
    std::string row;
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            cursor = 0;
        } else if (c == '\n') {
            screen.lines.push_back(row);
            row.clear();
            cursor = 0;
        } else if (c == '\033' && bytes.compare(i, 3, "\033[K") == 0) {
            row.resize(cursor);
            i += 2;
        } else {
            if (cursor < row.size()) row[cursor] = c;
            else row.push_back(c);
            ++cursor;
        }
    }
    if (!row.empty()) screen.lines.push_back(row);
    return screen;
}

struct BatchOnTerminal : ::testing::Test {
    TempDir dir;
    std::vector<std::string> args{"batch", "--mode", "fixed", "--jobs", "2", "--out", (dir / "out").string()};
    BatchOnTerminal() {
        // Pictures with white detail: the intake's own line comes from the workers.
        for (int i = 0; i < 6; ++i)
            args.push_back(testing::make_white_detail_picture(dir / ("p" + std::to_string(i) + ".png")).string());
    }
};

TEST_F(BatchOnTerminal, EveryLineIsClearOfTheBarAndTheBarFitsTheWidth) {
    struct Case {
        int columns;
        const char* columns_env;
        std::size_t fits;
    };
    // COLUMNS, when set, is the width the user asked for.
    const Case cases[] = {{40, nullptr, 39}, {120, nullptr, 119}, {120, "30", 29}, {12, nullptr, 11}};
    for (const auto& c : cases) {
        std::filesystem::remove_all(dir / "out");
        const TerminalRun run = run_on_terminal(args, "xterm", c.columns, c.columns_env);
        ASSERT_EQ(run.code, 0) << run.bytes;
        ASSERT_NE(run.bytes.find("\033[K"), std::string::npos) << "no bar drawn";
        const Screen screen = replay(run.bytes);
        int white_lines = 0;
        for (const std::string& line : screen.lines) {
            // A bar fragment left in front of or over a line.
            EXPECT_EQ(line.find("pictures/s"), std::string::npos) << c.columns << ": " << line;
            EXPECT_EQ(line.find("[#"), std::string::npos) << c.columns << ": " << line;
            EXPECT_EQ(line.find("[-"), std::string::npos) << c.columns << ": " << line;
            white_lines += line.find("white") != std::string::npos || line.find("blanc") != std::string::npos;
        }
        EXPECT_GE(white_lines, 6) << run.bytes;
        // Log lines may be wider than the terminal: measure what each bar draw writes.
        std::size_t widest_bar = 0;
        for (std::size_t at = run.bytes.find("\r\033[K"); at != std::string::npos;
             at = run.bytes.find("\r\033[K", at + 1)) {
            const std::size_t end = run.bytes.find_first_of("\r\n", at + 4);
            const bool log_line = end == std::string::npos || run.bytes.compare(end, 2, "\r\n") == 0 ||
                                  run.bytes[end] == '\n';
            if (!log_line) widest_bar = std::max(widest_bar, end - at - 4);
        }
        EXPECT_LE(widest_bar, c.fits) << c.columns;
        EXPECT_GT(widest_bar, 0u);
    }
}

TEST_F(BatchOnTerminal, ADumbTerminalGetsNoEscapes) {
    const TerminalRun run = run_on_terminal(args, "dumb", 80, nullptr);
    ASSERT_EQ(run.code, 0) << run.bytes;
    EXPECT_EQ(run.bytes.find('\033'), std::string::npos) << run.bytes;
}

TEST(ProgressLine, FitsEveryWidthAndKeepsTheCount) {
    for (int columns = 0; columns <= 200; ++columns) {
        for (const auto& [done, total, elapsed] : {std::tuple{0UL, 3679UL, 0.0}, std::tuple{1234UL, 3679UL, 61.5},
                                                    std::tuple{3679UL, 3679UL, 600.0}}) {
            const std::string line = progress_line(done, total, elapsed, columns);
            EXPECT_LE(line.size(), static_cast<std::size_t>(std::max(columns - 1, 0))) << columns << ": " << line;
            if (columns > 12) {
                EXPECT_NE(line.find(std::to_string(done) + "/" + std::to_string(total)), std::string::npos) << line;
            }
        }
    }
    EXPECT_EQ(progress_line(20, 40, 10, 200),
              "[" + std::string(25, '#') + std::string(25, '-') + "] 20/40  2.00 pictures/s  00:10 left");
    EXPECT_EQ(progress_line(20, 40, 10, 30), "[##########-----------] 20/40");
}

}  // namespace
}  // namespace elvarin
