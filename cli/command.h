#pragma once
// Commands of elvarin-cli. Each command file registers itself with a static
// CommandRegistrar; main() dispatches on the first argument.
//
// Exit codes: 0 ok, 1 failed work, 2 bad usage. Results go to stdout as JSON
// lines; messages go to stderr.
#include <string>
#include <vector>

#include "platform/json_format.h"

namespace elvarin::cli {

inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;

struct Command {
    std::string name;
    std::string summary;  // one line for `elvarin-cli --help`
    std::string usage;    // full text for `elvarin-cli NAME --help`
    int (*run)(const std::vector<std::string>& args);  // args after the command name
};

const std::vector<Command>& commands();

struct CommandRegistrar {
    explicit CommandRegistrar(Command c);
};

// One JSON value as one line of text, line break included (non-ASCII kept,
// the escaped bytes of file names as "\udcXX", any other invalid UTF-8 replaced).
std::string json_line(const ojson& value);
// Prints json_line(value) on stdout (see cli/standard_streams.h).
void print_json_line(const ojson& value);

// For the commands that write many files: from now on Ctrl-C or SIGTERM
// asks the work to stop at its next safe point (see platform/interrupt.h);
// the command then reports what it did and returns interrupted_status().
// `finished_first` names what is still finished, for the notice on stderr:
// "the pictures being made", "the icon being written".
void stop_cleanly_on_signals(const std::string& finished_first = "the pictures being made");
// 130 after SIGINT, 143 after SIGTERM.
int interrupted_status();

}  // namespace elvarin::cli
