// elvarin-cli: the core of Elvarin without a display, for scripts and CI.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>

#include "app/version.h"
#include "cli/args.h"
#include "cli/command.h"
#include "cli/option_table.h"
#include "platform/json_lossless.h"
#include "platform/interrupt.h"
#include "platform/memory.h"

namespace elvarin::cli {

namespace {
std::vector<Command>& registry() {
    static std::vector<Command> all;
    return all;
}
}  // namespace

const std::vector<Command>& commands() { return registry(); }

CommandRegistrar::CommandRegistrar(Command c) { registry().push_back(std::move(c)); }

void print_json_line(const ojson& value) {
    std::cout << dump_json_lossless(value) << '\n' << std::flush;
}

void stop_cleanly_on_signals() {
    install_interrupt_handlers(
        "\nelvarin-cli: stopping after the file being written (press Ctrl-C again to stop at once)\n");
}

int interrupted_status() { return interrupted_exit_status(); }

}  // namespace elvarin::cli

namespace {

void print_overview(std::ostream& out) {
    using namespace elvarin::cli;
    auto list = commands();
    std::sort(list.begin(), list.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    out << "elvarin-cli " << elvarin::APP_VERSION << " — Castrelle icons without a display\n\n"
              << "Usage: elvarin-cli COMMAND [options]   (elvarin-cli COMMAND --help)\n\n";
    for (const auto& c : list) out << "  " << c.name << std::string(c.name.size() < 14 ? 14 - c.name.size() : 1, ' ') << c.summary << '\n';
    out << "\nExit codes: 0 ok, 1 failed work, 2 bad usage, 130 or 143 stopped by Ctrl-C or SIGTERM.\n";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace elvarin::cli;
    elvarin::tune_memory_for_images();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        print_overview(std::cerr);
        return EXIT_USAGE;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        print_overview(std::cout);
        return EXIT_OK;
    }
    if (args[0] == "--version") {
        std::cout << elvarin::version_text();
        return EXIT_OK;
    }
    for (const auto& c : commands()) {
        if (c.name != args[0]) continue;
        std::vector<std::string> rest(args.begin() + 1, args.end());
        try {
            if (asks_for_help(rest, command_options(c.name))) {
                std::cout << c.usage << '\n';
                return EXIT_OK;
            }
            return c.run(rest);
        } catch (const UsageError& e) {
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
