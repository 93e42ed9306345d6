/*
 * Matches "/"-separated paths against globs and walks the disk for the files a glob names. Pattern
 * and path are cut into parts, parts_match lines the two lists up, and part_matches compares one
 * pair of parts. expand_glob puts each regular file its walk meets through glob_matches, so both
 * ways in follow the same rules. Nothing is kept between calls.
 */
#include "project/picture_glob.h"

#include <algorithm>
#include <system_error>

#include "platform/path_text.h"

namespace elvarin {

namespace {

// Empty parts are dropped: "/a//b/" gives "a" and "b", so neither doubled nor outer slashes affect
// a match. The parts are views into the caller's text, which must outlive them.
std::vector<std::string_view> parts_of(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// One path part against one pattern part: "*", "?" and "[...]".
bool part_matches(std::string_view pattern, std::string_view text) {
    std::size_t p = 0, t = 0, star_p = std::string_view::npos, star_t = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star_p = p++;
            star_t = t;
            continue;
        }
        if (p < pattern.size() && pattern[p] == '[') {
            const std::size_t close = pattern.find(']', p + 1);
            if (close != std::string_view::npos) {
                const std::string_view set = pattern.substr(p + 1, close - p - 1);
                // "[!a-c]" takes "d" and refuses "b".
                const bool negate = !set.empty() && set[0] == '!';
                bool found = false;
                for (std::size_t i = negate ? 1 : 0; i < set.size(); ++i) {
                    // A "-" makes a range only between two characters. In "[a-]" the set has size
                    // 2 and i + 2 is 2, so "a" and "-" are compared one by one.
                    if (i + 2 < set.size() && set[i + 1] == '-') {
                        found = found || (text[t] >= set[i] && text[t] <= set[i + 2]);
                        i += 2;
                    } else {
                        found = found || text[t] == set[i];
                    }
                }
                if (found != negate) {
                    p = close + 1;
                    ++t;
                    continue;
                }
            }
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
            continue;
        }
        if (star_p == std::string_view::npos) return false;
        // On a mismatch the last "*" takes one character more and matching resumes right after it.
        // "*.svg" against "a.b.svg" gets past the "." at 1, fails on "b", and succeeds from the
        // "." at 3.
        p = star_p + 1;
        t = ++star_t;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool parts_match(const std::vector<std::string_view>& pattern, std::size_t pi, const std::vector<std::string_view>& path,
                 std::size_t ti) {
    if (pi == pattern.size()) return ti == path.size();
    if (pattern[pi] == "**") {
        for (std::size_t skip = ti; skip <= path.size(); ++skip)
            if (parts_match(pattern, pi + 1, path, skip)) return true;
        return false;
    }
    return ti < path.size() && part_matches(pattern[pi], path[ti]) && parts_match(pattern, pi + 1, path, ti + 1);
}

}  // namespace

bool has_wildcards(std::string_view pattern) { return pattern.find_first_of("*?[") != std::string_view::npos; }

bool glob_matches(std::string_view pattern, std::string_view path) {
    return parts_match(parts_of(pattern), 0, parts_of(path), 0);
}

std::vector<std::string> expand_glob(const std::filesystem::path& folder, std::string_view pattern) {
    if (!has_wildcards(pattern)) return {std::string(pattern)};
    // The walk starts at the longest part without wildcards, so "icons/*.svg" reads one folder.
    const std::vector<std::string_view> parts = parts_of(pattern);
    std::string fixed;
    std::size_t first_wild = 0;
    while (first_wild < parts.size() && !has_wildcards(parts[first_wild])) {
        fixed += std::string(parts[first_wild]) + "/";
        ++first_wild;
    }
    // parts_of lost the leading "/"; without it an absolute glob would be looked up under
    // `folder`.
    if (!pattern.empty() && pattern.front() == '/') fixed = "/" + fixed;
    const bool deep = std::find(parts.begin(), parts.end(), std::string_view("**")) != parts.end();
    const std::filesystem::path start = utf8_to_path(fixed).is_absolute() ? utf8_to_path(fixed) : folder / utf8_to_path(fixed);

    std::vector<std::string> found;
    std::error_code ec;
    const auto consider = [&](const std::filesystem::directory_entry& entry) {
        std::error_code type_ec;
        if (!entry.is_regular_file(type_ec)) return;
        const std::string relative = fixed + path_to_utf8(entry.path().lexically_relative(start));
        if (glob_matches(pattern, relative)) found.push_back(relative);
    };
    if (deep || parts.size() - first_wild > 1) {
        for (std::filesystem::recursive_directory_iterator it(start, ec), end; !ec && it != end; it.increment(ec))
            consider(*it);
    } else {
        for (std::filesystem::directory_iterator it(start, ec), end; !ec && it != end; it.increment(ec)) consider(*it);
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace elvarin
