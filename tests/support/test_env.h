#pragma once
// Test support shared by every test program.
//
// Each test process gets its own per-user data folder: before any test runs,
// APPDATA and XDG_CONFIG_HOME point at a fresh temporary folder, so tests
// never touch the real home and parallel test processes never share files.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/file_faults.h"

namespace elvarin::testing {

// A temporary folder removed with everything in it when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The per-process data folder that APPDATA names.
std::filesystem::path test_appdata();

// Points APPDATA at a new empty folder for the rest of the test (and back at
// the process folder afterwards); for tests that need a pristine settings file.
class ScopedAppData {
public:
    ScopedAppData();
    ~ScopedAppData();
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
};

// Makes a folder unwritable until the object dies, also for root (CI runs as
// root, who ignores folder permissions): the permissions are taken away, and
// where they do not hold, the file layer is told to refuse writes there.
class UnwritableFolder {
public:
    explicit UnwritableFolder(std::filesystem::path folder);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

private:
    std::filesystem::path folder_;
    std::optional<ScopedWriteDenial> denial_;
};

std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::string& bytes);

}  // namespace elvarin::testing
