/*
 * Builds the checkerboard and blends pictures over it. The cached board is never drawn on: each
 * composition works on a copy, so one board serves many frames of the same size.
 */
#include "app/checker.h"

#include "app/window_measures.h"
#include "imaging/composite.h"
#include "imaging/resize.h"

namespace elvarin {

Image checker_board(int size) {
    Image board(size, size, CHECKER_BASE);
    for (int y = 0; y < size; y += TILE_SZ) {
        for (int x = 0; x < size; x += TILE_SZ) {
            // Tile (0,0) sums to 0 and is painted; tile (1,0) sums to 1 and keeps the base colour.
            if ((x / TILE_SZ + y / TILE_SZ) % 2 != 0) continue;
            // The size tests cut the last tiles short when size is not a multiple of TILE_SZ.
            for (int yy = y; yy < y + TILE_SZ && yy < size; ++yy)
                for (int xx = x; xx < x + TILE_SZ && xx < size; ++xx) board.set_pixel(xx, yy, CHECKER_SQUARE);
        }
    }
    return board;
}

const Image& CheckerCache::board(int size) {
    // A new size replaces the board in place, so a reference returned earlier then shows the new
    // one.
    if (board_.empty() || board_.width() != size || board_.height() != size) board_ = checker_board(size);
    return board_;
}

Image compose_on_board(const Image& board, const Image& picture) {
    Image out = board;
    if (picture.empty() || board.empty()) return out;
    const int w = board.width(), h = board.height();
    // A picture already at the board's size skips the resampling.
    const Image scaled = (picture.width() == w && picture.height() == h) ? picture : resize_lanczos(picture, w, h);
    alpha_composite(out, scaled, 0, 0);
    return out;
}

Image compose_on_checker(CheckerCache& cache, const Image& picture, int size) {
    return compose_on_board(cache.board(size), picture);
}

}  // namespace elvarin
