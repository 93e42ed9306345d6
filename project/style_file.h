#pragma once
// Style files ("*.elvarin-style.toml"): a look saved as plain TOML, one key
// per setting, the keys being the command line's option names
// (`margin = 8` stands for `--margin 8`, `directions = true` for
// `--directions`). This file only reads and writes the text; which keys a
// command accepts, and their ranges, are the option parser's (see
// cli/style_options.h), so a style can never say what a command line could not.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace elvarin {

// The file suffix the choosers filter on.
inline constexpr std::string_view STYLE_FILE_SUFFIX = ".elvarin-style.toml";
// The one key that is not an option: the version of the program that wrote
// the style, so that a key it does not know can be explained.
inline constexpr std::string_view STYLE_VERSION_KEY = "elvarin-version";

// An error in a style or project file, its text naming the file, the line
// and the key ("a.elvarin-style.toml:4: margin: …").
struct ProjectFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using StyleValue = std::variant<bool, std::int64_t, double, std::string>;

struct StyleEntry {
    std::string key;
    StyleValue value;
    int line = 0;  // where the file says it; 0 for entries made in code
    friend bool operator==(const StyleEntry& a, const StyleEntry& b) { return a.key == b.key && a.value == b.value; }
};

struct Style {
    std::filesystem::path file;      // where it was read (empty: made in code or inline)
    std::string written_by;          // the writer's version, when the file says it
    std::vector<StyleEntry> entries; // in the file's order, each key once
};

// "FILE:LINE: KEY: reason", the form of every style and project error.
std::string file_error_text(const std::filesystem::path& file, int line, std::string_view key, std::string_view reason);

// Reads a style file. Values must be strings, whole numbers, numbers or
// true/false; tables, arrays and dates are refused. Throws ProjectFileError.
Style read_style_file(const std::filesystem::path& file);

// The entries of `over` replace or extend those of `base`, key by key.
Style merged_style(const Style& base, const Style& over);

// The style as command-line arguments: "--key=value" for a value, "--key"
// for true; false adds nothing, as an absent switch.
std::vector<std::string> style_arguments(const Style& style);

// The TOML text of a style: the version line, then one line per entry.
// Reading it back gives the same entries.
std::string style_file_text(const Style& style);
// Writes that text whole (temporary file, then rename).
void write_style_file(const std::filesystem::path& file, const Style& style);

// A TOML string literal of the text ("\"a\\\"b\"").
std::string toml_quoted(std::string_view text);

// A value as a command-line argument would spell it ("8", "0.85", "Neon").
std::string style_value_text(const StyleValue& value);

}  // namespace elvarin
