#pragma once
// batch --files-from FILE: picture names one a line (or NUL-separated with
// -0, for names holding newlines), for lists longer than a command line.
#include <string>
#include <vector>

namespace elvarin::cli {

// The names of FILE ("-": standard input). Lines lose a final "\r"; empty
// entries are skipped. A NUL byte in a line list, or a list over 256 MB,
// throws std::runtime_error naming the list.
std::vector<std::string> read_name_list(const std::string& file, bool nul_separated);

}  // namespace elvarin::cli
