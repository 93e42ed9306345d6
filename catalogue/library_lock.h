#pragma once
// Taking a library's lock, and telling the person why the run waits while
// another process holds it.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/file_lock.h"

namespace elvarin {

// Told once, before the wait, when another process holds a library's lock:
// the holder's process id where the system tells it.
using LockWaitCallback = std::function<void(const std::optional<long>& holder)>;

// Waits for the lock of the library in `library_folder`. When another process
// holds it, `waiting` is told once, before the wait, with the holder's process
// id where the system tells it.
FileLock lock_library(const std::filesystem::path& library_folder, const LockWaitCallback& waiting);

// The log line of that wait.
std::string lock_wait_text(const std::filesystem::path& library_folder, const std::optional<long>& holder);

}  // namespace elvarin
