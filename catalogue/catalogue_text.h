#pragma once
// Small Unicode-aware text helpers for catalogue names, keys and ids.
#include <string>
#include <string_view>

namespace elvarin {

// Removes leading and trailing white space (ASCII and Unicode spaces).
std::string trim_text(std::string_view text);

// First character in title case, every other character in lower case.
std::string capitalize(std::string_view text);

// Every character in lower case.
std::string lower_text(std::string_view text);

}  // namespace elvarin
