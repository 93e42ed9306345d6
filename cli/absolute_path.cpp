/*
 * Makes a path absolute without resolving its links, and gives the path back as it came when that
 * fails.
 */
#include "cli/absolute_path.h"

#include "platform/path_text.h"

namespace elvarin::cli {

std::string absolute_path_text(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path whole = path.empty() ? std::filesystem::current_path(ec) : std::filesystem::absolute(path, ec);
    return path_to_utf8(ec ? path : whole);
}

}  // namespace elvarin::cli
