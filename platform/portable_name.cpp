/*
 * Rewrites names so that Windows accepts them and detects control characters. A whole name goes
 * through three steps in a fixed order: forbidden characters, trailing dots and spaces, then
 * reserved device names.
 */
#include "platform/portable_name.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace elvarin {

namespace {

// Takes an unsigned char so that the bytes of non-ASCII UTF-8 do not look negative and fall below
// 0x20.
bool forbidden(unsigned char c) {
    return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
}

bool is_reserved_device(std::string_view base) {
    static constexpr std::array<std::string_view, 4> plain{"CON", "PRN", "AUX", "NUL"};
    std::string upper;
    for (char c : base) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (auto r : plain)
        if (upper == r) return true;
    // Exactly one digit from 1 to 9 must follow, so "COM0" and "COM10" are ordinary names.
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' && upper[3] <= '9';
}

}  // namespace

bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // C1 controls, U+0080 to U+009F: C2 80 to C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

std::string portable_name_characters(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (forbidden(static_cast<unsigned char>(c))) c = '_';
    return out;
}

std::string portable_file_name(std::string_view name) {
    std::string out = portable_name_characters(name);
    // Done before the device test: "CON." becomes "CON_", which is no longer reserved.
    for (auto i = out.size(); i > 0 && (out[i - 1] == '.' || out[i - 1] == ' '); --i) out[i - 1] = '_';
    // The base ends at the first dot, or at the end when there is none: "con.tar.gz" becomes
    // "con_.tar.gz".
    const std::size_t base_end = std::min(out.find('.'), out.size());
    if (!is_reserved_device(std::string_view(out).substr(0, base_end))) return out;
    return out.substr(0, base_end) + "_" + out.substr(base_end);
}

}  // namespace elvarin
