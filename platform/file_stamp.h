#pragma once
// What one stat call tells about a file: enough to see, without reading it,
// that a file is still the one seen before.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace elvarin {

struct FileStamp {
    bool regular = false;
    std::uintmax_t size = 0;
    // The modification time as std::filesystem::last_write_time counts it, so
    // that it compares with times recorded through the standard library.
    std::int64_t write_time_ns = 0;
    // The system's own clock (nanoseconds since 1970), for both times.
    std::int64_t mtime_ns = 0;
    std::int64_t ctime_ns = 0;  // the last change of bytes, times, links or rights
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    bool has_identity = false;  // inode, device and ctime are known (not on every system)
};

enum class LinkHandling { follow, stat_link_itself };

// Nothing when the path cannot be reached.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path, LinkHandling links);

// The system's clock now, on the scale of FileStamp::mtime_ns and ctime_ns.
std::int64_t stamp_clock_now_ns();

}  // namespace elvarin
