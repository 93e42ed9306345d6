/*
 * Writes and parses JSON text in which bytes that are not valid UTF-8 survive as lone surrogates.
 * On the way out, a recursive walk writes the punctuation itself and cuts strings at the escape
 * triples, leaving the runs between them to the library. On the way in, lone escapes are first
 * rewritten into a marked form, that text is parsed, and the marks in string values are then
 * turned back into escape triples.
 */
#include "platform/json_lossless.h"

#include <cstdio>

#include "platform/path_text.h"

namespace elvarin {

namespace {

void dump_string(const std::string& s, std::string& out) {
    out += '"';
    std::size_t start = 0;
    // Quotes the run from start to end through the library, which escapes control characters,
    // quotes and backslashes. Empty runs are skipped, so two adjacent triples add nothing between
    // them.
    auto flush = [&](std::size_t end) {
        if (end > start) {
            const std::string quoted = ojson(s.substr(start, end - start)).dump(-1, ' ', false, ojson::error_handler_t::replace);
            // The library puts quotes around each run; they are dropped because the whole string
            // gets a single pair.
            out.append(quoted, 1, quoted.size() - 2);
        }
    };
    for (std::size_t i = 0; i < s.size();) {
        const int b = escaped_byte_at(s, i);
        if (b < 0) {
            ++i;
            continue;
        }
        flush(i);
        char escape[16];
        std::snprintf(escape, sizeof escape, "\\udc%02x", static_cast<unsigned>(b & 0xFF));
        out += escape;
        i += 3;
        start = i;
    }
    flush(s.size());
    out += '"';
}

void dump_value(const ojson& v, std::string& out) {
    if (v.is_string()) {
        dump_string(v.get_ref<const std::string&>(), out);
    } else if (v.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : v.items()) {
            if (!first) out += ',';
            first = false;
            dump_string(key, out);
            out += ':';
            dump_value(item, out);
        }
        out += '}';
    } else if (v.is_array()) {
        out += '[';
        for (std::size_t k = 0; k < v.size(); ++k) {
            if (k) out += ',';
            dump_value(v[k], out);
        }
        out += ']';
    } else {
        // Numbers, booleans and null hold no text, so the library's form is used as it is.
        out += v.dump();
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of a "\uXXXX" at text[at] (the backslash), or -1.
long unit_at(std::string_view text, std::size_t at) {
    // The length is tested first, so the reads of the four digits below stay inside the text.
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    long v = 0;
    for (std::size_t k = 2; k < 6; ++k) {
        const int h = hex_value(text[at + k]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

// A lone "\udcXX" (XX 80…ff) cannot reach the library, which refuses lone
// surrogates: it goes through as "\u0000\u00XX" and is turned back into the
// byte's escape once parsed. A file name never holds U+0000, so nothing else
// takes that form.
constexpr char MARK = '\0';

std::string mark_lone_escapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool in_string = false;
    long previous_unit = -1;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (!in_string) {
            if (c == '"') in_string = true;
            out += c;
            ++i;
            continue;
        }
        if (c == '"') {
            in_string = false;
            // A surrogate pair cannot span two strings, so the memory of a high surrogate ends
            // with the string.
            previous_unit = -1;
            out += c;
            ++i;
        } else if (c == '\\' && i + 1 < text.size()) {
            const long unit = unit_at(text, i);
            const bool after_high = previous_unit >= 0xD800 && previous_unit <= 0xDBFF;
            if (unit >= 0xDC80 && unit <= 0xDCFF && !after_high) {
                char replacement[16];
                std::snprintf(replacement, sizeof replacement, "\\u0000\\u00%02lx", unit & 0xFF);
                out += replacement;
                previous_unit = -1;
                i += 6;
                continue;
            }
            const std::size_t len = unit >= 0 ? 6 : 2;
            out.append(text.substr(i, len));
            previous_unit = unit;
            i += len;
        } else {
            out += c;
            previous_unit = -1;
            ++i;
        }
    }
    return out;
}

std::string unmark(const std::string& s) {
    if (s.find(MARK) == std::string::npos) return s;
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        // The mark, then U+0080…U+00FF in UTF-8 (C2 or C3, then one byte).
        if (s[i] == MARK && i + 2 < s.size() && (s[i + 1] == '\xC2' || s[i + 1] == '\xC3')) {
            // The two low bits of C2 or C3 are the top bits of the byte: C3 A9 gives C0 | 29 = E9.
            const auto byte = static_cast<unsigned char>(((s[i + 1] & 0x03) << 6) | (s[i + 2] & 0x3F));
            out += escape_byte(byte);
            i += 3;
        } else {
            out += s[i++];
        }
    }
    return out;
}

void unmark_all(ojson& v) {
    if (v.is_string()) {
        // The new string is complete before the assignment replaces the one it was read from.
        v = unmark(v.get_ref<const std::string&>());
    } else if (v.is_structured()) {
        for (auto& item : v) unmark_all(item);
    }
}

}  // namespace

std::string dump_json_lossless(const ojson& value) {
    std::string out;
    dump_value(value, out);
    return out;
}

ojson parse_json_lossless(std::string_view text) {
    // Bounded depth, no duplicate keys, numbers as written: see parse_json_text.
    ojson v = parse_json_text(mark_lone_escapes(text));
    unmark_all(v);
    return v;
}

}  // namespace elvarin
