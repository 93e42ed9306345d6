#pragma once
// What shell completion offers, read from the option table and the
// registries: the commands, each command's options (short forms included),
// the words an option takes (effect, style and frame names as slugs, modes,
// policies, languages) and which options take a file.
#include <string>
#include <vector>

namespace elvarin::cli {

struct CompletedOption {
    std::string name;                  // "--out"
    std::string short_name;            // "-o", or empty
    bool takes_value = false;
    std::vector<std::string> choices;  // the words it takes; empty: a file or free text
    bool file = false;                 // completes file names
};

struct CompletedCommand {
    std::string name;
    std::vector<CompletedOption> options;  // sorted by name
    bool takes_files = false;              // pictures (or a list) as positional arguments
};

std::vector<CompletedCommand> completion_commands();

// The scripts: bash (a function _elvarin_cli for `complete -F`), zsh (a
// #compdef file) and fish (complete lines).
std::string bash_completion_script();
std::string zsh_completion_script();
std::string fish_completion_script();

}  // namespace elvarin::cli
