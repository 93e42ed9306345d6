#pragma once
// Fault injection for tests that need a folder nobody may write into, also
// when they run as root (who ignores folder permissions): while an object
// lives, every write_file_atomic (and so every copy and backup) into that
// folder fails as a read-only folder makes it fail.
#include <filesystem>

namespace elvarin {

class ScopedWriteDenial {
public:
    explicit ScopedWriteDenial(std::filesystem::path folder);
    ~ScopedWriteDenial();
    ScopedWriteDenial(const ScopedWriteDenial&) = delete;
    ScopedWriteDenial& operator=(const ScopedWriteDenial&) = delete;

private:
    std::filesystem::path folder_;
};

}  // namespace elvarin
