#pragma once
// File services shared by every subsystem.
#include <filesystem>
#include <string>
#include <string_view>

namespace elvarin {

// Reads a whole file; throws std::runtime_error with the system's reason.
std::string read_file_bytes(const std::filesystem::path& path);

// Writes the bytes whole or not at all: a temporary file in the same folder,
// flushed, then renamed over the target. Throws std::runtime_error on failure
// and leaves no temporary file behind.
void write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// Copies src over dst (replacing it) and gives dst src's modification time.
void copy_file_with_mtime(const std::filesystem::path& src, const std::filesystem::path& dst);

// The path as UTF-8 text for messages and JSON; invalid bytes become U+FFFD.
std::string path_text(const std::filesystem::path& path);

// Replaces every invalid UTF-8 sequence of text by U+FFFD.
std::string sanitize_utf8(std::string_view text);

}  // namespace elvarin
