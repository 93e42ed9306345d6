#pragma once
// Paths in the JSON output are absolute, whatever the arguments gave: a script
// may read them from another folder than the one the command ran in.
#include <filesystem>
#include <string>

namespace elvarin::cli {

// The path made absolute against the working folder (an empty path is the
// working folder), as UTF-8 text.
std::string absolute_path_text(const std::filesystem::path& path);

}  // namespace elvarin::cli
