/*
 * Turns a command's picture options into arguments for the picture intake: load_picture takes the
 * --keep-white choice from white_detail_option and hands over stderr for the intake's messages.
 */
#include "cli/picture_input.h"

#include <cstdio>

namespace elvarin::cli {

PreparedImage load_picture(const Args& args, const std::filesystem::path& input) {
    return prepare_source_image(input, SVG_RENDER_SIZE, stderr, white_detail_option(args));
}

WhiteDetail white_detail_option(const Args& args) {
    return args.flag("keep-white") ? WhiteDetail::keep : WhiteDetail::clean;
}

std::string picture_options_usage() {
    return "  --keep-white      keep the picture's opaque near-white detail (white glyphs,\n"
           "                    page bodies) instead of clearing it";
}

}  // namespace elvarin::cli
