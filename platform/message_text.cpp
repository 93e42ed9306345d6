/*
 * Squeezes a message in one pass, holding back each space until text follows it.
 */
#include "platform/message_text.h"

#include "platform/path_text.h"

namespace elvarin {

std::string one_line_text(std::string_view text) {
    const std::string valid = sanitize_utf8(text);
    std::string out;
    out.reserve(valid.size());
    bool pending_space = false;
    for (const char c : valid) {
        // Where char is signed, UTF-8 bytes above 0x7f would otherwise pass for control
        // characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == ' ') {
            // False before any output, so leading blanks vanish.
            pending_space = !out.empty();
            continue;
        }
        if (pending_space) out += ' ';
        pending_space = false;
        out += c;
    }
    return out;
}

}  // namespace elvarin
