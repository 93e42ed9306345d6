#pragma once
// How a blur is planned: the kernel for a sigma, where a picture's pixels are
// zero, and from that which outputs of each pass are known to be zero and
// need no arithmetic. Shared by every form of the blur. Private to imaging.
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "imaging/image.h"

namespace elvarin::detail::blur {

constexpr int BOX_PASSES = 3;
constexpr double DIRECT_SIGMA_MAX = 2.0;

struct BoxKernel {
    int l = 0;          // whole taps on each side of the centre
    float end = 0;      // weight of the fractional tap at distance l + 1
    float norm = 1;     // 1 / total weight
    int reach() const { return l + 1; }
};

// Either BOX_PASSES extended boxes or one pass of a sampled Gaussian.
struct Filter {
    bool box = true;
    BoxKernel k;
    std::vector<float> taps;  // direct kernel: taps[j] is the weight at distance j
    int passes = BOX_PASSES;
    int reach = 1;            // how far one pass reads beyond the pixel
};

Filter filter_for(double sigma);

// Eight pixels at once.
inline bool block_is_zero(const std::uint8_t* p) {
    std::uint64_t w[4];
    std::memcpy(w, p, 32);
    return (w[0] | w[1] | w[2] | w[3]) == 0;
}

inline bool pixel_is_zero(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v == 0;
}

// The first and last pixels of each row with any non-zero byte ({-1, -1}
// for an empty row), and their bounding box: a transparent pixel may still
// carry colour, and every channel is blurred on its own.
bool nonzero_extents(const Image& img, std::vector<std::pair<int, int>>& rows, int& l, int& t, int& r, int& b);

// Exact zeros. An output whose whole window is zero is zero, and a running
// sum starts afresh after such a stretch: the exact Gaussian of an empty
// neighbourhood, rather than the rounding residue a running sum would carry
// through it. That is what lets a ring's empty middle, and the corners
// around it, be skipped in every pass, rows and columns alike. Where an
// output is zero is known from where the picture is, not from the values
// computed: each pass's zero stretches are the previous pass's shrunk by its
// reach.

// A stretch of a pass's outputs [from, to) that is zero. Within it,
// [hole_from, hole_to) is left unwritten where the next pass never reads it.
struct Skip {
    int from, to;
    int hole_from = 0, hole_to = 0;
};
using Skips = std::vector<Skip>;

// A stretch [a, b] (inclusive) of line positions where a pass's input is zero.
struct Run {
    int a, b;
};
using Runs = std::vector<Run>;

// The skips of every pass of one line (`n` pixels, `pad` repeated at each
// end) from the stretches where its pixels are zero. Pass p's output index i
// is line position i - (pad - p reach). After a zero stretch [a, b] of its
// input, the next pass reads no further in than a + 2 reach - 1 and from
// b - 2 reach + 1 on, so the middle is left unwritten; the last pass's
// output is read whole.
void plan_skips(Runs runs, const Filter& f, int n, int pad, std::vector<Skips>& plan);

// The stretches of zero pixels of a row of bytes whose first and last
// non-zero pixels are known, in line positions: a zero at either end
// carries on through the repeated edge pixels.
void zero_pixel_runs(const std::uint8_t* p, int n, int pad, int first, int last, Runs& out);

// Columns per vertical strip: the running sums of a whole strip stay in
// registers (eight AVX registers), and its rows stay in cache.
constexpr int STRIP_PIXELS = 16;
constexpr int STRIP_PAIRS = STRIP_PIXELS / 2;
constexpr std::uint16_t WHOLE_STRIP = 0xFFFF;

// Which of a strip's columns may be non-zero, one bit per column.
using ColumnBits = std::uint16_t;

// The columns of each strip that the last horizontal pass may leave non-zero.
void strip_support(const Skips& last_pass, int w, ColumnBits* out, int strips);

// The zero stretches of column x, from the strips' support, in line positions.
void column_zero_runs(const ColumnBits* support, int strips, int x, int h, int pad, Runs& out);

// Beyond passes × reach nothing can change; one more pixel keeps the
// region's border zero, so replicating it acts as the transparent
// surroundings while the image's own borders repeat their edge pixels.
inline int margin_of(const Filter& f) { return f.passes * f.reach + 1; }

}  // namespace elvarin::detail::blur
