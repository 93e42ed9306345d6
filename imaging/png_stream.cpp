/*
 * Builds a PNG byte stream by appending big-endian numbers and framed chunks to the caller's
 * vector, so calls must follow file order, signature first.
 */
#include "imaging/png_stream.h"

#include <libdeflate.h>

namespace elvarin {

std::vector<std::uint8_t> png_signature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}; }

// Most significant byte first: 13 is appended as 0, 0, 0, 13.
void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

void put_be16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

void put_png_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data, std::size_t size) {
    put_be32(out, static_cast<std::uint32_t>(size));
    // An offset, not a pointer, since the inserts below may reallocate; it lies past the length,
    // which the CRC leaves out.
    const std::size_t start = out.size();
    // Four of the five chars: the terminating NUL stays out.
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    put_be32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

void put_png_header(std::vector<std::uint8_t>& out, int width, int height, PngColour colour) {
    // Collected apart because the chunk's length, here 4 + 4 + 5 = 13, is written before its data.
    std::vector<std::uint8_t> ihdr;
    put_be32(ihdr, static_cast<std::uint32_t>(width));
    put_be32(ihdr, static_cast<std::uint32_t>(height));
    // bit depth 8, colour type, deflate, adaptive filtering, no interlace
    ihdr.insert(ihdr.end(), {8, static_cast<std::uint8_t>(colour), 0, 0, 0});
    put_png_chunk(out, "IHDR", ihdr);
}

}  // namespace elvarin
