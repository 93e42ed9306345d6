#pragma once
// The catalogue normalisation shared by both engines: the content of a frame
// list cropped to one square and scaled to the catalogue's 128 × 128.
#include <optional>
#include <vector>

#include "imaging/image.h"

namespace elvarin {

// Crops every frame to the union of their visible content plus the margin,
// squared, and scales it to target × target. The input is left unchanged.
std::vector<Image> normalize_for_catalogue(const std::vector<Image>& frames, int target = 128,
                                           double margin_fraction = 0.05);

namespace detail {
// The normalisation's crop for these frames (nothing: no visible pixel), and
// one frame through it; together they give normalize_for_catalogue's frame.
std::optional<Rect> castrelle_square(const std::vector<Image>& frames, double margin_fraction = 0.05);
Image castrelle_frame(const Image& frame, const std::optional<Rect>& square, int target = 128);
}  // namespace detail

}  // namespace elvarin
