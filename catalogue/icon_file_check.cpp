/*
 * Checks the bytes of an icon file in rising order of cost: the PNG signature, then for animated
 * icons the chunk list, then a real decode. Each failure throws with its own French text, and
 * returning normally means the file is accepted.
 */
#include "catalogue/icon_file_check.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "imaging/codec.h"

namespace elvarin {

namespace {

constexpr unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Each byte is widened before its shift, so a top byte of 0x80 or more does not overflow a signed
// int.
std::uint32_t big_endian_32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// An APNG announces its animation (acTL) before the first image data.
bool announces_animation(std::string_view png) {
    std::size_t pos = sizeof PNG_SIGNATURE;
    // Length and type take 8 bytes; with fewer left there is no further chunk to read.
    while (pos + 8 <= png.size()) {
        const auto* chunk = reinterpret_cast<const unsigned char*>(png.data() + pos);
        const std::uint64_t length = big_endian_32(chunk);
        if (std::memcmp(chunk + 4, "acTL", 4) == 0) return true;
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0) return false;
        // An IHDR chunk with 13 data bytes at position 8 moves pos by 25, to 33. The 64-bit length
        // keeps this sum from wrapping for the largest length field.
        pos += 12 + length;  // length, type, data, CRC
    }
    return false;
}

}  // namespace

void check_icon_file(std::string_view bytes, bool animated) {
    if (bytes.size() < sizeof PNG_SIGNATURE || std::memcmp(bytes.data(), PNG_SIGNATURE, sizeof PNG_SIGNATURE) != 0)
        throw std::runtime_error(animated ? "ce n'est pas une animation APNG" : "ce n'est pas une image PNG");
    if (animated && !announces_animation(bytes)) throw std::runtime_error("ce n'est pas une animation APNG (image PNG fixe)");
    try {
        // An APNG's default image is its first frame.
        (void)decode_png(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("image PNG illisible : ") + e.what());
    }
}

}  // namespace elvarin
