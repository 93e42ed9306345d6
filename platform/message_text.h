#pragma once
// Messages written by libraries (libxml2 through librsvg, the image codecs)
// end in a line break or hold several lines; our error texts are one line
// each, so that a log line or a JSON record keeps to its own line.
#include <string>
#include <string_view>

namespace elvarin {

// The text as one line of valid UTF-8: each run of line breaks, tabs and
// other control characters becomes one space, none is left at either end.
std::string one_line_text(std::string_view text);

}  // namespace elvarin
