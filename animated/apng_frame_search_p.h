#pragma once
// How the APNG writer stores each frame: the rectangle that differs from what
// the viewer already shows, the dispose and blend operations that make it
// smallest, its row filters and its compressed bytes. Private to the writer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/deflate.h"
#include "imaging/image.h"
#include "imaging/png_filter.h"

namespace elvarin::detail {

// What the viewer does with the canvas after a frame was shown, and how the
// frame's rectangle meets the canvas (the fcTL codes).
enum class Dispose : std::uint8_t { none = 0, background = 1, previous = 2 };
enum class Blend : std::uint8_t { source = 0, over = 1 };

struct StoredFrame {
    Rect box;
    Blend blend = Blend::source;
    Dispose dispose = Dispose::none;
    std::vector<std::uint8_t> pixels;  // box.width() × box.height() RGBA, rows packed
    FilterPlan filter = FilterPlan::none;
    std::vector<std::uint8_t> zlib;
};

struct SearchEffort {
    // Placements (dispose of the frame before, rectangle, blend) are ranked
    // by their size at this deflate level, or by their area when 0.
    int placement_level = 0;
    // Each placement is also scored with the best placement of the next frame.
    bool look_ahead = false;
    // Filter plans tried (ranked at deflate level 1, on every row or on a
    // band of them), for every frame or once, on the first frame, for the
    // whole animation.
    std::span<const FilterPlan> filter_plans;
    bool filter_per_frame = false;
    bool filter_on_band = false;
    int final_level = 6;  // a libdeflate level or DEFLATE_LEVEL_OPTIMAL
};

inline constexpr FilterPlan QUICK_FILTER_PLANS[] = {FilterPlan::none, FilterPlan::adaptive};

// Chosen by measurement over the ten effects on a logo, two icons and two
// photographs (see bench/apng_writers_bench.cpp). The default ranks
// placements by area and deflates at libdeflate's level 9: 5.4 % larger than
// apngasm's files (geometric mean; level 6 was 7 %) within a thirtieth of
// apngasm's time. Level 10, its first with a near-optimal parse, comes to
// 1.8 % but costs a sixteenth of apngasm's time, more than the frames
// themselves take to make; ranking placements by their deflated size or
// looking ahead gained under 0.3 % for twice the time. The optimised one
// tries every dispose and blend with a look-ahead and deflates with our own
// compressor; of the filter plans only "none" and "adaptive" are tried (the
// others won on a few frames of two effects only, by less than they cost in
// time).
inline constexpr SearchEffort PLAIN_EFFORT{0, false, QUICK_FILTER_PLANS, true, true, 9};
inline constexpr SearchEffort OPTIMIZED_EFFORT{1, true, QUICK_FILTER_PLANS, true, false, DEFLATE_LEVEL_OPTIMAL};

// Our parser costs many times libdeflate's level 9 for some 5 % less. On a
// catalogue frame (128 px, 66 KB of rows) that is well spent; a full-size
// animation at a wide margin (24 frames of 1.8 MB) took 7 s with it and takes
// 1.4 s with level 9 past this size, still 7 % smaller than the default file.
inline constexpr std::size_t OPTIMAL_PARSE_BYTES_MAX = 256 * 1024;

// Every frame stored so that a viewer compositing them in order shows exactly
// `frames` (the first one whole). Deterministic.
std::vector<StoredFrame> store_frames(const std::vector<Image>& frames, const SearchEffort& effort);

}  // namespace elvarin::detail
