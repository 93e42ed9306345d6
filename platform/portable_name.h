#pragma once
// File names that every system Elvarin runs on accepts, made the same way on
// each, so a library or an output folder made on Linux can be copied to
// Windows unchanged. Ordinary names pass through untouched.
#include <string>
#include <string_view>

namespace elvarin {

// The characters Windows forbids in names (< > : " | ? * and control
// characters) become "_".
std::string portable_name_characters(std::string_view text);

// Whether the UTF-8 text holds a C0 or C1 control character or DEL: never
// part of a name anyone means to type.
bool has_control_character(std::string_view text);

// A whole file name: forbidden characters as above, trailing dots and spaces
// become "_", and a reserved device name (CON, PRN, AUX, NUL, COM1–COM9,
// LPT1–LPT9, in any case, with or without extension) gets "_" after it.
std::string portable_file_name(std::string_view name);

}  // namespace elvarin
