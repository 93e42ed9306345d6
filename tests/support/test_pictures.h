#pragma once
// Small pictures made in the tests' own folders.
#include <cstdint>
#include <filesystem>

namespace elvarin::testing {

// A side × side PNG, transparent but for a block of (shade, 90, 200).
std::filesystem::path make_shaded_picture(const std::filesystem::path& path, int side, std::uint8_t shade);

}  // namespace elvarin::testing
