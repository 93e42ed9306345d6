// elvarin-cli: the core of Elvarin without a display, for scripts and CI.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>

#include "app/version.h"
#include "cli/args.h"
#include "cli/command.h"
#include "cli/option_table.h"
#include "cli/standard_streams.h"
#include "platform/json_lossless.h"
#include "platform/interrupt.h"
#include "platform/memory.h"

namespace elvarin::cli {

namespace {
// A function-local static is built on first use, so a CommandRegistrar constructed before main, in
// whatever source file, finds the vector ready. A plain global might not be constructed yet at
// that point.
std::vector<Command>& registry() {
    static std::vector<Command> all;
    return all;
}
}  // namespace

const std::vector<Command>& commands() { return registry(); }

CommandRegistrar::CommandRegistrar(Command c) { registry().push_back(std::move(c)); }

// Text and newline are joined first, so print_json_line hands them over in a single locked write
// and lines from several threads do not mix.
std::string json_line(const ojson& value) { return dump_json_lossless(value) + '\n'; }

void print_json_line(const ojson& value) { write_standard_output(json_line(value)); }

void stop_cleanly_on_signals(const std::string& finished_first) {
    // The first command part to ask names what a stop finishes first.
    static bool installed = false;
    if (installed) return;
    installed = true;
    const std::string notice =
        "\nelvarin-cli: stopping after " + finished_first + " (press Ctrl-C again to stop at once)\n";
    install_interrupt_handlers(notice.c_str());
}

int interrupted_status() { return interrupted_exit_status(); }

}  // namespace elvarin::cli

namespace {

void print_overview(std::ostream& out) {
    using namespace elvarin::cli;
    // A copy is sorted, so the registry keeps its registration order and the overview does not
    // depend on it.
    auto list = commands();
    std::sort(list.begin(), list.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    out << "elvarin-cli " << elvarin::APP_VERSION << " — Castrelle icons without a display\n\n"
              << "Usage: elvarin-cli COMMAND [options]   (elvarin-cli help COMMAND)\n\n";
    // Pads the name to 14 columns: integrate (9 letters) gets 5 spaces. A name of 14 letters or
    // more still gets one, so it never runs into its summary.
    for (const auto& c : list) out << "  " << c.name << std::string(c.name.size() < 14 ? 14 - c.name.size() : 1, ' ') << c.summary << '\n';
    out << "\nShort options: -o --out, -j --jobs, -q --quiet, -v --verbose, -e --effect, -f --frame,\n"
           "-h --help, -V --version.\n";
    out << "\nExit codes: 0 ok, 1 failed work, 2 bad usage, 130 or 143 stopped by Ctrl-C or SIGTERM.\n";
}

// Picks the command by its first word and returns the exit status. What a command throws ends here
// as a message on stderr; a failed write of the overview or the version text goes up to main
// instead.
int dispatch(const std::vector<std::string>& args) {
    using namespace elvarin::cli;
    if (args.empty()) {
        print_overview(std::cerr);
        return EXIT_USAGE;
    }
    // "help COMMAND" is "COMMAND --help".
    if (args[0] == "help" && args.size() == 2) return dispatch({args[1], "--help"});
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        // Built as text first so that it goes through write_standard_output, which throws when
        // stdout cannot take it.
        std::ostringstream text;
        print_overview(text);
        write_standard_output(text.str());
        return EXIT_OK;
    }
    if (args[0] == "--version" || args[0] == "-V") {
        write_standard_output(elvarin::version_text());
        return EXIT_OK;
    }
    for (const auto& c : commands()) {
        if (c.name != args[0]) continue;
        std::vector<std::string> rest(args.begin() + 1, args.end());
        try {
            // Help is settled before run is called, so asking for it starts no work.
            if (asks_for_help(rest, command_options(c.name))) {
                write_standard_output(c.usage + '\n');
                return EXIT_OK;
            }
            return c.run(rest);
        } catch (const UsageError& e) {
            // Bad usage adds the pointer to --help and has its own status; other exceptions below
            // get neither.
            std::cerr << "elvarin-cli " << c.name << ": " << e.what() << "\nsee elvarin-cli " << c.name << " --help\n";
            return EXIT_USAGE;
        } catch (const std::exception& e) {
            std::cerr << "elvarin-cli " << c.name << ": " << e.what() << '\n';
            return EXIT_FAILED;
        }
    }
    std::cerr << "elvarin-cli: unknown command: " << args[0] << "\nsee elvarin-cli --help\n";
    return EXIT_USAGE;
}

}  // namespace

int main(int argc, char** argv) {
    elvarin::tune_memory_for_images();
    const std::vector<std::string> args(argv + 1, argv + argc);
    int status;
    try {
        status = dispatch(args);
    } catch (const std::exception& e) {
        std::cerr << "elvarin-cli: " << e.what() << '\n';
        status = elvarin::cli::EXIT_FAILED;
    }
    // This name goes into the message about lost output. A first word that is no command, such as
    // --version, leaves it empty.
    const bool named = !args.empty() && std::any_of(elvarin::cli::commands().begin(), elvarin::cli::commands().end(),
                                                    [&](const auto& c) { return c.name == args[0]; });
    // Comes last because it flushes both streams: buffered output may fail only now, and a run
    // that returned 0 then still exits with an error.
    return elvarin::cli::finish_standard_streams(named ? args[0] : std::string(), status);
}
