#pragma once
// The one place where paths become text and text becomes paths. Paths are
// bytes on Linux and UTF-16 on Windows; the program's texts (messages, JSON
// records, settings, the interface) are UTF-8.
#include <filesystem>
#include <string>
#include <string_view>

namespace elvarin {

// The path as UTF-8 text for messages, records and the interface.
std::string path_to_utf8(const std::filesystem::path& path);

// The path a UTF-8 text names (the inverse of path_to_utf8).
std::filesystem::path utf8_to_path(std::string_view text);

// Replaces every invalid UTF-8 sequence of text by U+FFFD.
std::string sanitize_utf8(std::string_view text);

}  // namespace elvarin
