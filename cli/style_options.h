#pragma once
// --style FILE on animate, fixed and batch: the style's keys are option
// names, checked against the command's style options and read by the same
// parser as the command line, which is put after the style so that its own
// options win. Several --style files are read in order, later keys winning.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_job.h"
#include "project/style_file.h"

namespace elvarin::cli {

// A style checked for one command: its mode and its options as arguments.
struct CheckedStyle {
    std::optional<BatchMode> mode;    // what the style's "mode" says, if it says
    std::vector<std::string> arguments;  // "--key=value" / "--switch", without the mode
};

// Checks every key of the style: known to `command` in `mode` (the style's
// own when not given), the right kind of value, and within range as the
// parser reads it. Throws UsageError "FILE:LINE: key: reason"; an unknown key
// of a style written by another version says so.
CheckedStyle check_style(const Style& style, std::string_view command, std::optional<BatchMode> mode = {});

// The command's arguments with every --style FILE read, checked and put
// before them ("--mode=…" first for batch when only the style gives it).
std::vector<std::string> with_style(const std::vector<std::string>& argv, std::string_view command);

// The usage line of --style.
std::string style_option_usage();

}  // namespace elvarin::cli
