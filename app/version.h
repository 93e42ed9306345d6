#pragma once
#include <string>

namespace elvarin {

// The program's version, shown in About and the update window and compared
// with the published one by the update check.
inline constexpr const char* APP_VERSION = "1.0.3";

// What `--version` prints: the version alone on the first line (scripts read
// it), then how this build was made where packagers differ.
std::string version_text();

}  // namespace elvarin
