/*
 * Takes a library's lock in two steps, first a try and then a wait, and builds the French log text
 * for that wait.
 */
#include "catalogue/library_lock.h"

#include "platform/path_text.h"

namespace elvarin {

FileLock lock_library(const std::filesystem::path& library_folder, const LockWaitCallback& waiting) {
    const std::filesystem::path lock_file = library_lock_file(library_folder);
    if (auto now = FileLock::try_lock(lock_file)) return std::move(*now);
    if (waiting) waiting(lock_holder_process(lock_file));
    // Asks for the lock afresh, since the holder may have let go while the callback ran.
    return FileLock(lock_file);
}

std::string lock_wait_text(const std::filesystem::path& library_folder, const std::optional<long>& holder) {
    return "En attente du verrou de la bibliothèque " + path_to_utf8(library_folder) +
           (holder ? " (tenu par le processus " + std::to_string(*holder) + ")" : std::string(" (tenu par un autre programme)")) +
           "…";
}

}  // namespace elvarin
