#include "platform/file_lock.h"

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace elvarin {

namespace {

#ifdef _WIN32
using NativeHandle = HANDLE;
const NativeHandle no_handle = INVALID_HANDLE_VALUE;

std::string last_error_text() { return "code " + std::to_string(::GetLastError()); }

NativeHandle open_lock_file(const fs::path& file) {
    return ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Returns false when somebody else holds it and `wait` is false.
bool lock_native(NativeHandle h, bool wait) {
    OVERLAPPED whole{};
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    if (::LockFileEx(h, flags, 0, MAXDWORD, MAXDWORD, &whole)) return true;
    if (!wait && ::GetLastError() == ERROR_LOCK_VIOLATION) return false;
    throw std::runtime_error(last_error_text());
}

void close_native(NativeHandle h) {
    OVERLAPPED whole{};
    ::UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &whole);
    ::CloseHandle(h);
}
#else
using NativeHandle = int;
const NativeHandle no_handle = -1;

std::string last_error_text() { return std::strerror(errno); }

NativeHandle open_lock_file(const fs::path& file) {
    // flock needs no write right: members of a shared library who may only
    // read the lock file can still take it.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ENOENT) fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    return fd;
}

bool lock_native(NativeHandle fd, bool wait) {
    while (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        if (errno == EINTR) continue;
        if (!wait && errno == EWOULDBLOCK) return false;
        throw std::runtime_error(last_error_text());
    }
    return true;
}

void close_native(NativeHandle fd) { ::close(fd); }  // closing the only descriptor releases the lock
#endif

// One entry per lock file this process holds or is taking. The operating
// system lock belongs to the process (or to one open file), so threads of
// one process are told apart here.
struct Slot {
    std::thread::id owner;
    int depth = 0;  // FileLock objects of the owner; 0 while the owner still waits
    NativeHandle handle = no_handle;
};

struct Registry {
    std::mutex mutex;
    std::condition_variable released;
    std::map<std::string, Slot> slots;
};

Registry& registry() {
    static Registry r;
    return r;
}

// The same lock file reached through two spellings is one lock.
std::string key_of(const fs::path& lock_file) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(lock_file, ec), ec);
    return (ec ? lock_file : p).string();
}

std::runtime_error lock_error(const fs::path& lock_file, const std::string& why) {
    return std::runtime_error("Verrouillage impossible : " + path_to_utf8(lock_file) + " : " + why);
}

void forget_slot(Registry& r, const std::string& key) {
    std::lock_guard lock(r.mutex);
    r.slots.erase(key);
    r.released.notify_all();
}

}  // namespace

struct FileLock::Held {
    std::string key;
    fs::path lock_file;
};

fs::path lock_file_for(const fs::path& file) {
    fs::path out = file;
    out += ".lock";
    return out;
}

fs::path library_lock_file(const fs::path& library_folder) { return library_folder / ".elvarin-library.lock"; }

namespace {

// Takes the lock for this thread; nullopt only when !wait and it is taken.
std::optional<std::string> acquire(const fs::path& lock_file, bool wait) {
    Registry& r = registry();
    const std::string key = key_of(lock_file);
    const auto me = std::this_thread::get_id();
    {
        std::unique_lock lock(r.mutex);
        auto held_elsewhere = [&] {
            auto it = r.slots.find(key);
            return it != r.slots.end() && it->second.owner != me;
        };
        if (held_elsewhere()) {
            if (!wait) return std::nullopt;
            r.released.wait(lock, [&] { return !held_elsewhere(); });
        }
        auto it = r.slots.find(key);
        if (it != r.slots.end()) {
            // Re-entry by the owner: the operating system lock is already held.
            ++it->second.depth;
            return key;
        }
        r.slots[key] = Slot{me, 0, no_handle};
    }
    // The slot marks the lock as being taken, so the other threads of this
    // process wait on the condition while this one waits on the system.
    NativeHandle h = open_lock_file(lock_file);
    if (h == no_handle) {
        const std::string why = last_error_text();
        forget_slot(r, key);
        throw lock_error(lock_file, why);
    }
    bool got = false;
    try {
        got = lock_native(h, wait);
    } catch (const std::exception& e) {
        close_native(h);
        forget_slot(r, key);
        throw lock_error(lock_file, e.what());
    }
    if (!got) {
        close_native(h);
        forget_slot(r, key);
        return std::nullopt;
    }
    std::lock_guard lock(r.mutex);
    Slot& slot = r.slots[key];
    slot.handle = h;
    slot.depth = 1;
    return key;
}

void release(const std::string& key) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.slots.find(key);
    if (it == r.slots.end()) return;
    if (--it->second.depth > 0) return;
    close_native(it->second.handle);
    r.slots.erase(it);
    r.released.notify_all();
}

}  // namespace

FileLock::FileLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}

FileLock::FileLock(const fs::path& lock_file)
    : held_(std::make_unique<Held>(Held{*acquire(lock_file, true), lock_file})) {}

std::optional<FileLock> FileLock::try_lock(const fs::path& lock_file) {
    auto key = acquire(lock_file, false);
    if (!key) return std::nullopt;
    return FileLock(std::make_unique<Held>(Held{std::move(*key), lock_file}));
}

FileLock::~FileLock() {
    if (held_) release(held_->key);
}

FileLock::FileLock(FileLock&&) noexcept = default;

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        if (held_) release(held_->key);
        held_ = std::move(other.held_);
    }
    return *this;
}

const fs::path& FileLock::lock_file() const { return held_->lock_file; }

std::optional<long> lock_holder_process(const fs::path& lock_file) {
#ifdef __linux__
    struct stat st {};
    if (::stat(lock_file.c_str(), &st) != 0) return std::nullopt;
    std::FILE* locks = std::fopen("/proc/locks", "re");
    if (!locks) return std::nullopt;
    // "1: FLOCK  ADVISORY  WRITE 4242 08:02:1311 0 EOF"; a waiter's line has "->" after the number.
    char line[512];
    std::optional<long> holder;
    while (!holder && std::fgets(line, sizeof line, locks)) {
        char kind[16], mode[16], access[16];
        long pid = 0;
        unsigned dev_major = 0, dev_minor = 0;
        unsigned long long inode = 0;
        if (std::strstr(line, "->")) continue;
        if (std::sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%llu", kind, mode, access, &pid, &dev_major, &dev_minor,
                        &inode) == 7 &&
            inode == static_cast<unsigned long long>(st.st_ino) && dev_major == major(st.st_dev) &&
            dev_minor == minor(st.st_dev))
            holder = pid;
    }
    std::fclose(locks);
    return holder;
#else
    (void)lock_file;
    return std::nullopt;
#endif
}

}  // namespace elvarin
