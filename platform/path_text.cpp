/*
 * Walks its input from left to right, taking a whole sequence or a single byte at a time, and
 * builds a new string from the pieces. valid_sequence decides which bytes may stay as they are,
 * while escape_byte and escaped_byte_at are the two halves of one encoding: one hides a stray byte
 * in text, the other finds it again. A path becomes text in path_to_utf8; from that text
 * utf8_to_path restores the bytes and name_text makes a readable name. No state is kept between
 * calls.
 */
#include "platform/path_text.h"

#include <cstdint>

namespace fs = std::filesystem;

namespace elvarin {

namespace {

// The length of the valid UTF-8 sequence at s[i], or 0.
std::size_t valid_sequence(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    // The shift leaves 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4, the payload bits of the lead
    // byte. For ASCII it loses bit 6, which is harmless: no range test below rejects a one-byte
    // value.
    std::uint32_t cp = c & (0xFF >> (len + 1));
    for (std::size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Rejecting surrogates is what makes escapes reversible. If a file name really holds ED B2 80,
    // each of its bytes is refused and escaped separately, so it cannot be mistaken for the escape
    // of 0x80.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    return len;
}

// Windows-1252 for 0x80…0x9F; the five bytes it leaves undefined keep their C1 code point.
constexpr char16_t CP1252_HIGH[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Needs byte >= 0x80, or the table index would be negative. Both calls in name_text ensure this,
// since valid_sequence accepts every ASCII byte. Values lie between 0x81 and 0x2122, so two or
// three bytes are enough: E9 gives C3 A9, and 80 (U+20AC) gives E2 82 AC.
void append_cp1252(std::string& out, unsigned char byte) {
    const std::uint32_t cp = byte < 0xA0 ? CP1252_HIGH[byte - 0x80] : byte;
    if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string name_text(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size();) {
        // The escape is looked for first because valid_sequence refuses it as a surrogate, and its
        // three bytes would then become three separate characters.
        if (const int b = escaped_byte_at(text, i); b >= 0) {
            append_cp1252(out, static_cast<unsigned char>(b));
            i += 3;
        } else if (const std::size_t len = valid_sequence(text, i)) {
            out.append(text, i, len);
            i += len;
        } else {
            append_cp1252(out, static_cast<unsigned char>(text[i]));
            ++i;
        }
    }
    return out;
}

std::string path_name_text(const fs::path& path) { return name_text(path_to_utf8(path)); }

std::string escape_byte(unsigned char byte) {
    // U+DC00 + byte in the three-byte form: ED, B2 or B3, then the low six bits.
    return {'\xED', static_cast<char>(byte < 0xC0 ? 0xB2 : 0xB3), static_cast<char>(0x80 | (byte & 0x3F))};
}

int escaped_byte_at(std::string_view text, std::size_t at) {
    if (at + 3 > text.size() || static_cast<unsigned char>(text[at]) != 0xED) return -1;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    if ((second != 0xB2 && second != 0xB3) || (third & 0xC0) != 0x80) return -1;
    // ED B3 A9 gives 0xC0 | 0x29 = 0xE9.
    return (second == 0xB2 ? 0x80 : 0xC0) | (third & 0x3F);
}

std::string path_to_utf8(const fs::path& path) {
#ifdef _WIN32
    const std::u8string u = path.u8string();
    return std::string(u.begin(), u.end());
#else
    const std::string& bytes = path.native();
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        if (const std::size_t len = valid_sequence(bytes, i)) {
            text.append(bytes, i, len);
            i += len;
        } else {
            // Only one byte is consumed after a failure, so a valid sequence starting at the next
            // byte is still found: E9 41 becomes ED B3 A9 41.
            text += escape_byte(static_cast<unsigned char>(bytes[i]));
            ++i;
        }
    }
    return text;
#endif
}

fs::path utf8_to_path(std::string_view text) {
#ifdef _WIN32
    return fs::path(std::u8string(text.begin(), text.end()));
#else
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const int b = escaped_byte_at(text, i); b >= 0) {
            bytes += static_cast<char>(b);
            i += 3;
        } else {
            // Everything that is not an escape is copied without being checked.
            bytes += text[i++];
        }
    }
    return fs::path(std::move(bytes));
#endif
}

std::string sanitize_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len != 0 && i + len <= s.size();
        if (ok && len > 1) {
            std::uint32_t cp = c & (0xFF >> (len + 1));
            for (std::size_t k = 1; k < len; ++k) {
                unsigned char cc = static_cast<unsigned char>(s[i + k]);
                if ((cc & 0xC0) != 0x80) { ok = false; break; }
                cp = (cp << 6) | (cc & 0x3F);
            }
            // Overlong forms, surrogates and values past U+10FFFF are invalid too.
            if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                       (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
                ok = false;
        }
        if (ok) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            // One U+FFFD is written for each refused byte, so an escape triple turns into three of
            // them.
            out += "\xEF\xBF\xBD";
            i += 1;
        }
    }
    return out;
}

bool name_ends_with_ci(const fs::path& path, std::string_view suffix) {
    const std::string name = path.filename().string();
    // Keeps the subtraction below from wrapping around. An empty suffix matches every name.
    if (name.size() < suffix.size()) return false;
    const std::string_view tail = std::string_view(name).substr(name.size() - suffix.size());
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (lower(tail[i]) != lower(suffix[i])) return false;
    return true;
}

}  // namespace elvarin
