/*
 * Strips accents by decomposing the text with utf8proc and copying only the characters that are
 * not combining marks.
 */
#include <cstdlib>
#include <utf8proc.h>

#include "i18n/strip_accents.h"
#include "platform/files.h"

namespace elvarin {

std::string strip_accents(std::string_view text) {
    if (text.empty()) return {};
    // utf8proc refuses invalid UTF-8 outright; a stray byte must not lose the whole text.
    const std::string clean = sanitize_utf8(text);
    utf8proc_uint8_t* decomposed = nullptr;
    // On success n is the length in bytes and `decomposed` is a malloc'ed buffer, released with
    // std::free below.
    const utf8proc_ssize_t n =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(clean.data()), static_cast<utf8proc_ssize_t>(clean.size()),
                     &decomposed, static_cast<utf8proc_option_t>(UTF8PROC_COMPAT | UTF8PROC_DECOMPOSE));
    // A failed decomposition gives the sanitized text with its accents kept.
    if (n < 0) return clean;
    std::string out;
    out.reserve(static_cast<std::size_t>(n));
    const utf8proc_uint8_t* p = decomposed;
    utf8proc_ssize_t left = n;
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        const utf8proc_ssize_t len = utf8proc_iterate(p, left, &cp);
        if (len <= 0) break;
        // "é" arrives as "e" and U+0301: the first has class 0 and is copied, the second has class
        // 230 and is dropped.
        if (utf8proc_get_property(cp)->combining_class == 0) out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(len));
        p += len;
        left -= len;
    }
    std::free(decomposed);
    return out;
}

}  // namespace elvarin
