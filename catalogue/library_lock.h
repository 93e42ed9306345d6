#pragma once
// Taking a library's lock, and telling the person why the run waits while
// another process holds it.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/file_lock.h"

namespace elvarin {

// Waits for the lock of the library in `library_folder`. When another process
// holds it, `say` is told once, before the wait, with the holder's process id
// where the system tells it.
FileLock lock_library(const std::filesystem::path& library_folder, const std::function<void(const std::string&)>& say);

}  // namespace elvarin
