#pragma once
// File services shared by every subsystem.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/path_text.h"

namespace elvarin {

// Reads a whole file; throws std::runtime_error with the system's reason.
std::string read_file_bytes(const std::filesystem::path& path);

enum class Durability {
    synced,  // flushed to the disk before the rename: survives a power cut
    fast,    // renamed without a flush: still never half-written for readers
};

// Writes the bytes whole or not at all: a temporary file in the same folder,
// then renamed over the target. Throws std::runtime_error on failure and
// leaves no temporary file behind.
void write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                       Durability durability = Durability::synced);

// Copies src over dst (replacing it, whole or not at all) and gives dst src's
// modification time. Icon copies are many and can be redone, so they are not
// flushed one by one.
void copy_file_with_mtime(const std::filesystem::path& src, const std::filesystem::path& dst);

}  // namespace elvarin
