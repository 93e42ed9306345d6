#include "cli/picture_input.h"

#include <cstdio>

namespace elvarin::cli {

PreparedImage load_picture(const Args&, const std::filesystem::path& input) {
    return prepare_source_image(input, SVG_RENDER_SIZE, stderr);
}

}  // namespace elvarin::cli
