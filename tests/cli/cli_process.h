#pragma once
// Runs elvarin-cli as a child process, with its streams in files, for the
// tests of the command line as scripts see it.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/json_format.h"
#include "imaging/image.h"
#include "support/test_env.h"

namespace elvarin::testing {

struct CliRun {
    int code = -1;  // exit status; 128 + n when ended by signal n without handling it
    std::string out, err;
    // Every stdout line parsed as JSON; fails the test on a line that is not.
    std::vector<ojson> json_lines() const;
};

// Where a child's streams go instead of the files read back by wait():
// a given file (such as /dev/full) or an open descriptor.
struct CliStreams {
    std::optional<std::filesystem::path> in;
    std::optional<std::filesystem::path> out, err;
    int out_fd = -1;
};

// A started elvarin-cli, stdout and stderr going to files in its own folder
// unless `streams` says otherwise.
class CliProcess {
public:
    CliProcess(const std::vector<std::string>& args, const std::optional<std::filesystem::path>& stdin_file = {});
    CliProcess(const std::vector<std::string>& args, const CliStreams& streams);
    ~CliProcess();
    pid_t pid() const { return pid_; }
    void signal(int signal_number) const;
    CliRun wait();

private:
    TempDir io_;
    pid_t pid_ = -1;
    bool waited_ = false;
};

CliRun run_cli(const std::vector<std::string>& args, const std::optional<std::filesystem::path>& stdin_file = {});
CliRun run_cli(const std::vector<std::string>& args, const CliStreams& streams);

// A 40 × 40 blue square with a white interior patch that the intake clears.
std::filesystem::path make_white_detail_picture(const std::filesystem::path& path);
// A plain picture of `side` pixels with a coloured block.
std::filesystem::path make_plain_picture(const std::filesystem::path& path, int side, std::uint8_t shade);

// Files of a folder (recursively), by path relative to it.
std::vector<std::filesystem::path> files_in(const std::filesystem::path& dir);
// The same files with their bytes, by relative path text.
std::map<std::string, std::string> bytes_in(const std::filesystem::path& dir);

}  // namespace elvarin::testing
