/*
 * Lists the folders to offer as drives. One step builds the layout for the current user, the other
 * turns a layout into existing folders without duplicates, so the listing can also run on any
 * layout a caller supplies.
 */
#include "platform/mounts.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <set>
#include <string>
#include <unistd.h>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

std::string user_name() {
    // The result of getpwuid lies in storage that a later call may overwrite; returning a
    // std::string copies the name out.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
    if (const char* u = std::getenv("USER"); u && *u) return u;
    return {};
}

fs::path tidy(const fs::path& p) {
    // Normalising keeps a final slash, so "/mnt/usb/" and "/mnt/usb" would count as two places.
    // The root alone keeps its slash.
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

MountLayout system_mount_layout() {
    MountLayout layout;
    layout.root = "/";
    layout.home = home_dir();
    const std::string user = user_name();
    // With an empty name, the paths would become /media/ and /run/media/, whose sub-folders are
    // not volumes.
    if (!user.empty()) {
        layout.volume_folders.push_back(fs::path("/media") / user);
        layout.volume_folders.push_back(fs::path("/run/media") / user);
    }
    layout.volume_folders.push_back("/mnt");
    return layout;
}

std::vector<fs::path> list_mount_roots(const MountLayout& layout) {
    std::vector<fs::path> out;
    std::set<std::string> seen;
    auto add = [&](const fs::path& p) {
        std::error_code ec;
        if (p.empty() || !fs::is_directory(p, ec)) return;
        fs::path t = tidy(p);
        if (seen.insert(t.string()).second) out.push_back(t);
    };
    add(layout.root);
    add(layout.home);
    for (const auto& folder : layout.volume_folders) {
        std::error_code ec;
        std::vector<fs::path> volumes;
        // A missing or unreadable folder sets ec and ends the loop without an exception; the
        // volumes found so far are kept.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            // A separate error code, so one entry that cannot be examined does not stop the scan.
            std::error_code sec;
            if (it->is_directory(sec)) volumes.push_back(it->path());
        }
        std::sort(volumes.begin(), volumes.end());
        for (const auto& v : volumes) add(v);
    }
    return out;
}

std::vector<fs::path> list_mount_roots() { return list_mount_roots(system_mount_layout()); }

}  // namespace elvarin
