#pragma once
// What files.cpp and confined_tree.cpp share below their public calls: a
// whole write into an open folder, and a capped read of an open file.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "platform/files.h"

namespace elvarin::file_io {

// Writes `bytes` as `name` in the open folder `dir_fd` (shown as `folder` in
// messages): a temporary file created without following links, then renamed
// over the name (a link there is replaced, never written through).
// `identity`: whose mode and owners the file gets (the replaced regular
// file's when null); `mtime`: the modification time it gets, set before the
// rename so no reader sees it without.
void write_whole_at(int dir_fd, const std::filesystem::path& folder, const std::string& name, std::string_view bytes,
                    Durability durability, const struct stat* identity, const std::optional<timespec>& mtime,
                    const std::filesystem::path& shown);

// Whether a test forbids writes into the folder (platform/file_faults.h).
bool writes_denied_in(const std::filesystem::path& folder);

// Reads the open file `fd` whole, at most max_bytes; `shown` names it in errors.
std::string read_open_file(int fd, const std::filesystem::path& shown, std::uintmax_t max_bytes,
                           const HeadCheck& check_head = nullptr);

// Refuses what is not a regular file under the cap, with read_file_bytes' errors.
void check_readable(const struct stat& st, const std::filesystem::path& shown, std::uintmax_t max_bytes);

}  // namespace elvarin::file_io
