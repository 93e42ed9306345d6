#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/interrupt.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

std::runtime_error sys_error(const std::string& what, const fs::path& p) {
    return std::runtime_error(what + " " + path_to_utf8(p) + " : " + std::strerror(errno));
}

std::string temp_name_for(const fs::path& target) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    std::ostringstream name;
    name << "." << target.filename().string() << ".tmp" << std::hex << rng();
    return (target.parent_path() / name.str()).string();
}

}  // namespace

std::string read_file_bytes(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        errno = EISDIR;
        throw sys_error("Lecture impossible :", path);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw sys_error("Lecture impossible :", path);
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw sys_error("Lecture impossible :", path);
    return ss.str();
}

void write_file_atomic(const fs::path& path, std::string_view bytes, Durability durability) {
    const std::string tmp = temp_name_for(path);
    // Marked before it exists, so that no moment leaves it unremovable by a second Ctrl-C.
    const TemporaryFileMark mark(tmp);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw sys_error("Écriture impossible :", path);
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            int saved = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = saved;
            throw sys_error("Écriture impossible :", path);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if ((durability == Durability::synced && ::fsync(fd) != 0) || ::close(fd) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        throw sys_error("Écriture impossible :", path);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        throw sys_error("Écriture impossible :", path);
    }
}

void copy_file_with_mtime(const fs::path& src, const fs::path& dst) {
    std::error_code ec;
    auto mtime = fs::last_write_time(src, ec);
    if (ec) throw std::runtime_error("Fichier introuvable : " + path_to_utf8(src));
    write_file_atomic(dst, read_file_bytes(src), Durability::fast);
    fs::last_write_time(dst, mtime, ec);
    if (ec) throw std::runtime_error("Date de modification non copiée : " + path_to_utf8(dst));
}

}  // namespace elvarin
