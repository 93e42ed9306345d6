#pragma once
// The JSON text form shared by the settings file and the catalogue's index
// files: indentation of 2 spaces, ": " between key and value, non-ASCII
// characters written as they are, CR LF line ends, no line end after the last
// bracket. Keys keep their order (ordered_json).
//
// Every JSON file Elvarin reads goes through parse_json_text, which keeps the
// user's file intact on a rewrite: numbers keep the text they were written
// with (a whole number of 30 digits stays 30 digits), and an object with the
// same key twice is refused rather than collapsed.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace elvarin {

using ojson = nlohmann::ordered_json;

// Deeper nesting is refused: no real file comes near it, and it would only
// serve to exhaust the stack of whatever walks the document.
inline constexpr std::size_t MAX_JSON_DEPTH = 512;

class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses a whole JSON document: anything after its value but white space is
// refused, a NUL byte as any other. Throws JsonError (syntax, nesting beyond
// MAX_JSON_DEPTH, duplicate key) with a message that says where.
// A number the program would write back with other text (beyond 64 bits,
// exponent, trailing zeros) is held as written: is_number() is false for it.
ojson parse_json_text(std::string_view text);

// Whether a value is a number held as its original text.
bool is_number_text(const ojson& value);

// Invalid UTF-8 inside strings is replaced by U+FFFD rather than failing.
std::string dump_json_crlf(const ojson& value);

}  // namespace elvarin
