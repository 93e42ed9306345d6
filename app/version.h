#pragma once

namespace elvarin {

// The program's version, shown in About and the update window and compared
// with the published one by the update check.
inline constexpr const char* APP_VERSION = "1.0.3";

}  // namespace elvarin
