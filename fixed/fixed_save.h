#pragma once
#include <filesystem>

#include "imaging/image.h"

namespace elvarin {

// Normalises one fixed icon to 128 × 128 (margin 5 %) and writes it as PNG,
// whole or not at all, whatever the path's extension. Throws on failure.
void save_fixed_icon(const Image& icon, const std::filesystem::path& path);

}  // namespace elvarin
