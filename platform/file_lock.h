#pragma once
// Exclusive advisory locks that serialise the read-modify-write cycles of
// files several programs share: the catalogue indexes, the names file, the
// settings file. The desktop program and the command line take the same lock
// on the same lock file, so two runs never lose each other's changes.
//
// A lock file is created when missing and never removed (removing it would
// let two holders lock two different files). It holds no data.
//
// Within one process the lock is re-entrant for the thread that holds it
// (a run holding the library lock may call code that takes it again) and
// serialises the other threads; across processes it serialises every holder.
// The lock is released when the last FileLock of that thread goes, or when
// the process ends, killed or not.
#include <filesystem>
#include <memory>
#include <optional>

namespace elvarin {

// The lock file that guards one file: "<name>.lock" in the same folder.
std::filesystem::path lock_file_for(const std::filesystem::path& file);

// The lock file of a whole icon library: every cycle that reads and rewrites
// the library's indexes, icon files or its journal holds this one lock.
std::filesystem::path library_lock_file(const std::filesystem::path& library_folder);

// The process id of a holder of the lock on `lock_file`, where the system
// tells it (/proc/locks on Linux); nothing otherwise.
std::optional<long> lock_holder_process(const std::filesystem::path& lock_file);

class FileLock {
public:
    // Waits until this thread holds the lock. Throws std::runtime_error when
    // the lock file cannot be created or locked (missing folder, no rights).
    explicit FileLock(const std::filesystem::path& lock_file);
    // Takes the lock only if nobody else holds it; nullopt when somebody does.
    static std::optional<FileLock> try_lock(const std::filesystem::path& lock_file);

    ~FileLock();
    FileLock(FileLock&&) noexcept;
    FileLock& operator=(FileLock&&) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    const std::filesystem::path& lock_file() const;

    struct Held;

private:
    explicit FileLock(std::unique_ptr<Held> held);
    std::unique_ptr<Held> held_;
};

}  // namespace elvarin
