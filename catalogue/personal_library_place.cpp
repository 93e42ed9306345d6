// Where the personal library lives. Icons are data, so on Linux they go to
// the XDG data folder; earlier versions put them in the config folder, and a
// library found there stays in use (moving hundreds of megabytes behind the
// user's back could half-fail), which stderr says once per process.
#include <atomic>
#include <iostream>
#include <system_error>

#include "catalogue/castrelle_root.h"
#include "platform/path_text.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

fs::path library_under(const fs::path& base) { return base / "Castrelle" / "user_icons"; }

void say_former_place_once(const fs::path& former, const fs::path& current) {
    static std::atomic<bool> said{false};
    if (said.exchange(true)) return;
    std::cerr << "elvarin: the personal library stays in its former folder " << path_to_utf8(former)
              << " (new libraries go to " << path_to_utf8(current) << "; move it there to follow)\n";
}

}  // namespace

fs::path user_icons_root() {
    const fs::path current = library_under(user_share_dir());
    const fs::path former = library_under(user_data_dir());
    std::error_code ec;
    if (current == former || fs::exists(current, ec) || !fs::is_directory(former, ec)) return current;
    say_former_place_once(former, current);
    return former;
}

}  // namespace elvarin
