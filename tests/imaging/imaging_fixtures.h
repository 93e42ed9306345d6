#pragma once
// Small pictures for the imaging tests: ASCII masks and files in other formats.
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "imaging/image.h"

namespace elvarin::testing {

// One text row per image row: '#' where the pixel equals `on`, '.' where it is
// transparent, '?' otherwise.
std::string mask_of(const Image& img, Rgba on);
// The mask written as rows joined by '\n', e.g. "..#..\n.###.".
std::string rows(std::initializer_list<const char*> lines);

Image random_image(int w, int h, std::uint32_t seed, bool with_transparency = true);

std::vector<std::uint8_t> encode_jpeg_rgb(const Image& img, int quality = 95, bool grey = false);
std::vector<std::uint8_t> encode_webp_lossless(const Image& img);
std::vector<std::uint8_t> to_bytes(const std::string& s);
void write_bytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes);

}  // namespace elvarin::testing
