#include "platform/json_format.h"

namespace elvarin {

std::string dump_json_crlf(const ojson& value) {
    const std::string lf = value.dump(2, ' ', false, ojson::error_handler_t::replace);
    std::string out;
    out.reserve(lf.size() + lf.size() / 16);
    // Raw line ends only come from the indentation: inside strings they are escaped.
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace elvarin
