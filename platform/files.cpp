#include "platform/files.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/file_faults.h"
#include "platform/file_io_p.h"

#include "platform/interrupt.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

std::runtime_error sys_error(const std::string& what, const fs::path& p) {
    return std::runtime_error(what + " " + path_to_utf8(p) + " : " + std::strerror(errno));
}

FileReadError read_error(ReadFailure why, const fs::path& p, const std::string& reason) {
    return FileReadError(why, "Lecture impossible : " + path_to_utf8(p) + " : " + reason);
}

// ---- temporary names ----------------------------------------------------

constexpr std::string_view TEMP_PREFIX = ".elvarin-";
constexpr std::string_view TEMP_SUFFIX = ".tmp";
constexpr std::size_t TEMP_RANDOM_DIGITS = 16;

bool all_hex(std::string_view s) {
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Short whatever the final name: the longest legal file name still works.
fs::path temp_path_in(const fs::path& folder) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdef";
    std::string name(TEMP_PREFIX);
    std::uint64_t r = rng();
    for (std::size_t i = 0; i < TEMP_RANDOM_DIGITS; ++i, r >>= 4) name += digits[r & 0xF];
    name += TEMP_SUFFIX;
    return folder / name;
}

// ---- leftovers of killed runs -------------------------------------------

// A temporary file is written and renamed within seconds; one this much
// older than the start of this process belongs to no live writer.
const fs::file_time_type process_start = fs::file_time_type::clock::now();
constexpr auto STALE_MARGIN = std::chrono::minutes(1);

void remove_stale_temporaries_once(const fs::path& folder) {
    static std::mutex mutex;
    static std::set<fs::path> cleaned;
    {
        std::lock_guard lock(mutex);
        if (!cleaned.insert(folder).second) return;
    }
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder.empty() ? fs::path(".") : folder, ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!is_own_temporary_name(name)) continue;
        std::error_code item_ec;
        if (!it->is_regular_file(item_ec) || it->is_symlink(item_ec)) continue;
        const auto when = it->last_write_time(item_ec);
        if (!item_ec && when < process_start - STALE_MARGIN) fs::remove(it->path(), item_ec);
    }
}

// ---- fault injection ------------------------------------------------------

std::mutex denial_mutex;
std::vector<fs::path> denied_folders;

bool writes_denied(const fs::path& folder) {
    std::lock_guard lock(denial_mutex);
    const fs::path key = folder.lexically_normal();
    for (const auto& d : denied_folders)
        if (d == key) return true;
    return false;
}

// ---- writing --------------------------------------------------------------

// The file a write to `path` must replace: the end of its chain of symbolic
// links (which may not exist yet), or path itself.
fs::path final_target(const fs::path& path) {
    fs::path p = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
        const fs::path link = fs::read_symlink(p, ec);
        if (ec) return p;
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    errno = ELOOP;
    throw sys_error("Écriture impossible :", path);
}

// Gives the new file the identity of the one it replaces. The group first:
// a member of the file's group may set it even when the owner cannot be kept.
void take_identity(int fd, const struct stat& like) {
    if (::fchown(fd, static_cast<uid_t>(-1), like.st_gid) != 0) { /* not a member: the default group stays */ }
    if (::fchown(fd, like.st_uid, static_cast<gid_t>(-1)) != 0) { /* only root may give a file away */ }
    // After the owner: changing it clears set-id bits.
    if (::fchmod(fd, like.st_mode & 07777) != 0) { /* fchmod of our own new file does not fail */ }
}

void write_whole(const fs::path& path, std::string_view bytes, Durability durability, const struct stat* identity) {
    const fs::path target = final_target(path);
    const fs::path folder = target.parent_path();
    const int dir_fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) throw sys_error("Écriture impossible :", path);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{dir_fd};
    file_io::write_whole_at(dir_fd, folder, target.filename().string(), bytes, durability, identity, std::nullopt, path);
}

}  // namespace

namespace file_io {

bool writes_denied_in(const fs::path& folder) { return writes_denied(folder); }

void check_readable(const struct stat& s, const fs::path& path, std::uintmax_t max_bytes) {
    if (S_ISDIR(s.st_mode)) throw read_error(ReadFailure::folder, path, "c'est un dossier");
    if (!S_ISREG(s.st_mode)) throw read_error(ReadFailure::not_regular, path, "ce n'est pas un fichier ordinaire");
    if (static_cast<std::uintmax_t>(s.st_size) > max_bytes)
        throw read_error(ReadFailure::too_large, path,
                         "fichier trop volumineux (plus de " + std::to_string(max_bytes) + " octets)");
}

std::string read_open_file(int fd, const fs::path& path, std::uintmax_t max_bytes, const HeadCheck& check_head) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw read_error(ReadFailure::system, path, std::strerror(errno));
    check_readable(st, path, max_bytes);
    auto too_large = [&] {
        return read_error(ReadFailure::too_large, path, "fichier trop volumineux (plus de " + std::to_string(max_bytes) + " octets)");
    };
    // Reads up to `want` bytes to `to`; 0 at the end of the file.
    auto read_some = [&](char* to, std::size_t want) {
        for (;;) {
            const ssize_t n = ::read(fd, to, want);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) throw read_error(ReadFailure::system, path, std::strerror(errno));
        }
    };
    std::string out;
    std::size_t got = 0;
    if (check_head) {
        // The first bytes alone, before any room is made for the rest.
        out.resize(READ_HEAD_BYTES);
        for (std::size_t n = 1; got < READ_HEAD_BYTES && n != 0; got += n) n = read_some(out.data() + got, READ_HEAD_BYTES - got);
        check_head(std::string_view(out.data(), got));
    }
    const std::size_t expected = static_cast<std::size_t>(st.st_size);
    out.resize(std::max(got, expected));
    for (std::size_t n = 1; got < expected && n != 0; got += n) n = read_some(out.data() + got, expected - got);
    // A file growing under the read gets one byte past the cap, no more. The
    // probe for more goes to a buffer of its own, so that a file read whole
    // costs no room beyond its size.
    out.resize(got);
    char more[65536];
    for (;;) {
        const std::size_t n = read_some(more, sizeof more);
        if (n == 0) break;
        out.append(more, n);
        got += n;
        if (got > max_bytes) throw too_large();
    }
    return out;
}

void write_whole_at(int dir_fd, const fs::path& folder, const std::string& name, std::string_view bytes,
                    Durability durability, const struct stat* identity, const std::optional<timespec>& mtime,
                    const fs::path& path) {
    if (writes_denied(folder)) {
        errno = EACCES;
        throw sys_error("Écriture impossible :", path);
    }
    remove_stale_temporaries_once(folder);

    struct stat old {};
    const bool replaces = ::fstatat(dir_fd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    if (!identity && replaces) identity = &old;

    const fs::path tmp = temp_path_in(folder);
    const std::string tmp_name = tmp.filename().string();
    // Marked before it exists, so that no moment leaves it unremovable by a second Ctrl-C.
    const TemporaryFileMark mark(tmp.string());
    // Private while it is written; a new file without an identity to copy
    // gets the usual 0666 less the umask straight away.
    int fd = ::openat(dir_fd, tmp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                      identity ? 0600 : 0666);
    if (fd < 0) throw sys_error("Écriture impossible :", path);
    auto fail = [&] {
        int saved = errno;
        if (fd >= 0) ::close(fd);
        ::unlinkat(dir_fd, tmp_name.c_str(), 0);
        errno = saved;
        return sys_error("Écriture impossible :", path);
    };
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw fail();
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (identity) take_identity(fd, *identity);
    if (mtime) {
        const timespec times[2] = {{0, UTIME_OMIT}, *mtime};
        if (::futimens(fd, times) != 0) throw fail();
    }
    if (durability == Durability::synced && ::fsync(fd) != 0) throw fail();
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) throw fail();
    if (::renameat(dir_fd, tmp_name.c_str(), dir_fd, name.c_str()) != 0) throw fail();
}

}  // namespace file_io

namespace {

void copy_mtime(const fs::path& src, const fs::path& dst) {
    std::error_code ec;
    const auto mtime = fs::last_write_time(src, ec);
    if (!ec) fs::last_write_time(dst, mtime, ec);
    if (ec) throw std::runtime_error("Date de modification non copiée : " + path_to_utf8(dst));
}

}  // namespace

std::string read_file_bytes(const fs::path& path, std::uintmax_t max_bytes, const HeadCheck& check_head) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) throw read_error(ReadFailure::missing, path, std::strerror(errno));
        throw read_error(ReadFailure::system, path, std::strerror(errno));
    }
    file_io::check_readable(st, path, max_bytes);
    // Non-blocking: what was checked may have been replaced by a FIFO since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw read_error(ReadFailure::system, path, std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    return file_io::read_open_file(fd, path, max_bytes, check_head);
}

void write_file_atomic(const fs::path& path, std::string_view bytes, Durability durability) {
    write_whole(path, bytes, durability, nullptr);
}

void copy_file_with_mtime(const fs::path& src, const fs::path& dst, std::uintmax_t max_bytes,
                          const std::function<void(std::string_view)>& check) {
    std::string bytes;
    try {
        bytes = read_file_bytes(src, max_bytes);
    } catch (const FileReadError& e) {
        if (e.why() == ReadFailure::missing) throw std::runtime_error("Fichier introuvable : " + path_to_utf8(src));
        throw;
    }
    if (check) check(bytes);
    write_whole(dst, bytes, Durability::fast, nullptr);
    copy_mtime(src, dst);
}

void backup_file(const fs::path& original, std::uintmax_t max_bytes) {
    struct stat st {};
    if (::stat(original.c_str(), &st) != 0) {
        if (errno == ENOENT) return;
        throw sys_error("Sauvegarde impossible :", original);
    }
    // Anything but a file would give an empty copy over the last good backup.
    if (!S_ISREG(st.st_mode)) throw std::runtime_error("Sauvegarde impossible : " + path_to_utf8(original) + " n'est pas un fichier");
    fs::path bak = original;
    bak += ".bak";
    write_whole(bak, read_file_bytes(original, max_bytes), Durability::synced, &st);
    copy_mtime(original, bak);
}

bool is_own_temporary_name(std::string_view name) {
    if (name.size() == TEMP_PREFIX.size() + TEMP_RANDOM_DIGITS + TEMP_SUFFIX.size() && name.starts_with(TEMP_PREFIX) &&
        name.ends_with(TEMP_SUFFIX) && all_hex(name.substr(TEMP_PREFIX.size(), TEMP_RANDOM_DIGITS)))
        return true;
    // Earlier versions: "." + final name + ".tmp" + 1 to 16 hexadecimal
    // digits, the final name being one of the kinds of file Elvarin writes.
    const std::size_t tmp = name.rfind(".tmp");
    if (name.size() < 2 || name[0] != '.' || tmp == std::string_view::npos || tmp < 2) return false;
    const std::string_view digits = name.substr(tmp + 4);
    if (digits.empty() || digits.size() > 16 || !all_hex(digits)) return false;
    const std::string_view final_name = name.substr(1, tmp - 1);
    for (std::string_view ext : {".png", ".apng", ".json", ".js", ".bak"})
        if (final_name.size() > ext.size() && final_name.ends_with(ext)) return true;
    return false;
}

ScopedWriteDenial::ScopedWriteDenial(fs::path folder) : folder_(folder.lexically_normal()) {
    std::lock_guard lock(denial_mutex);
    denied_folders.push_back(folder_);
}

ScopedWriteDenial::~ScopedWriteDenial() {
    std::lock_guard lock(denial_mutex);
    for (auto it = denied_folders.begin(); it != denied_folders.end(); ++it)
        if (*it == folder_) {
            denied_folders.erase(it);
            break;
        }
}

}  // namespace elvarin
