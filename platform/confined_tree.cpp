/*
 * Turns a path given by a caller into a real folder plus a file name, then acts on that name
 * through an open folder descriptor. The path is first made relative to the root by text, then
 * walked from the canonical root so that links are resolved and checked. The resulting folder is
 * reopened from "/" with links refused, and the file calls are made relative to that descriptor.
 * Both halves are needed: the walk decides what is allowed, and the reopening catches a folder
 * swapped after the walk. Failures are thrown as exceptions, while some absent files are reported
 * as plain results.
 */
#include "platform/confined_tree.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/file_io_p.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

// A folder opened only to name what is in it (no read right needed where the system allows).
#ifdef O_PATH
constexpr int FOLDER_HANDLE = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
// Without O_PATH, opening a folder takes read permission on it, not just the right to pass
// through.
constexpr int FOLDER_HANDLE = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Owns one descriptor and closes it on destruction; -1 means it holds none. It cannot be copied,
// since two owners would close the same number twice.
struct UniqueFd {
    int fd = -1;
    explicit UniqueFd(int f) : fd(f) {}
    UniqueFd(UniqueFd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd& operator=(UniqueFd&& o) noexcept {
        // Swapping hands the old descriptor to the source object, whose destructor then closes it.
        std::swap(fd, o.fd);
        return *this;
    }
    ~UniqueFd() {
        if (fd >= 0) ::close(fd);
    }
};

std::runtime_error refused(const fs::path& path, const std::string& why) {
    return std::runtime_error("Chemin refusé : " + path_to_utf8(path) + " : " + why);
}

// Reads errno itself, so it must be called before anything else can change errno; append sets or
// restores errno first for this reason.
std::runtime_error sys_failure(const char* what, const fs::path& path) {
    return std::runtime_error(std::string(what) + " " + path_to_utf8(path) + " : " + std::strerror(errno));
}

// Compares whole components, not characters: with root /a/lib, /a/lib/x is inside but /a/library
// is not. The root itself counts as inside. Both paths must already be resolved, as no link is
// looked up here.
bool is_within(const fs::path& real, const fs::path& root) {
    auto r = real.begin();
    for (auto it = root.begin(); it != root.end(); ++it, ++r)
        if (r == real.end() || *r != *it) return false;
    return true;
}

// Opens an absolute folder that holds no link, one component at a time: a
// component that is (or became) a link fails instead of being followed.
UniqueFd open_folder_no_links(const fs::path& real_dir, const fs::path& shown) {
    UniqueFd fd(::open("/", FOLDER_HANDLE));
    if (fd.fd < 0) throw sys_failure("Ouverture impossible :", shown);
    for (const auto& part : real_dir.relative_path()) {
        if (part.empty()) continue;
        // O_NOFOLLOW applies only to the last component of a path, which is why each component
        // gets an openat of its own.
        UniqueFd next(::openat(fd.fd, part.c_str(), FOLDER_HANDLE | O_NOFOLLOW));
        if (next.fd < 0) {
            if (errno == ELOOP || errno == ENOTDIR) throw refused(shown, "un dossier du chemin a été remplacé par un lien");
            throw sys_failure("Ouverture impossible :", shown);
        }
        // The child's descriptor becomes current and the parent's is closed when next goes out of
        // scope, so at most two are open at a time.
        fd = std::move(next);
    }
    return fd;
}

// What locate does with a link in last position: follow it if it stays in the tree, throw, or
// return the link's own name. Links in earlier positions are treated alike in all three cases.
enum class Final { resolve_inside, refuse, as_is };

// A location split for the *at calls: the folder is to be opened by open_folder_no_links, and the
// name is a single component inside it.
struct Place {
    fs::path folder;  // real, without links
    std::string name;
};

}  // namespace

// Keeps two forms of the root: the given one for comparing paths by text and for messages, the
// canonical one as the start of the walks and the bound for resolved links.
ConfinedTree::ConfinedTree(const fs::path& root) : given_(root) {
    std::error_code ec;
    real_ = fs::canonical(root, ec);
    if (ec) throw std::runtime_error("Dossier introuvable : " + path_to_utf8(root) + " : " + ec.message());
}

fs::path ConfinedTree::relative_of(const fs::path& path) const {
    // By text first: the path is one of the tree's (the root given relative or not).
    auto normal = [](const fs::path& p) {
        fs::path n = fs::absolute(p).lexically_normal();
        // A trailing slash leaves an empty last component, so "/a/lib/" becomes "/a/lib" and both
        // spellings compare equal. The file system root is kept as it is.
        return n.has_filename() || n == n.root_path() ? n : n.parent_path();
    };
    // With root "lib", the path "lib/a/../b.png" gives "b.png" and "lib" itself gives ".". A path
    // such as "other/b.png" gives "../other/b.png", which the loop below refuses.
    const fs::path rel = normal(path).lexically_relative(normal(given_));
    if (rel.empty()) throw refused(path, "hors de la bibliothèque " + path_to_utf8(given_));
    for (const auto& part : rel)
        if (part == "..") throw refused(path, "hors de la bibliothèque " + path_to_utf8(given_));
    return rel;
}

namespace {

// Walks `rel` from the real root; every link met is resolved and must stay
// inside. The last component per `final`.
Place locate(const fs::path& real_root, const fs::path& rel, Final final, const fs::path& shown) {
    std::vector<fs::path> parts(rel.begin(), rel.end());
    if (!parts.empty() && parts.back().empty()) parts.pop_back();  // "dir/"
    fs::path cur = real_root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == ".") continue;
        const bool last = i + 1 == parts.size();
        const fs::path next = cur / parts[i];
        std::error_code ec;
        // A missing component is not a link either, so it passes as an ordinary name; the callers
        // find out about the absence when they open the folder or the file.
        const auto st = fs::symlink_status(next, ec);
        if (!fs::is_symlink(st)) {
            if (last) return {cur, parts[i].string()};
            cur = next;
            continue;
        }
        if (last && final == Final::as_is) return {cur, parts[i].string()};
        if (last && final == Final::refuse)
            throw refused(shown, "c'est un lien symbolique, Elvarin n'écrit pas à travers");
        const fs::path resolved = fs::weakly_canonical(next, ec);
        if (ec || !is_within(resolved, real_root))
            throw refused(shown, "le lien symbolique " + path_to_utf8(next) + " mène hors de la bibliothèque");
        if (last) return {resolved.parent_path(), resolved.filename().string()};
        // The walk goes on from the link's real target. If /lib/a links to /lib/b, "a/x.png"
        // yields folder /lib/b and name x.png; if it links to /etc, the check above throws.
        cur = resolved;
    }
    // Reached when no component names anything, as with "." for the root itself: the root is not a
    // file that can be read, written or removed.
    throw refused(shown, "hors de la bibliothèque");
}

// Final::as_is has no public counterpart; only remove asks for it.
Final final_of(FinalLink rule) { return rule == FinalLink::inside_only ? Final::resolve_inside : Final::refuse; }

}  // namespace

// Opens nothing, so the answer holds for the moment of the walk only; a later change in the tree
// is not noticed.
fs::path ConfinedTree::real_location(const fs::path& path, FinalLink rule) const {
    const Place p = locate(real_, relative_of(path), final_of(rule), path);
    return p.folder / p.name;
}

TreeFileInfo ConfinedTree::info(const fs::path& path, FinalLink rule) const {
    const Place p = locate(real_, relative_of(path), final_of(rule), path);
    std::error_code ec;
    // A missing parent folder means the file is absent, not an error.
    if (!fs::is_directory(fs::symlink_status(p.folder, ec))) return {};
    const UniqueFd dir = open_folder_no_links(p.folder, path);
    struct stat st {};
    // A link that appears under this name after the walk is described itself, and so reported as
    // present but not regular.
    if (::fstatat(dir.fd, p.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return {};
        throw sys_failure("Lecture impossible :", path);
    }
    TreeFileInfo out;
    out.present = true;
    out.regular = S_ISREG(st.st_mode);
    out.size = static_cast<std::uintmax_t>(st.st_size);
    out.links = static_cast<std::uint64_t>(st.st_nlink);
    out.mtime = st.st_mtim;
    return out;
}

std::string ConfinedTree::read(const fs::path& path, FinalLink rule, std::uintmax_t max_bytes) const {
    const Place p = locate(real_, relative_of(path), final_of(rule), path);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(p.folder, ec)))
        throw FileReadError(ReadFailure::missing, "Lecture impossible : " + path_to_utf8(path) + " : " + std::strerror(ENOENT));
    const UniqueFd dir = open_folder_no_links(p.folder, path);
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO, and O_NOFOLLOW
    // makes a link fail with ELOOP.
    const UniqueFd fd(::openat(dir.fd, p.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (fd.fd < 0) {
        // Saved at once, since building the message may change errno.
        const int err = errno;
        if (err == ELOOP) throw refused(path, "c'est un lien symbolique, Elvarin ne lit pas à travers");
        throw FileReadError(err == ENOENT ? ReadFailure::missing : ReadFailure::system,
                            "Lecture impossible : " + path_to_utf8(path) + " : " + std::strerror(err));
    }
    return file_io::read_open_file(fd.fd, path, max_bytes);
}

// The parent folder must exist already; make_folders creates it.
void ConfinedTree::write(const fs::path& path, std::string_view bytes, FinalLink rule, Durability durability,
                         const std::optional<timespec>& mtime, const std::optional<fs::path>& identity_of) const {
    const Place p = locate(real_, relative_of(path), final_of(rule), path);
    const UniqueFd dir = open_folder_no_links(p.folder, path);
    struct stat like {};
    // An identity file that is missing or not a regular file is ignored, not reported.
    const bool has_identity = identity_of && ::lstat(identity_of->c_str(), &like) == 0 && S_ISREG(like.st_mode);
    file_io::write_whole_at(dir.fd, p.folder, p.name, bytes, durability, has_identity ? &like : nullptr, mtime, path);
}

void ConfinedTree::append(const fs::path& path, std::string_view bytes, Durability durability) const {
    const Place p = locate(real_, relative_of(path), Final::refuse, path);
    if (file_io::writes_denied_in(p.folder)) {
        errno = EACCES;
        throw sys_failure("Écriture impossible :", path);
    }
    const UniqueFd dir = open_folder_no_links(p.folder, path);
    const UniqueFd fd(::openat(dir.fd, p.name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.fd < 0) throw sys_failure("Écriture impossible :", path);
    struct stat st {};
    // The size read here, before the first write, is also the length to return to on failure: if a
    // 100-byte file receives 20 of 50 bytes and then an error, it is cut back to 100.
    if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) throw refused(path, "ce n'est pas un fichier ordinaire");
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd.fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // ftruncate may overwrite errno, and the message must give the reason the write
            // failed.
            const int saved = errno;
            if (::ftruncate(fd.fd, st.st_size) != 0) { /* the torn line has no line end: readers skip it */ }
            errno = saved;
            throw sys_failure("Écriture impossible :", path);
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    // fdatasync flushes the bytes and the new size but may leave out the modification time, which
    // is not needed to read them back.
    if (durability == Durability::synced && ::fdatasync(fd.fd) != 0) throw sys_failure("Écriture impossible :", path);
}

bool ConfinedTree::remove(const fs::path& path) const {
    const Place p = locate(real_, relative_of(path), Final::as_is, path);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(p.folder, ec))) return false;
    const UniqueFd dir = open_folder_no_links(p.folder, path);
    // With flag 0 a folder is not removed: the call fails and ends in the exception below.
    if (::unlinkat(dir.fd, p.name.c_str(), 0) == 0) return true;
    if (errno == ENOENT) return false;
    throw sys_failure("Suppression impossible :", path);
}

// After a successful link both names share one content, so an append through one shows in the
// other; the fallback copy is independent. A file over MAX_PICTURE_FILE_BYTES cannot go through
// that fallback, which reads it whole into memory.
void ConfinedTree::link_or_copy(const fs::path& from, const fs::path& to) const {
    const Place src = locate(real_, relative_of(from), Final::refuse, from);
    const Place dst = locate(real_, relative_of(to), Final::refuse, to);
    const UniqueFd src_dir = open_folder_no_links(src.folder, from);
    const UniqueFd dst_dir = open_folder_no_links(dst.folder, to);
    struct stat st {};
    if (::fstatat(src_dir.fd, src.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) throw sys_failure("Lecture impossible :", from);
    if (!S_ISREG(st.st_mode)) throw refused(from, "ce n'est pas un fichier ordinaire");
    ::unlinkat(dst_dir.fd, dst.name.c_str(), 0);  // a left-over of a killed run under the same name
    if (::linkat(src_dir.fd, src.name.c_str(), dst_dir.fd, dst.name.c_str(), 0) == 0) return;
    // Another volume, FAT, or a system that forbids it: a copy with the same time.
    write(to, read(from, FinalLink::refuse, MAX_PICTURE_FILE_BYTES), FinalLink::refuse, Durability::fast, st.st_mtim);
}

// Like locate, but creates what is missing on the way, each folder before the next one is looked
// at. A failure midway leaves the folders already made, and the root itself gives "." and creates
// nothing.
void ConfinedTree::make_folders(const fs::path& dir) const {
    const fs::path rel = relative_of(dir);
    fs::path cur = real_;
    for (const auto& part : rel) {
        if (part.empty() || part == ".") continue;
        const fs::path next = cur / part;
        std::error_code ec;
        const auto st = fs::symlink_status(next, ec);
        if (fs::is_symlink(st)) {
            const fs::path resolved = fs::weakly_canonical(next, ec);
            // The target must also be an existing folder, so a dangling link is refused too.
            if (ec || !is_within(resolved, real_) || !fs::is_directory(resolved, ec))
                throw refused(dir, "le lien symbolique " + path_to_utf8(next) + " mène hors de la bibliothèque");
            cur = resolved;
            continue;
        }
        if (!fs::exists(st)) {
            const UniqueFd parent = open_folder_no_links(cur, dir);
            // EEXIST is accepted because another process may create the same folder between the
            // check and this call.
            if (::mkdirat(parent.fd, part.c_str(), 0777) != 0 && errno != EEXIST)
                throw sys_failure("Création du dossier impossible :", dir);
        } else if (!fs::is_directory(st)) {
            throw refused(dir, path_to_utf8(next) + " n'est pas un dossier");
        }
        cur = next;
    }
}

}  // namespace elvarin
