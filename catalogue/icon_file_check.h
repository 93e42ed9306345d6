#pragma once
// What the catalogue accepts as an icon file: a PNG (an APNG for an animated
// icon) whose header and first frame decode. Anything else (a text file, a
// truncated picture, a JPEG renamed .png) never reaches the library.
#include <string_view>

namespace elvarin {

// Throws std::runtime_error saying what the bytes are not.
void check_icon_file(std::string_view bytes, bool animated);

}  // namespace elvarin
