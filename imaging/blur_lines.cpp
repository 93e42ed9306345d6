/*
 * Runs the blur's passes along padded lines of float pixels, one line at a time or four together.
 * A row is converted by load_line, its ends are repeated by replicate_pads, and then line_pass or
 * box_pass_lines4 runs once per pass. The box filter slides a running sum along the line, while a
 * sampled kernel is summed afresh for each output. Both take skips in ascending order, ranges of
 * outputs known to be zero, and jump over them.
 */
#include "imaging/blur_lines_p.h"

#include <algorithm>

namespace elvarin::detail::blur {

namespace {

void fill_zero(px4* out, const Skip& k) {
    const px4 zero = {0, 0, 0, 0};
    // The hole keeps whatever the buffer held before, so the plan may only mark pixels that
    // nothing reads afterwards.
    if (k.hole_from < k.hole_to) {
        std::fill(out + k.from, out + k.hole_from, zero);
        std::fill(out + k.hole_to, out + k.to, zero);
    } else {
        std::fill(out + k.from, out + k.to, zero);
    }
}

void load_pixels(const std::uint8_t* src, px4* line, int from, int to) {
    int i = from;
    for (; i + 4 <= to; i += 4) load_pixels4(src + i * 4, line + i);
    for (; i < to; ++i) line[i] = load_pixel(src + i * 4);
}

// One pass along a line of pixels: n outputs, reading the input from l + 1
// pixels before the first to l + 1 after the last.
//   out[i] = norm (sum_{|k|<=l} in[i+k] + end (in[i-l-1] + in[i+l+1]))
void box_pass_line(const px4* in, px4* out, int n, const BoxKernel& k, const Skips& skips) {
    const int l = k.l;
    px4 sum = {0, 0, 0, 0};
    for (int j = -l; j <= l; ++j) sum += in[j];
    const float norm = k.norm, end = k.end * k.norm;
    auto next = skips.begin();
    for (int i = 0; i < n;) {
        if (next != skips.end() && i == next->from) {
            fill_zero(out, *next);
            i = next->to;
            ++next;
            // The sum is exactly zero here: with l = 2 and a skip ending at 10, output 9 covers
            // in[6..12], all zero, and output 10 sums in[8..12]. The reset also drops accumulated
            // rounding error.
            sum = px4{0, 0, 0, 0};
            continue;
        }
        const int stop = next != skips.end() ? next->from : n;
        for (; i < stop; ++i) {
            const px4 right = in[i + l + 1];
            out[i] = sum * norm + (in[i - l - 1] + right) * end;
            // Slides the window only after the output is written: with l = 2 and i = 5, in[3..7]
            // becomes in[4..8].
            sum += right - in[i - l];
        }
    }
}

// Outputs [from, to) of four lines at once: each running sum is a chain of
// dependent additions, and four independent chains keep the adders busy.
__attribute__((always_inline)) inline void box_lines4_span(const px4* const in[GROUP], px4* const out[GROUP], int from,
                                                           int to, const BoxKernel& k, px4* sums) {
    const int l = k.l;
    const px4 *i0 = in[0], *i1 = in[1], *i2 = in[2], *i3 = in[3];
    px4 *o0 = out[0], *o1 = out[1], *o2 = out[2], *o3 = out[3];
    // Named sums, not an array, so they live in registers.
    px4 s0 = sums[0], s1 = sums[1], s2 = sums[2], s3 = sums[3];
    const float norm = k.norm, end = k.end * k.norm;
    for (int i = from; i < to; ++i) {
        const int r = i + l + 1, q = i - l - 1, lv = i - l;
        const px4 r0 = i0[r], r1 = i1[r], r2 = i2[r], r3 = i3[r];
        o0[i] = s0 * norm + (i0[q] + r0) * end;
        o1[i] = s1 * norm + (i1[q] + r1) * end;
        o2[i] = s2 * norm + (i2[q] + r2) * end;
        o3[i] = s3 * norm + (i3[q] + r3) * end;
        s0 += r0 - i0[lv];
        s1 += r1 - i1[lv];
        s2 += r2 - i2[lv];
        s3 += r3 - i3[lv];
    }
    // Handed back as the windows of output `to`, so the next span can continue from there.
    sums[0] = s0;
    sums[1] = s1;
    sums[2] = s2;
    sums[3] = s3;
}

// A sampled kernel: out[i] = taps[0] in[i] + sum_j taps[j] (in[i-j] + in[i+j]).
void direct_pass_line(const px4* in, px4* out, int n, const std::vector<float>& taps, const Skips& zeros) {
    const int r = static_cast<int>(taps.size()) - 1;
    auto next = zeros.begin();
    for (int i = 0; i < n; ++i) {
        if (next != zeros.end() && i == next->from) {
            fill_zero(out, *next);
            // One short of the skip's end, because the loop's own increment adds the last step.
            i = next->to - 1;
            ++next;
            continue;
        }
        px4 acc = in[i] * taps[0];
        for (int j = 1; j <= r; ++j) acc += (in[i - j] + in[i + j]) * taps[j];
        out[i] = acc;
    }
}

}  // namespace

void load_line(const std::uint8_t* src, px4* line, int w, int reach, const Runs& zeros) {
    int i = 0;
    for (const Run& r : zeros) {
        // With a stretch [10, 40] and reach 3, output 12 is the last computed before the skip and
        // reads up to 15, so 16 to 34 stay unloaded.
        const int lo = std::max(1, r.a + 2 * reach), hi = std::min(w - 2, r.b - 2 * reach);
        if (lo > hi || lo < i) continue;
        load_pixels(src, line, i, lo);
        i = hi + 1;
    }
    load_pixels(src, line, i, w);
}

void box_pass_lines4(const px4* const in[GROUP], px4* const out[GROUP], int n, const BoxKernel& k,
                     const Skips* const skips[GROUP]) {
    const int l = k.l;
    px4 sums[GROUP];
    for (int r = 0; r < GROUP; ++r) {
        sums[r] = px4{0, 0, 0, 0};
        // A line that opens with a skip may sum leftover values here; the reset at the skip's end
        // discards them.
        for (int j = -l; j <= l; ++j) sums[r] += in[r][j];
    }
    std::size_t next[GROUP] = {};
    const Skip* current[GROUP] = {};
    for (int i = 0; i < n;) {
        int stop = n;
        bool all_skipping = true;
        for (int r = 0; r < GROUP; ++r) {
            const Skips& s = *skips[r];
            // Equality is enough, since each span stops at the nearest skip start or end and so
            // cannot step over one.
            if (!current[r] && next[r] < s.size() && s[next[r]].from == i) current[r] = &s[next[r]++];
            if (current[r]) {
                stop = std::min(stop, current[r]->to);
            } else {
                all_skipping = false;
                if (next[r] < s.size()) stop = std::min(stop, s[next[r]].from);
            }
        }
        // Leaving the sums behind is harmless when all four lines skip, as each is reset before
        // its line resumes.
        if (!all_skipping) box_lines4_span(in, out, i, stop, k, sums);
        i = stop;
        for (int r = 0; r < GROUP; ++r) {
            if (current[r] && current[r]->to == i) {
                // Must follow the span, which may have written over this line's skipped outputs.
                fill_zero(out[r], *current[r]);
                sums[r] = px4{0, 0, 0, 0};
                current[r] = nullptr;
            }
        }
    }
}

void line_pass(const Filter& f, const px4* in, px4* out, int n, const Skips& skips) {
    if (f.box) box_pass_line(in, out, n, f.k, skips);
    else direct_pass_line(in, out, n, f.taps, skips);
}

// Needs n of at least 1 and room for pad pixels on both sides of the line.
void replicate_pads(px4* line, int n, int pad) {
    for (int j = 1; j <= pad; ++j) {
        line[-j] = line[0];
        line[n - 1 + j] = line[n - 1];
    }
}

}  // namespace elvarin::detail::blur
