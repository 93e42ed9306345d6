#pragma once
// What an SVG document may ask of the renderer. A small file can name an
// internal entity thousands of times or hold millions of elements; librsvg
// would then work for minutes and take gigabytes, so such documents are
// refused before it sees them.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace elvarin {

// Elements after entity expansion; real icons hold tens to a few thousand.
inline constexpr std::size_t MAX_SVG_ELEMENTS = 100'000;
// Text and attribute bytes after entity expansion (embedded pictures included).
inline constexpr std::size_t MAX_SVG_CONTENT_BYTES = 32u << 20;
// The file itself.
inline constexpr std::uintmax_t MAX_SVG_FILE_BYTES = 32u << 20;

// What rendering one document may take in the helper process: a real icon
// takes milliseconds, and one that needs seconds or a gigabyte at 256 px is
// not a picture we can use. One bad SVG in a batch costs at most this.
inline constexpr int SVG_RENDER_CPU_SECONDS = 3;
inline constexpr std::uint64_t SVG_RENDER_ADDRESS_SPACE_BYTES = 1ull << 30;
inline constexpr std::chrono::milliseconds SVG_RENDER_DEADLINE{5000};

enum class SvgComplexity { acceptable, too_complex };

// Walks the document with entities expanded, counting as it goes and stopping
// at the first limit, so the walk itself is bounded. A document that is not
// well-formed XML is left to the renderer to refuse with its own reason.
SvgComplexity svg_complexity(std::string_view document);

}  // namespace elvarin
