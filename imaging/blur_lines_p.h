#pragma once
// The passes of the blur along lines of pixels (a row or a column turned into
// floats, its edge pixels repeated as far as the passes reach): the rows of
// every form, and the columns of the plain form. Private to imaging.
#include <cstdint>

#include "imaging/blur_plan_p.h"
#include "imaging/simd_p.h"

namespace elvarin::detail::blur {

// Converts a row of bytes into a line, except where the first pass never
// reads it: [a + 2 reach, b - 2 reach] of each zero stretch [a, b]. The
// first and last pixels are always read, since the repeated edges come from them.
void load_line(const std::uint8_t* src, px4* line, int w, int reach, const Runs& zeros);

void replicate_pads(px4* line, int n, int pad);

// One pass of the filter along a line: n outputs, reading reach pixels
// beyond each end of the input.
void line_pass(const Filter& f, const px4* in, px4* out, int n, const Skips& skips);

constexpr int GROUP = 4;

// box_pass_line on four lines, each with its own skips, with exactly its
// results. While only some lines are in a skip, all four are computed and
// those lines' outputs and sums are put right when their skip ends; where
// all four are, nothing is computed.
void box_pass_lines4(const px4* const in[GROUP], px4* const out[GROUP], int n, const BoxKernel& k,
                     const Skips* const skips[GROUP]);

}  // namespace elvarin::detail::blur
