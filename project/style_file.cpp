/*
 * Converts styles between their TOML text, their in-memory entries and command-line arguments.
 * Reading is handed to the TOML helpers in detail, which yield the entries; merging works on those
 * entries and keeps their order. Writing goes through one of two visitors, one spelling a value as
 * a TOML literal and the other as an argument, and the TOML one borrows the argument spelling for
 * floats. The error text built here gives style and project errors their common form.
 */
#include "project/style_file.h"

#include <charconv>

#include "platform/files.h"
#include "platform/path_text.h"
#include "project/toml_source_p.h"

namespace elvarin {

namespace {

// A style is a dozen lines; anything near this is not a style.
constexpr std::uintmax_t MAX_STYLE_FILE_BYTES = 1u << 20;

std::string quoted_text(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A TOML float must show it is one ("8.0", not "8") to read back as a float.
std::string toml_number(double value) {
    std::string text = style_value_text(value);
    // 8.0 arrives as "8" and leaves as "8.0"; "1e+20" already reads as a float. The "n" keeps
    // "inf" and "nan" from getting a ".0".
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

struct TomlValueText {
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return toml_number(d); }
    std::string operator()(const std::string& s) const { return quoted_text(s); }
};

struct ArgumentText {
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const {
        char buf[64];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double, with a point whatever the locale.
        const auto res = std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, res.ptr);
    }
    std::string operator()(const std::string& s) const { return s; }
};

// Bare keys are letters, digits, "-" and "_"; the option names all are.
bool is_bare_key(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

}  // namespace

std::string file_error_text(const std::filesystem::path& file, int line, std::string_view key, std::string_view reason) {
    std::string text = file.empty() ? std::string("style") : path_to_utf8(file);
    if (line > 0) text += ":" + std::to_string(line);
    text += ": ";
    if (!key.empty()) text += std::string(key) + ": ";
    return text + std::string(reason);
}

std::string toml_quoted(std::string_view text) { return quoted_text(text); }

std::string style_value_text(const StyleValue& value) { return std::visit(ArgumentText{}, value); }

Style read_style_file(const std::filesystem::path& file) {
    return detail::style_from_table(detail::parse_toml_file(file, MAX_STYLE_FILE_BYTES), file);
}

Style merged_style(const Style& base, const Style& over) {
    Style out = base;
    for (const auto& e : over.entries) {
        bool replaced = false;
        for (auto& mine : out.entries)
            if (mine.key == e.key) {
                // The entry keeps its place in the base and takes the new value: {margin 8, tint}
                // under {margin 12, delay 2} gives margin 12, tint, delay 2.
                mine = e;
                replaced = true;
            }
        if (!replaced) out.entries.push_back(e);
    }
    return out;
}

std::vector<std::string> style_arguments(const Style& style) {
    std::vector<std::string> args;
    for (const auto& e : style.entries) {
        if (const bool* b = std::get_if<bool>(&e.value)) {
            if (*b) args.push_back("--" + e.key);
        } else {
            // Key and value form one argument, so a value with spaces or a leading dash is not
            // split or taken for an option.
            args.push_back("--" + e.key + "=" + style_value_text(e.value));
        }
    }
    return args;
}

std::string style_file_text(const Style& style) {
    std::string text = "# Elvarin style: the keys are elvarin-cli's option names.\n";
    if (!style.written_by.empty())
        text += std::string(STYLE_VERSION_KEY) + " = " + quoted_text(style.written_by) + "\n";
    for (const auto& e : style.entries) {
        // Quoting matters for a key such as "a.b", which written bare would be a dotted key and
        // read back as a nested table.
        const std::string key = is_bare_key(e.key) ? e.key : quoted_text(e.key);
        text += key + " = " + std::visit(TomlValueText{}, e.value) + "\n";
    }
    return text;
}

void write_style_file(const std::filesystem::path& file, const Style& style) {
    write_file_atomic(file, style_file_text(style));
}

}  // namespace elvarin
