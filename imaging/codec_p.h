#pragma once
// Per-format decoders behind decode_image_bytes; each checks the size its
// header claims against MAX_DECODE_PIXELS before allocating the picture.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "imaging/codec.h"
#include "platform/files.h"

namespace elvarin::detail {

Image decode_png_data(const std::uint8_t* data, std::size_t size);
Image decode_jpeg_data(const std::uint8_t* data, std::size_t size);
Image decode_webp_data(const std::uint8_t* data, std::size_t size);

// A picture file's bytes, read whole within max_bytes (regular files only,
// so a FIFO or a device never blocks or fills the memory); `check_head` as
// for read_file_bytes. Throws ImageError "Impossible de lire l'image NAME : reason".
std::string read_picture_file(const std::filesystem::path& path, std::uintmax_t max_bytes = MAX_PICTURE_FILE_BYTES,
                              const HeadCheck& check_head = nullptr);

// Throws ImageError when width × height is zero or above the decode cap.
void check_decode_size(std::uint64_t width, std::uint64_t height, const char* format);

}  // namespace elvarin::detail
