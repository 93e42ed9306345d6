#pragma once
// The text form of a file drop: paths separated by white space, a path with
// spaces wrapped in braces ("{/home/me/my logo.png} /tmp/b.png").
#include <string>
#include <string_view>
#include <vector>

namespace elvarin {

// Splits the text into paths without looking at the disk: with a leading
// brace, every braced group first (in order), then the unbraced pieces.
std::vector<std::string> split_drop_text(std::string_view text);

// The split paths that name an existing regular file, in the same order.
std::vector<std::string> parse_drop_paths(std::string_view text);

}  // namespace elvarin
