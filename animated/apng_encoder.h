#pragma once
// Our APNG encoder: an animated PNG that loops for ever, every frame shown for
// the same delay. After the first, each frame stores only the rectangle that
// differs from what the viewer shows, so that a viewer compositing the frames
// shows exactly ours. The same frames always give the same bytes.
#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace elvarin {

struct ApngWriteOptions {
    // Smaller files decoding to exactly the same pixels: every dispose and
    // blend operation is tried, and our own strongest deflate writes them.
    // Never larger than the default file (that one is kept when smaller).
    // Many times slower to write (see bench/apng_writers_bench.cpp).
    bool optimize = false;
};

// All frames must have the size of the first. delay_ms is written as
// delay_ms / 1000 s (at most 65535 ms). Throws std::invalid_argument for no
// frames or mismatched sizes, std::runtime_error when compression fails.
std::vector<std::uint8_t> encode_apng(const std::vector<Image>& frames, int delay_ms,
                                      const ApngWriteOptions& options = {});

}  // namespace elvarin
