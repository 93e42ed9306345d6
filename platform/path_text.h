#pragma once
// The one place where paths become text and text becomes paths. Paths are
// bytes on Linux and UTF-16 on Windows; the program's texts (messages, JSON
// records, settings, the interface) are UTF-8.
//
// Nothing is lost on the way: a Linux file name is any bytes, and each byte
// that is not part of valid UTF-8 becomes the lone surrogate U+DC80…U+DCFF
// (held in the text as its three-byte form ED B2/B3 xx, which valid UTF-8
// never contains) and turns back into that byte on the way to a path, so a
// record names exactly the file that was written. JSON writes those as
// "\udcXX" (see platform/json_lossless.h), as other tools do.
#include <filesystem>
#include <string>
#include <string_view>

namespace elvarin {

// The path as UTF-8 text for messages, records and the interface.
std::string path_to_utf8(const std::filesystem::path& path);

// The path a UTF-8 text names (the inverse of path_to_utf8).
std::filesystem::path utf8_to_path(std::string_view text);

// The text as a name stored and shown in UTF-8 (an icon id, a catalogue name,
// a library file name): valid UTF-8 is kept, and every other byte, escaped
// by path_to_utf8 or raw, is read as its Windows-1252 character ("caf\xE9"
// gives "café"), the same on every system. Always valid UTF-8.
std::string name_text(std::string_view text);
// name_text of a path's text.
std::string path_name_text(const std::filesystem::path& path);

// Whether the file name ends with `suffix` (".png", ".apng", ".svg"),
// ASCII letters compared without case.
bool name_ends_with_ci(const std::filesystem::path& path, std::string_view suffix);

// Replaces every invalid UTF-8 sequence of text (escaped bytes included) by U+FFFD.
std::string sanitize_utf8(std::string_view text);

// The byte an escape triple at text[at] stands for, or -1 when there is none.
int escaped_byte_at(std::string_view text, std::size_t at);
// The escape triple of one byte 0x80…0xFF.
std::string escape_byte(unsigned char byte);

}  // namespace elvarin
