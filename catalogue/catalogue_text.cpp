/*
 * Works on text as code points instead of bytes, so accented letters and Unicode spaces are
 * handled whole. Each helper decodes its input, changes or drops code points, and encodes the rest
 * back to UTF-8.
 */
#include "catalogue/catalogue_text.h"

#include <cstdint>
#include <utf8proc.h>
#include <vector>

#include "platform/files.h"

namespace elvarin {

namespace {

// Sanitising first means invalid bytes in the input do not cut the text short at the first bad
// sequence.
std::vector<utf8proc_int32_t> decode(std::string_view text) {
    const std::string clean = sanitize_utf8(text);
    std::vector<utf8proc_int32_t> cps;
    cps.reserve(clean.size());
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(clean.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(clean.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        if (n <= 0) break;  // cannot happen after sanitising
        cps.push_back(cp);
        p += n;
        left -= n;
    }
    return cps;
}

void append(std::string& out, utf8proc_int32_t cp) {
    // Four bytes is the longest UTF-8 form of a code point.
    utf8proc_uint8_t buf[4];
    utf8proc_ssize_t n = utf8proc_encode_char(cp, buf);
    out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

// The control characters tested here are outside the Unicode separator categories, so they need
// their own ranges; the categories cover the others, such as the no-break space.
bool is_space(utf8proc_int32_t cp) {
    if ((cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20) || cp == 0x85) return true;
    const auto cat = utf8proc_category(cp);
    return cat == UTF8PROC_CATEGORY_ZS || cat == UTF8PROC_CATEGORY_ZL || cat == UTF8PROC_CATEGORY_ZP;
}

}  // namespace

// Text made only of spaces ends with b equal to e and gives an empty string.
std::string trim_text(std::string_view text) {
    const auto cps = decode(text);
    std::size_t b = 0, e = cps.size();
    while (b < e && is_space(cps[b])) ++b;
    while (e > b && is_space(cps[e - 1])) --e;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = b; i < e; ++i) append(out, cps[i]);
    return out;
}

// "GRIS CLAIR" becomes "Gris clair": capitals after the first character are lost.
std::string capitalize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool first = true;
    for (auto cp : decode(text)) {
        append(out, first ? utf8proc_totitle(cp) : utf8proc_tolower(cp));
        first = false;
    }
    return out;
}

std::string lower_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (auto cp : decode(text)) append(out, utf8proc_tolower(cp));
    return out;
}

}  // namespace elvarin
