/*
 * Gives tests throwaway folders and keeps the program's settings away from the user's own. One app
 * data folder is set up for the whole process before main(), and ScopedAppData points APPDATA to a
 * folder of its own for as long as it lives. The other helpers make a folder unwritable for a
 * while and read or write whole files, throwing on failure.
 */
#include "support/test_env.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace elvarin::testing {

namespace {

fs::path make_temp_dir(const char* tag) {
    // mkdtemp replaces the six X in place, so it needs a buffer it may write to.
    std::string tmpl = (fs::temp_directory_path() / (std::string("elvarin-") + tag + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    return fs::path(tmpl);
}

struct ProcessAppData {
    fs::path dir;
    ProcessAppData() : dir(make_temp_dir("appdata")) {
        ::setenv("APPDATA", dir.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "xdg").c_str(), 1);
        ::setenv("ELVARIN_NO_UPDATE_CHECK", "1", 1);
    }
    ~ProcessAppData() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// A local static is built on the first call, whatever the order of static initialisers, and its
// folder is removed at exit.
ProcessAppData& process_appdata() {
    static ProcessAppData data;
    return data;
}

// Set up before main() so that even static initialisers of tests see it.
[[maybe_unused]] const bool appdata_ready = (process_appdata(), true);

}  // namespace

TempDir::TempDir() : path_(make_temp_dir("test")) {}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken rights away, which would make the removal fail, so they are given back
    // first, from the top down: a folder must be readable before the walk can enter it.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

fs::path test_appdata() { return process_appdata().dir; }

ScopedAppData::ScopedAppData() { ::setenv("APPDATA", dir_.path().c_str(), 1); }
// Goes back to the process-wide folder, not to the value that was set before.
ScopedAppData::~ScopedAppData() { ::setenv("APPDATA", test_appdata().c_str(), 1); }

UnwritableFolder::UnwritableFolder(fs::path folder) : folder_(std::move(folder)) {
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    // Root may write whatever the mode bits say; if access is still granted, denial_ is set up as
    // well.
    if (::access(folder_.c_str(), W_OK) == 0) denial_.emplace(folder_);
}

UnwritableFolder::~UnwritableFolder() {
    std::error_code ec;
    fs::permissions(folder_, fs::perms::owner_all, ec);
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const fs::path& p, const std::string& bytes) {
    // Lets a test write straight to a nested path.
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

}  // namespace elvarin::testing
