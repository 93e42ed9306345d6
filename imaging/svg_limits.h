#pragma once
// What one SVG picture may cost. Its document is read here and handed to the
// helper program, which checks it (svg_helper/svg_complexity.h) and renders
// it held to the limits below.
#include <chrono>
#include <cstdint>

namespace elvarin {

// The file itself.
inline constexpr std::uintmax_t MAX_SVG_FILE_BYTES = 32u << 20;

// What rendering one document may take in the helper process: a real icon
// takes milliseconds, and one that needs seconds or a gigabyte at 256 px is
// not a picture we can use. One bad SVG in a batch costs at most this.
inline constexpr int SVG_RENDER_CPU_SECONDS = 3;
inline constexpr std::uint64_t SVG_RENDER_ADDRESS_SPACE_BYTES = 1ull << 30;
inline constexpr std::chrono::milliseconds SVG_RENDER_DEADLINE{5000};

// Throws ImageError unless width × height is a size the renderer is asked for
// (both at least 1, within MAX_DECODE_PIXELS).
void check_svg_render_size(int width, int height);

}  // namespace elvarin
