#pragma once
// Accent removal for ids, slugs and catalogue names.
#include <string>
#include <string_view>

namespace elvarin {

// NFKD, then every character of non-zero combining class dropped.
std::string strip_accents(std::string_view text);

}  // namespace elvarin
