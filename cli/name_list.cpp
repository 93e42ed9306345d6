/*
 * Reads a whole list into memory, then splits it into names at newlines or NUL bytes. Size and
 * stray NUL bytes are checked before any splitting, so a bad list gives an exception and no
 * partial result.
 */
#include "cli/name_list.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace elvarin::cli {

namespace {

constexpr std::size_t MAX_LIST_BYTES = 256u << 20;

std::string read_all(const std::string& file) {
    std::string bytes;
    char buffer[1 << 16];
    const auto grow = [&](std::size_t n) {
        bytes.append(buffer, n);
        // Checked after each chunk, so an endless input stops at most 64 KiB past the limit;
        // exactly 268435456 bytes still pass.
        if (bytes.size() > MAX_LIST_BYTES) throw std::runtime_error("the list " + file + " is larger than 256 MB");
    };
    if (file == "-") {
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) grow(n);
        if (std::ferror(stdin)) throw std::runtime_error("cannot read the list from standard input");
        return bytes;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the list " + file);
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) grow(static_cast<std::size_t>(in.gcount()));
    // Reaching the end of the file sets eofbit and failbit but not badbit, so a normal end does
    // not throw.
    if (in.bad()) throw std::runtime_error("cannot read the list " + file);
    return bytes;
}

}  // namespace

std::vector<std::string> read_name_list(const std::string& file, bool nul_separated) {
    const std::string bytes = read_all(file);
    const char separator = nul_separated ? '\0' : '\n';
    if (!nul_separated && bytes.find('\0') != std::string::npos)
        throw std::runtime_error("the list " + file + " holds a NUL byte: NUL-separated lists need -0");
    std::vector<std::string> names;
    std::size_t start = 0;
    // A list "a", empty line, "b" with a final newline splits into four entries, two of them empty
    // and dropped. A last name without a newline ends at the end of the bytes.
    while (start <= bytes.size()) {
        std::size_t end = bytes.find(separator, start);
        if (end == std::string::npos) end = bytes.size();
        std::string_view name(bytes.data() + start, end - start);
        // Lines only: in a NUL-separated list a final carriage return belongs to the name.
        if (!nul_separated && !name.empty() && name.back() == '\r') name.remove_suffix(1);
        if (!name.empty()) names.emplace_back(name);
        start = end + 1;
    }
    return names;
}

}  // namespace elvarin::cli
