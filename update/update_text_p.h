/*
 * ASCII-only trimming and lower-casing that ignore the locale, so the bytes of UTF-8 sequences
 * pass through unchanged.
 */
#pragma once
// Small text helpers private to the update check.
#include <string>
#include <string_view>

namespace elvarin::update_detail {

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The result is a view into the caller's characters and must not outlive them; text of only white
// space gives an empty view.
inline std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

}  // namespace elvarin::update_detail
