#pragma once
// How the programs speak to the SVG helper program, which alone parses and
// renders SVG (svg_helper/): started as `elvarin-svg-render --worker`, it
// answers requests in the framing of platform/child_process.h. A request is
// WIDTH, HEIGHT, BASE_FILE (empty for none) and the document; the answer's
// status is 0 with width × height × 4 bytes of straight RGBA, or one below.
#include <string_view>

namespace elvarin {

inline constexpr std::string_view SVG_HELPER_NAME = "elvarin-svg-render";
inline constexpr const char* SVG_HELPER_WORKER_FLAG = "--worker";
inline constexpr int SVG_HELPER_REFUSED = 1;      // the reason follows, one line
inline constexpr int SVG_HELPER_USAGE = 2;        // a malformed request
inline constexpr int SVG_HELPER_TOO_COMPLEX = 3;  // past the document limits, or out of memory

}  // namespace elvarin
