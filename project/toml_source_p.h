#pragma once
// How the style and project readers turn toml++'s nodes into our values and
// errors. Private to project/.
#include <filesystem>
#include <string_view>

#include <toml++/toml.h>

#include "project/style_file.h"

namespace elvarin::detail {

// The whole TOML document of a file, or ProjectFileError "FILE:LINE: reason".
toml::table parse_toml_file(const std::filesystem::path& file, std::uintmax_t max_bytes);

int line_of(const toml::node& node);

// The entries of a table of style values (a style file, or a style written
// inline in a project). Throws ProjectFileError naming the key.
Style style_from_table(const toml::table& table, const std::filesystem::path& file);

}  // namespace elvarin::detail
