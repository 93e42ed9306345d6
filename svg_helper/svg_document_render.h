#pragma once
// SVG rendering by librsvg, inside the calling process. Only the SVG helper
// program (and the tests and benchmarks that compare it with the helper's
// answers) link this: the programs of Elvarin render every SVG picture
// through rasterize_svg, in the helper, held to time and memory limits.
#include <filesystem>
#include <string_view>

#include "imaging/codec.h"

namespace elvarin {

// Thrown when the renderer cannot get the memory a document asks for.
struct SvgTooComplexError : ImageError {
    using ImageError::ImageError;
};

// The document fitted into width × height (librsvg keeps its aspect ratio and
// centres it) on transparency. `base_file` resolves the document's relative
// references as when the file itself is read (librsvg lets a document draw
// files of its own folder and below, nothing outside); empty allows none.
// External entities and DTDs are never loaded (see xml_resources.h).
Image render_svg_document(std::string_view document, int width, int height,
                          const std::filesystem::path& base_file = {});

}  // namespace elvarin
