/*
 * Chooses per-user folders from environment variables in a fixed order, with the home folder as
 * the base of the last choice. The variables are read again on each call, and their values are
 * returned without checking that the folder exists.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace elvarin {

namespace {
// An empty variable counts as unset; otherwise it would yield an empty path.
const char* non_empty_env(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}
}  // namespace

fs::path home_dir() {
    if (const char* h = non_empty_env("HOME")) return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return fs::current_path();
}

fs::path user_data_dir() {
    if (const char* a = non_empty_env("APPDATA")) return a;
    if (const char* x = non_empty_env("XDG_CONFIG_HOME")) return x;
    return home_dir() / ".config";
}

fs::path user_share_dir() {
    if (const char* a = non_empty_env("APPDATA")) return a;
    if (const char* x = non_empty_env("XDG_DATA_HOME")) return x;
    return home_dir() / ".local" / "share";
}

}  // namespace elvarin
