#pragma once
// The PNG container on the writer side: signature, chunks with their CRC and
// the IHDR header, shared by the still and the animated writer.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace elvarin {

// PNG colour types (bit depth always 8).
enum class PngColour : std::uint8_t { grey = 0, rgb = 2, palette = 3, grey_alpha = 4, rgba = 6 };

// A new stream holding the 8-byte signature.
std::vector<std::uint8_t> png_signature();
void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v);
void put_be16(std::vector<std::uint8_t>& out, std::uint16_t v);
// Appends one chunk: length, type, data, CRC over type and data.
void put_png_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data, std::size_t size);
inline void put_png_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::vector<std::uint8_t>& data) {
    put_png_chunk(out, type, data.data(), data.size());
}
// IHDR for an 8-bit, non-interlaced image.
void put_png_header(std::vector<std::uint8_t>& out, int width, int height, PngColour colour);

}  // namespace elvarin
