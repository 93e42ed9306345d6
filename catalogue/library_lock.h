#pragma once
// Taking a library's lock, and telling the person why the run waits while
// another process holds it.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/file_lock.h"

namespace elvarin {

// Waits for the lock of the library in `library_folder`. When another process
// holds it, `waiting` is told once, before the wait, with the holder's process
// id where the system tells it.
FileLock lock_library(const std::filesystem::path& library_folder,
                      const std::function<void(const std::optional<long>& holder)>& waiting);

// The log line of that wait.
std::string lock_wait_text(const std::filesystem::path& library_folder, const std::optional<long>& holder);

}  // namespace elvarin
