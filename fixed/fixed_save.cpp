#include "fixed/fixed_save.h"

#include <stdexcept>

#include "engine/normalize.h"
#include "fixed/renderer.h"
#include "imaging/codec.h"

namespace elvarin {

void save_fixed_icon(const Image& icon, const std::filesystem::path& path) {
    if (icon.empty()) throw std::invalid_argument("empty fixed icon");
    // The catalogue shows every icon at 128 px with its content filling the
    // square, so fixed icons go through the same crop as the animations.
    std::vector<Image> normalised = normalize_for_catalogue({icon}, FIXED_SZ, 0.05);
    if (normalised.size() != 1) throw std::runtime_error("normalisation of the fixed icon failed");
    write_png_file(normalised.front(), path);
}

}  // namespace elvarin
