#pragma once
// File services shared by every subsystem.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/path_text.h"

namespace elvarin {

// Upper bounds of whole-file reads, by what the file holds. A picture under
// the pixel cap fits in far less in every format we read; the largest real
// catalogue index or names file is a few MB.
inline constexpr std::uintmax_t MAX_PICTURE_FILE_BYTES = 1ull << 30;
inline constexpr std::uintmax_t MAX_JSON_FILE_BYTES = 256ull << 20;
inline constexpr std::uintmax_t MAX_SETTINGS_FILE_BYTES = 16ull << 20;

// Why a read failed, for callers that word the reason their own way.
enum class ReadFailure { missing, folder, not_regular, too_large, system };

class FileReadError : public std::runtime_error {
public:
    FileReadError(ReadFailure why, const std::string& text) : std::runtime_error(text), why_(why) {}
    ReadFailure why() const { return why_; }

private:
    ReadFailure why_;
};

// Reads a whole regular file of at most max_bytes. Anything else (folder,
// FIFO, device, socket) is refused before it is opened, and the file is
// opened non-blocking, so nothing can make the read wait forever or fill
// the memory. `check_head`, when given, sees the first READ_HEAD_BYTES (the
// whole file when shorter) before the rest is read or any room is made for
// it, and throws to refuse the file: a large file of the wrong kind costs
// nothing. Throws FileReadError with the reason.
inline constexpr std::size_t READ_HEAD_BYTES = 64;
using HeadCheck = std::function<void(std::string_view head)>;
std::string read_file_bytes(const std::filesystem::path& path, std::uintmax_t max_bytes = MAX_JSON_FILE_BYTES,
                            const HeadCheck& check_head = nullptr);

enum class Durability {
    synced,  // flushed to the disk before the rename: survives a power cut
    fast,    // renamed without a flush: still never half-written for readers
};

// Writes the bytes whole or not at all: a temporary file with a short random
// name in the target's folder, then renamed over the target. A target that
// exists keeps its mode, group and (when the rights allow) owner; a symbolic
// link keeps pointing at its target, which is the file rewritten. Throws
// std::runtime_error on failure and leaves no temporary file behind. The
// first write into a folder removes the temporary files that killed runs left
// there (our naming pattern only, older than this run).
void write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                       Durability durability = Durability::synced);

// Copies src over dst (replacing it, whole or not at all) and gives dst src's
// modification time. Icon copies are many and can be redone, so they are not
// flushed one by one. Reads at most max_bytes; `check`, when given, sees the
// bytes first and throws to refuse them (dst is then left as it was).
void copy_file_with_mtime(const std::filesystem::path& src, const std::filesystem::path& dst,
                          std::uintmax_t max_bytes = MAX_PICTURE_FILE_BYTES,
                          const std::function<void(std::string_view)>& check = nullptr);

// Copies a file that is about to be rewritten to "<name>.bak" beside it, with
// the original's modification time, mode, group and (when allowed) owner, so
// a private file never gets a readable backup. Nothing happens when the file
// is missing; anything but a regular file is an error.
void backup_file(const std::filesystem::path& original, std::uintmax_t max_bytes = MAX_JSON_FILE_BYTES);

// Whether a file name is one of the temporary names write_file_atomic uses
// (or used in earlier versions).
bool is_own_temporary_name(std::string_view file_name);

}  // namespace elvarin
