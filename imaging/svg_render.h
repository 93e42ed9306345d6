#pragma once
// SVG rendering inside this process, by librsvg. Only the SVG helper program
// (and the fuzzing and benchmark programs) call this directly: pictures the
// user gives are rendered through rasterize_svg, in a child process held to
// time and memory limits.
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
// references as when the file itself is read; empty allows none.
Image render_svg_document(std::string_view document, int width, int height,
                          const std::filesystem::path& base_file = {});

// The helper program that renders documents for rasterize_svg, started as
// `elvarin-svg-render --worker` (see svg_helper/main.cpp for its requests).
// Answer statuses besides 0 (the pixels):
inline constexpr std::string_view SVG_HELPER_NAME = "elvarin-svg-render";
inline constexpr const char* SVG_HELPER_WORKER_FLAG = "--worker";
inline constexpr int SVG_HELPER_REFUSED = 1;      // the reason follows
inline constexpr int SVG_HELPER_USAGE = 2;        // a malformed request
inline constexpr int SVG_HELPER_TOO_COMPLEX = 3;  // out of memory

}  // namespace elvarin
