#pragma once
// What the batch window's preview draws, without any widget: the pictures
// its workers compute off the interface thread. Every function takes all its
// inputs as arguments, so several may run at once on different threads.
#include <filesystem>
#include <vector>

#include "animated/anim_params.h"
#include "batch/batch_job.h"
#include "imaging/image.h"

namespace elvarin {

// The preview area of the batch window, in pixels.
inline constexpr int PREV_SZ = 220;
inline constexpr int BATCH_CHECKER_TILE = 8;
inline constexpr Rgba BATCH_CHECKER_LIGHT{38, 44, 56, 255};
inline constexpr Rgba BATCH_CHECKER_DARK{22, 26, 34, 255};
// The still icon is rendered larger than shown, so its curves stay smooth.
inline constexpr int BATCH_FIXED_RENDER_SZ = 512;

// PREV_SZ × PREV_SZ opaque board of 8 px squares, light where x / 8 + y / 8
// is even; the last row and column of squares are 4 px wide (220 = 27 × 8 + 4).
const Image& batch_checker_board();

// The picture reduced to fit PREV_SZ × PREV_SZ (aspect kept, never enlarged,
// Lanczos), centred over a copy of the board.
Image fit_on_batch_board(const Image& picture);

// The still framed icon of mode `fixed`: rendered at 512 px (or the picture
// alone squeezed to 372 × 372 at (70, 70) when the frame is off), reduced to
// PREV_SZ and laid over the board. Throws what loading or rendering throws.
Image render_batch_fixed_preview(const std::filesystem::path& picture, const BatchFixedParams& p,
                                 WhiteDetail white = WhiteDetail::clean);

// The 24 frames of mode `anim`, each already fitted over the board (empty
// when the generator gives nothing). Throws what loading or generating throws.
std::vector<Image> render_batch_anim_preview(const std::filesystem::path& picture, const AnimParams& p,
                                             WhiteDetail white = WhiteDetail::clean);

}  // namespace elvarin
