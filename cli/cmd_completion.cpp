// elvarin-cli completion bash|zsh|fish: the shell completion script, made
// from the option table (the package installs all three).
#include "cli/absolute_path.h"
#include "cli/args.h"
#include "cli/command.h"
#include "cli/completion_data.h"
#include "cli/png_output.h"
#include "cli/standard_streams.h"
#include "platform/files.h"
#include "platform/path_text.h"

namespace elvarin::cli {

namespace {

// Pairs the name typed on the command line with the function that makes the script. Holding a
// function rather than a text means that only the chosen shell's script is ever generated.
struct Shell {
    std::string_view name;
    std::string (*script)();
};
// A new shell needs its entry here, and also its name in the two error messages and the help
// below, which spell the list out.
constexpr Shell SHELLS[] = {
    {"bash", bash_completion_script}, {"zsh", zsh_completion_script}, {"fish", fish_completion_script}};

int run_completion(const std::vector<std::string>& argv) {
    const Args args(argv, command_options("completion"));
    if (args.positional().size() != 1) throw UsageError("one shell is required: bash, zsh or fish");
    // Required even for standard output, which has to be asked for with "-"; it is read before the
    // shell's name is looked up.
    const std::string out = args.require("out");
    for (const Shell& shell : SHELLS) {
        if (shell.name != args.positional().front()) continue;
        // As prepare --out -: the script is then standard output's only content.
        if (is_standard_stream(out)) {
            write_standard_output(shell.script());
            return EXIT_OK;
        }
        // The script goes through an atomic write, so a file already at that path is replaced
        // whole. The JSON record follows the write, so an exception there leaves no record
        // claiming a script was written.
        write_file_atomic(utf8_to_path(out), shell.script());
        print_json_line(ojson{{"path", absolute_path_text(utf8_to_path(out))}, {"shell", std::string(shell.name)}});
        return EXIT_OK;
    }
    // Reached only when no entry matched, so an unknown shell leaves the output path untouched.
    throw UsageError("unknown shell '" + args.positional().front() + "' (bash, zsh or fish)");
}

const CommandRegistrar registrar{{
    "completion",
    "print the shell completion script for bash, zsh or fish",
    "Usage: elvarin-cli completion bash|zsh|fish --out FILE\n\n"
    "Prints the completion script of the shell, made from the option table: the\n"
    "commands, each command's options, the effect, style and frame names (as slugs),\n"
    "modes and policies, and file names where a file goes. The package installs\n"
    "them; by hand: source <(elvarin-cli completion bash --out -).\n\n"
    "  -o, --out FILE    where to write the script (whole or not at all), then\n"
    "                    {\"path\": FILE, \"shell\": SHELL}; - writes the script to stdout alone",
    run_completion,
}};

}  // namespace

}  // namespace elvarin::cli
