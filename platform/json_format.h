#pragma once
// The JSON text form shared by the settings file and the catalogue's index
// files: indentation of 2 spaces, ": " between key and value, non-ASCII
// characters written as they are, CR LF line ends, no line end after the last
// bracket. Keys keep their order (ordered_json).
#include <nlohmann/json.hpp>
#include <string>

namespace elvarin {

using ojson = nlohmann::ordered_json;

// Invalid UTF-8 inside strings is replaced by U+FFFD rather than failing.
std::string dump_json_crlf(const ojson& value);

}  // namespace elvarin
