#pragma once
// Paths and globs of a project's pictures. A glob's "*" and "?" stand for any
// characters but "/" (and "[abc]" for one of them) within one path part;
// "**" as a whole part for any number of folders.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace elvarin {

bool has_wildcards(std::string_view pattern);

// Whether a "/"-separated relative path matches the pattern.
bool glob_matches(std::string_view pattern, std::string_view path);

// The files a glob names under `folder` (relative "/"-separated paths,
// sorted); a pattern without wildcards gives itself, whether it exists or not.
std::vector<std::string> expand_glob(const std::filesystem::path& folder, std::string_view pattern);

}  // namespace elvarin
