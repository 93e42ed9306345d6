#pragma once
// What an SVG document may ask of the renderer. A small file can name an
// internal entity thousands of times or hold millions of elements; librsvg
// would then work for minutes and take gigabytes, so such documents are
// refused before it sees them. The check runs in the helper process, under
// the same limits as the rendering.
#include <cstddef>
#include <string_view>

namespace elvarin {

// Elements after entity expansion; real icons hold tens to a few thousand.
inline constexpr std::size_t MAX_SVG_ELEMENTS = 100'000;
// Text and attribute bytes after entity expansion (embedded pictures included).
inline constexpr std::size_t MAX_SVG_CONTENT_BYTES = 32u << 20;

enum class SvgComplexity {
    acceptable,
    too_complex,
    // An XInclude of a file as text: librsvg would draw the content of a file
    // beside the document (its own folder or below) into the icon.
    includes_file_text,
};

// Walks the document with internal entities expanded, counting as it goes
// and stopping at the first limit or text inclusion, so the walk itself is bounded. External
// entities and DTDs are never loaded. A document that is not well-formed
// XML is left to the renderer to refuse with its own reason.
SvgComplexity svg_complexity(std::string_view document);

}  // namespace elvarin
