#pragma once
// The checkerboard under every preview, so transparent parts of an icon show.
#include "app/window_measures.h"
#include "imaging/image.h"

namespace elvarin {

inline constexpr Rgba CHECKER_BASE{14, 16, 22, 255};
inline constexpr Rgba CHECKER_SQUARE{24, 28, 38, 255};

// A size × size board: base colour, with TILE_SZ squares painted where
// x / 10 + y / 10 is even (the top-left square is painted).
Image checker_board(int size);

// Keeps the last board built; owned by one thread at a time.
class CheckerCache {
public:
    const Image& board(int size);

private:
    Image board_;
};

// The picture stretched to the board's size (Lanczos) over a copy of it.
Image compose_on_board(const Image& board, const Image& picture);

// The picture stretched to exactly size × size (Lanczos) over a copy of the
// cached board: an opaque size × size image.
Image compose_on_checker(CheckerCache& cache, const Image& picture, int size);

}  // namespace elvarin
