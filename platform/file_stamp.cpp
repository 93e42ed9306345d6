/*
 * Describes one path as a FileStamp, through several standard library queries on Windows and a
 * single stat or lstat elsewhere. Both branches derive write_time_ns with write_time_count, on the
 * file clock's epoch; only the POSIX branch fills mtime_ns and ctime_ns, which count from 1970
 * like stamp_clock_now_ns.
 */
#include "platform/file_stamp.h"

#include <chrono>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace elvarin {

namespace {

std::int64_t write_time_count(std::filesystem::file_time_type t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

#ifdef _WIN32

std::optional<FileStamp> file_stamp(const std::filesystem::path& path, LinkHandling links) {
    std::error_code ec;
    const auto status = links == LinkHandling::follow ? std::filesystem::status(path, ec)
                                                      : std::filesystem::symlink_status(path, ec);
    if (ec) return std::nullopt;
    FileStamp stamp;
    stamp.regular = std::filesystem::is_regular_file(status);
    // Size and times stay zero for a folder here, whereas the POSIX branch fills them in.
    if (!stamp.regular) return stamp;
    stamp.size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    stamp.write_time_ns = write_time_count(time);
    return stamp;
}

#else

std::optional<FileStamp> file_stamp(const std::filesystem::path& path, LinkHandling links) {
    struct stat st {};
    const int rc = links == LinkHandling::follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0) return std::nullopt;
    using namespace std::chrono;
    // Widened before multiplying, so a narrower time_t cannot overflow: 2 s and 5 ns give
    // 2000000005.
    const auto ns = [](const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    FileStamp stamp;
    stamp.regular = S_ISREG(st.st_mode);
    stamp.size = static_cast<std::uintmax_t>(st.st_size);
    stamp.mtime_ns = ns(st.st_mtim);
    stamp.ctime_ns = ns(st.st_ctim);
    // Without from_sys the count would keep the 1970 epoch and might not match last_write_time.
    stamp.write_time_ns = write_time_count(
        std::filesystem::file_time_type::clock::from_sys(sys_time<nanoseconds>(nanoseconds(stamp.mtime_ns))));
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    // Stays false on Windows, where zero inode, device and ctime_ns mean unknown.
    stamp.has_identity = true;
    return stamp;
}

#endif

std::int64_t stamp_clock_now_ns() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace elvarin
