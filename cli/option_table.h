#pragma once
// Every option of every command, declared in one table (option_table.cpp):
// which names take a value and which are switches. A new option shared by
// several commands is one line there.
#include <set>
#include <string>
#include <string_view>

namespace elvarin::cli {

struct OptionSet {
    std::set<std::string> values;  // "--name VALUE" or "--name=VALUE"
    std::set<std::string> flags;   // "--name"
};

// One-letter forms of the common long options, taken by every command that
// has the long one: "-o DIR" (or "-oDIR") is "--out DIR", "-q" is "--quiet".
struct ShortOption {
    char letter;
    std::string_view name;  // the long option, without "--"
};
inline constexpr ShortOption SHORT_OPTIONS[] = {
    {'o', "out"}, {'j', "jobs"}, {'q', "quiet"}, {'v', "verbose"}, {'e', "effect"}, {'f', "frame"}, {'0', "null"},
};
// The long name of "-X", or empty when X is no short option.
std::string_view long_name_of_short(std::string_view argument);

// The options of `command`. batch's settings options depend on its mode
// ("anim" or "fixed"); an empty mode gives the options of both.
OptionSet command_options(std::string_view command, std::string_view batch_mode = {});

// The options of `command` that a style file may set: how the icons look
// (effect or frame, parameters, colours, directions, variants, keep-white),
// never where or how a run goes (output folder, names, jobs, existing files).
OptionSet style_options(std::string_view command, std::string_view batch_mode = {});

}  // namespace elvarin::cli
