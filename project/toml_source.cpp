/*
 * Parses TOML text with toml++ and flattens a table into style entries, turning failures into
 * ProjectFileError so that callers have one error type to handle. Each entry keeps its line, which
 * later checks use in their messages.
 */
#include "project/toml_source_p.h"

#include <algorithm>
#include <cmath>

#include "platform/files.h"
#include "platform/path_text.h"

namespace elvarin::detail {

toml::table parse_toml_file(const std::filesystem::path& file, std::uintmax_t max_bytes) {
    std::string text;
    try {
        text = read_file_bytes(file, max_bytes);
    } catch (const std::exception& e) {
        throw ProjectFileError(path_to_utf8(file) + ": " + e.what());
    }
    try {
        return toml::parse(text, path_to_utf8(file));
    } catch (const toml::parse_error& e) {
        throw ProjectFileError(path_to_utf8(file) + ":" + std::to_string(e.source().begin.line) + ": " +
                               std::string(e.description()));
    }
}

int line_of(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

Style style_from_table(const toml::table& table, const std::filesystem::path& file) {
    Style style;
    style.file = file;
    for (const auto& [key, node] : table) {
        const std::string name(key.str());
        const int line = line_of(node);
        // The version is kept apart from the entries, so it never reaches the option keys, where
        // it would be unknown.
        if (name == STYLE_VERSION_KEY) {
            const auto* version = node.as_string();
            if (!version) throw ProjectFileError(file_error_text(file, line, name, "must be a text"));
            style.written_by = version->get();
            continue;
        }
        // TOML keeps integers and floats apart: 8 is stored as an int64, 8.0 as a double.
        StyleValue value;
        if (const auto* b = node.as_boolean()) value = b->get();
        else if (const auto* i = node.as_integer()) value = i->get();
        else if (const auto* d = node.as_floating_point()) {
            // TOML allows inf and nan. A nan would slip through a later range check, since it
            // compares false with both ends.
            if (!std::isfinite(d->get())) throw ProjectFileError(file_error_text(file, line, name, "must be a finite number"));
            value = d->get();
        } else if (const auto* s = node.as_string()) value = s->get();
        else
            throw ProjectFileError(
                file_error_text(file, line, name, "must be a text, a number or true/false, as on the command line"));
        // Entries of an inline table can share a line; the stable sort below then leaves them in
        // key order.
        style.entries.push_back({name, std::move(value), line});
    }
    // toml++ keeps keys sorted; the file's own order reads better in errors and when saved again.
    std::stable_sort(style.entries.begin(), style.entries.end(),
                     [](const StyleEntry& a, const StyleEntry& b) { return a.line < b.line; });
    return style;
}

}  // namespace elvarin::detail
