/*
 * Turns the text of a file drop into paths: one pass collects the braced groups, a second cuts the
 * remainder at white space, and parse_drop_paths then keeps what names a regular file on disk.
 */
#include "app/drop_paths.h"

#include <filesystem>
#include <system_error>

namespace elvarin {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

void split_at_spaces(std::string_view s, std::vector<std::string>& out) {
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_space(s[i])) ++i;
        std::size_t j = i;
        while (j < s.size() && !is_space(s[j])) ++j;
        // j equals i when only trailing white space was left, so no empty piece is stored.
        if (j > i) out.emplace_back(s.substr(i, j - i));
        i = j;
    }
}

}  // namespace

std::vector<std::string> split_drop_text(std::string_view text) {
    const std::string_view s = trim(text);
    std::vector<std::string> paths;
    if (s.empty()) return paths;
    // Without a leading brace, braces mean nothing: "a {b c}" gives "a", "{b" and "c}".
    if (s.front() != '{') {
        split_at_spaces(s, paths);
        return paths;
    }
    // A group is "{", one or more characters other than "}", then "}"; an
    // opening brace with no such group after it stays in the remainder.
    std::string rest;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '{') {
            const std::size_t close = s.find('}', i + 1);
            if (close != std::string_view::npos && close > i + 1) {
                paths.emplace_back(s.substr(i + 1, close - i - 1));
                i = close + 1;
                continue;
            }
        }
        // "{a b} c" has stored "a b" by now and leaves " c" here, which becomes "c" below.
        rest.push_back(s[i]);
        ++i;
    }
    split_at_spaces(rest, paths);
    return paths;
}

std::vector<std::string> parse_drop_paths(std::string_view text) {
    std::vector<std::string> files;
    for (auto& p : split_drop_text(text)) {
        // With the error code, a path that cannot be examined counts as no file instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(std::filesystem::path(p), ec)) files.push_back(std::move(p));
    }
    return files;
}

}  // namespace elvarin
