/*
 * Runs the command-line program as a child process for the tests and hands back its exit code and
 * what it printed. The constructor points the three standard streams at files, or stdout at a
 * given descriptor, and starts the child; wait() reaps it and reads the captured text, and run_cli
 * does both in one call. Output goes through files and not pipes, so a child that prints a lot
 * never blocks on a reader. The rest makes small pictures and reads folders back in a fixed order
 * for comparison.
 */
#include "cli/cli_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "platform/json_lossless.h"
#include "imaging/codec.h"
#include "support/test_pictures.h"

extern char** environ;

namespace elvarin::testing {

namespace fs = std::filesystem;

// A line that does not parse fails the running test but is left out, so the lines around it are
// still returned.
std::vector<ojson> CliRun::json_lines() const {
    std::vector<ojson> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        try {
            lines.push_back(parse_json_lossless(line));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "stdout line is not JSON: " << line << "\n" << e.what();
        }
    }
    return lines;
}

CliProcess::CliProcess(const std::vector<std::string>& args, const std::optional<fs::path>& stdin_file)
    : CliProcess(args, CliStreams{stdin_file, {}, {}, -1}) {}

// Without an input file the child reads /dev/null and sees the end at once, instead of waiting on
// the test runner's own stdin.
CliProcess::CliProcess(const std::vector<std::string>& args, const CliStreams& streams) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string in = streams.in ? streams.in->string() : std::string("/dev/null");
    const std::string out = (streams.out ? *streams.out : io_ / "out").string();
    const std::string err = (streams.err ? *streams.err : io_ / "err").string();
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    // A given descriptor takes the place of the output file. wait() reads only the files under
    // io_, so output sent elsewhere does not appear in its result.
    if (streams.out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, streams.out_fd, 1);
    else posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> argv_text{ELVARIN_CLI_PATH};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of argv_text, so that list must be complete before this
    // loop and outlive the spawn call. The closing null ends the list for the child.
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    // As from a shell: a closed pipe ends the child by SIGPIPE, whatever the test runner ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    if (posix_spawn(&pid_, ELVARIN_CLI_PATH, &actions, &attributes, argv.data(), environ) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_GT(pid_, 0) << "elvarin-cli did not start";
}

// A test that leaves early, without wait(), must not leave a running child or a zombie behind.
// SIGKILL cannot be caught, so the waitpid after it returns.
CliProcess::~CliProcess() {
    if (pid_ > 0 && !waited_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

void CliProcess::signal(int signal_number) const { ::kill(pid_, signal_number); }

CliRun CliProcess::wait() {
    CliRun r;
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) {
        waited_ = true;
        // A death by signal is given as a shell reports it, 128 plus the number: SIGPIPE, 13,
        // becomes 141.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    }
    std::error_code ec;
    if (fs::exists(io_ / "out", ec)) r.out = read_file(io_ / "out");
    if (fs::exists(io_ / "err", ec)) r.err = read_file(io_ / "err");
    return r;
}

CliRun run_cli(const std::vector<std::string>& args, const std::optional<fs::path>& stdin_file) {
    CliProcess p(args, stdin_file);
    return p.wait();
}

CliRun run_cli(const std::vector<std::string>& args, const CliStreams& streams) {
    CliProcess p(args, streams);
    return p.wait();
}

fs::path make_white_detail_picture(const fs::path& path) {
    // A blue square of 32 pixels (4 to 35) with a near-white one of 12 pixels (14 to 25) at its
    // centre.
    Image img(40, 40);
    for (int y = 4; y < 36; ++y)
        for (int x = 4; x < 36; ++x) img.set_pixel(x, y, {30, 90, 200, 255});
    for (int y = 14; y < 26; ++y)
        for (int x = 14; x < 26; ++x) img.set_pixel(x, y, {250, 250, 250, 255});
    fs::create_directories(path.parent_path());
    write_png_file(img, path);
    return path;
}

fs::path make_plain_picture(const fs::path& path, int side, std::uint8_t shade) {
    return make_shaded_picture(path, side, shade);
}

// Paths are relative to `dir`, so two folders can be compared. They are sorted because the order
// of a directory walk is unspecified, and a folder that does not exist gives an empty list instead
// of an exception.
std::vector<fs::path> files_in(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path().lexically_relative(dir));
    std::sort(files.begin(), files.end());
    return files;
}

std::map<std::string, std::string> bytes_in(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& f : files_in(dir)) out[f.string()] = read_file(dir / f);
    return out;
}

}  // namespace elvarin::testing
