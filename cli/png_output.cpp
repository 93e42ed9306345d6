/*
 * Sends a picture to a file or to stdout, and the result line to stdout unless the picture takes
 * it. Both functions need the same out, or JSON could land among the PNG bytes.
 */
#include "cli/png_output.h"

#include <iostream>

#include "cli/command.h"
#include "cli/standard_streams.h"
#include "imaging/codec.h"

namespace elvarin::cli {

bool is_standard_stream(const std::string& name) { return name == "-"; }

void write_png_output(const Image& picture, const std::string& out) {
    if (!is_standard_stream(out)) {
        write_png_file(picture, out);
        return;
    }
    const std::vector<std::uint8_t> bytes = encode_png(picture);
    write_standard_output({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

void print_result_line(const ojson& line, const std::string& out) {
    // On stderr, invalid UTF-8 is replaced rather than making dump throw.
    if (is_standard_stream(out))
        std::cerr << line.dump(-1, ' ', false, ojson::error_handler_t::replace) << '\n';
    else
        print_json_line(line);
}

}  // namespace elvarin::cli
