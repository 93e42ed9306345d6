#pragma once
// JSON text that carries file names losslessly: a byte escaped by
// path_to_utf8 (platform/path_to_utf8.h) is written as the lone surrogate
// "\udcXX" and read back into the same escape, where the JSON library alone
// would replace it or refuse the line. Everything else is the library's own
// compact form, byte for byte.
#include <string>
#include <string_view>

#include "platform/json_format.h"

namespace elvarin {

// The compact one-line form (non-ASCII kept; any other invalid UTF-8 as U+FFFD).
std::string dump_json_lossless(const ojson& value);

// Parses one JSON text; throws JsonError as parse_json_text does.
ojson parse_json_lossless(std::string_view text);

}  // namespace elvarin
