// Gaussian blur as three passes of an extended box filter (Gwosdek et al.,
// "Theoretical foundations of Gaussian convolution by extended box
// filtering"): a box of 2l + 1 taps plus a fractional tap at each end, sized
// so that the three passes have exactly the Gaussian's variance. The cost is
// the same at every sigma, and the filter's support is finite (3 (l + 1)),
// so only the pixels that can become non-zero are touched. Below
// DIRECT_SIGMA_MAX the boxes are too short to look Gaussian, and a sampled
// Gaussian kernel of a few taps is both exact and cheap.
#include "imaging/blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/simd_p.h"

namespace elvarin {

namespace {

constexpr int BOX_PASSES = 3;
constexpr double DIRECT_SIGMA_MAX = 2.0;

struct BoxKernel {
    int l = 0;          // whole taps on each side of the centre
    float end = 0;      // weight of the fractional tap at distance l + 1
    float norm = 1;     // 1 / total weight
    int reach() const { return l + 1; }
};

BoxKernel kernel_for(double sigma) {
    const double s2 = sigma * sigma / BOX_PASSES;  // variance of one pass
    BoxKernel k;
    k.l = static_cast<int>(std::floor((std::sqrt(12 * s2 + 1) - 1) / 2));
    const double l = k.l;
    const double alpha = (2 * l + 1) * (l * (l + 1) - 3 * s2) / (6 * (s2 - (l + 1) * (l + 1)));
    k.end = static_cast<float>(alpha);
    k.norm = static_cast<float>(1.0 / (2 * l + 1 + 2 * alpha));
    return k;
}

// Either BOX_PASSES extended boxes or one pass of a sampled Gaussian.
struct Filter {
    bool box = true;
    BoxKernel k;
    std::vector<float> taps;  // direct kernel: taps[j] is the weight at distance j
    int passes = BOX_PASSES;
    int reach = 1;            // how far one pass reads beyond the pixel
};

Filter filter_for(double sigma) {
    Filter f;
    if (sigma >= DIRECT_SIGMA_MAX) {
        f.k = kernel_for(sigma);
        f.reach = f.k.reach();
        return f;
    }
    f.box = false;
    f.passes = 1;
    f.reach = static_cast<int>(std::ceil(3.5 * sigma));
    std::vector<double> w(static_cast<std::size_t>(f.reach) + 1);
    double sum = 0;
    for (int j = 0; j <= f.reach; ++j) {
        w[j] = std::exp(-0.5 * j * j / (sigma * sigma));
        sum += j ? 2 * w[j] : w[j];
    }
    for (double v : w) f.taps.push_back(static_cast<float>(v / sum));
    return f;
}

// Bounding box of pixels with any non-zero byte: a transparent pixel may still
// carry colour, and every channel is blurred on its own.
bool nonzero_bbox(const Image& img, int& l, int& t, int& r, int& b) {
    l = img.width();
    r = -1;
    t = -1;
    b = -1;
    for (int y = 0; y < img.height(); ++y) {
        const std::uint8_t* p = img.row(y);
        int first = -1;
        for (int x = 0; x < img.width(); ++x) {
            std::uint32_t v;
            std::memcpy(&v, p + x * 4, 4);
            if (v) { first = x; break; }
        }
        if (first < 0) continue;
        int last = first;
        for (int x = img.width() - 1; x > first; --x) {
            std::uint32_t v;
            std::memcpy(&v, p + x * 4, 4);
            if (v) { last = x; break; }
        }
        if (t < 0) t = y;
        b = y;
        l = std::min(l, first);
        r = std::max(r, last);
    }
    return t >= 0;
}

using detail::px4;
using detail::load_pixel;
using detail::store_pixel;

// One pass along a line of pixels `step` apart: n outputs, reading the input
// from l + 1 pixels before the first to l + 1 after the last.
//   out[i] = norm (sum_{|k|<=l} in[i+k] + end (in[i-l-1] + in[i+l+1]))
void box_pass_line(const px4* in, px4* out, int n, const BoxKernel& k) {
    const int l = k.l;
    px4 sum = {0, 0, 0, 0};
    for (int j = -l; j <= l; ++j) sum += in[j];
    const float norm = k.norm, end = k.end * k.norm;
    for (int i = 0; i < n; ++i) {
        const px4 right = in[i + l + 1];
        out[i] = sum * norm + (in[i - l - 1] + right) * end;
        sum += right - in[i - l];
    }
}

// The same on four lines at once: each running sum is a chain of dependent
// additions, and four independent chains keep the adders busy.
void box_pass_lines4(const px4* const in[4], px4* const out[4], int n, const BoxKernel& k) {
    const int l = k.l;
    const px4 *i0 = in[0], *i1 = in[1], *i2 = in[2], *i3 = in[3];
    px4 *o0 = out[0], *o1 = out[1], *o2 = out[2], *o3 = out[3];
    // Named sums, not an array, so they live in registers.
    px4 s0 = {0, 0, 0, 0}, s1 = s0, s2 = s0, s3 = s0;
    for (int j = -l; j <= l; ++j) {
        s0 += i0[j];
        s1 += i1[j];
        s2 += i2[j];
        s3 += i3[j];
    }
    const float norm = k.norm, end = k.end * k.norm;
    for (int i = 0; i < n; ++i) {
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
}

void replicate_pads(px4* line, int n, int pad) {
    for (int j = 1; j <= pad; ++j) {
        line[-j] = line[0];
        line[n - 1 + j] = line[n - 1];
    }
}

// Two pixels side by side; with AVX one register, otherwise two.
typedef float px8 __attribute__((vector_size(32), aligned(16), may_alias));

// Vertical passes over a strip of `width` columns, rows `in_stride` and
// `out_stride` pixels apart: the running sums are a strip row wide and
// independent of each other, so the loop pipelines well. Built twice, and the
// AVX2 build is chosen at run time where the processor has it.
__attribute__((target_clones("avx2", "default")))
void box_pass_columns(const px4* in, std::ptrdiff_t in_stride, px4* out, std::ptrdiff_t out_stride, int rows, int width,
                      const BoxKernel& k, px4* sum) {
    const int l = k.l;
    const int pairs = width / 2;
    const bool odd = width % 2 != 0;
    px8* s8 = reinterpret_cast<px8*>(sum);
    for (int i = 0; i < width; ++i) sum[i] = px4{0, 0, 0, 0};
    for (int j = -l; j <= l; ++j) {
        const px4* r = in + j * in_stride;
        for (int i = 0; i < width; ++i) sum[i] += r[i];
    }
    const float norm = k.norm, end = k.end * k.norm;
    for (int y = 0; y < rows; ++y) {
        const px4* c = in + y * in_stride;
        const px4* far_up = c - (l + 1) * in_stride;
        const px4* far_down = c + (l + 1) * in_stride;
        const px4* leaving = c - l * in_stride;
        px4* o = out + y * out_stride;
        const px8* up8 = reinterpret_cast<const px8*>(far_up);
        const px8* down8 = reinterpret_cast<const px8*>(far_down);
        const px8* leave8 = reinterpret_cast<const px8*>(leaving);
        px8* o8 = reinterpret_cast<px8*>(o);
        for (int i = 0; i < pairs; ++i) {
            o8[i] = s8[i] * norm + (up8[i] + down8[i]) * end;
            s8[i] += down8[i] - leave8[i];
        }
        if (odd) {
            const int i = width - 1;
            o[i] = sum[i] * norm + (far_up[i] + far_down[i]) * end;
            sum[i] += far_down[i] - leaving[i];
        }
    }
}

void direct_pass_line(const px4* in, px4* out, int n, const std::vector<float>& taps) {
    const int r = static_cast<int>(taps.size()) - 1;
    for (int i = 0; i < n; ++i) {
        px4 acc = in[i] * taps[0];
        for (int j = 1; j <= r; ++j) acc += (in[i - j] + in[i + j]) * taps[j];
        out[i] = acc;
    }
}

void direct_pass_columns(const px4* in, std::ptrdiff_t in_stride, px4* out, std::ptrdiff_t out_stride, int rows, int width,
                         const std::vector<float>& taps) {
    const int r = static_cast<int>(taps.size()) - 1;
    for (int y = 0; y < rows; ++y) {
        const px4* c = in + y * in_stride;
        px4* o = out + y * out_stride;
        for (int i = 0; i < width; ++i) o[i] = c[i] * taps[0];
        for (int j = 1; j <= r; ++j) {
            const px4* up = c - j * in_stride;
            const px4* down = c + j * in_stride;
            const float t = taps[j];
            for (int i = 0; i < width; ++i) o[i] += (up[i] + down[i]) * t;
        }
    }
}

void line_pass(const Filter& f, const px4* in, px4* out, int n) {
    if (f.box) box_pass_line(in, out, n, f.k);
    else direct_pass_line(in, out, n, f.taps);
}

void column_pass(const Filter& f, const px4* in, std::ptrdiff_t in_stride, px4* out, std::ptrdiff_t out_stride, int rows,
                 int width, px4* sum) {
    if (f.box) box_pass_columns(in, in_stride, out, out_stride, rows, width, f.k, sum);
    else direct_pass_columns(in, in_stride, out, out_stride, rows, width, f.taps);
}

void replicate_rows(px4* first_row, int rows, int pad, int width) {
    const std::size_t bytes = sizeof(px4) * static_cast<std::size_t>(width);
    for (int j = 1; j <= pad; ++j) {
        std::memcpy(first_row - static_cast<std::ptrdiff_t>(j) * width, first_row, bytes);
        std::memcpy(first_row + static_cast<std::ptrdiff_t>(rows - 1 + j) * width, first_row + static_cast<std::ptrdiff_t>(rows - 1) * width, bytes);
    }
}

bool row_is_empty(const std::uint8_t* p, int pixels) {
    for (int i = 0; i < pixels; i += 2) {
        std::uint64_t v = 0;
        std::memcpy(&v, p + i * 4, i + 1 < pixels ? 8 : 4);
        if (v) return false;
    }
    return true;
}

// Columns per vertical strip: a strip of a 700-row region in two buffers stays
// within a core's L2 cache.
constexpr int STRIP_PIXELS = 32;

// Working memory kept per thread between blurs. A frame's glow layers are blurred
// one after another, and fresh multi-megabyte buffers would each cost the
// system's page mapping and zeroing again (a large share of an animation's time).
// Contents are not kept: every caller writes before it reads.
class Scratch {
public:
    px4* get(std::size_t n) {
        if (n > capacity_) {
            buf_ = std::make_unique_for_overwrite<px4[]>(n);
            capacity_ = n;
        }
        return buf_.get();
    }

private:
    std::unique_ptr<px4[]> buf_;
    std::size_t capacity_ = 0;
};

enum ScratchSlot { REGION, LINES, COLUMN_A, COLUMN_B, SUMS, SLOT_COUNT };

px4* scratch(ScratchSlot slot, std::size_t n) {
    thread_local Scratch pool[SLOT_COUNT];
    return pool[slot].get(n);
}

}  // namespace

void gaussian_blur(Image& img, double sigma) {
    if (!(sigma > 0) || img.empty()) return;
    int left, top, right, bottom;
    if (!nonzero_bbox(img, left, top, right, bottom)) return;
    const Filter f = filter_for(sigma);
    // Beyond passes × reach nothing can change; one more pixel keeps the
    // region's border zero, so replicating it acts as the transparent
    // surroundings while the image's own borders repeat their edge pixels.
    const int margin = f.passes * f.reach + 1;
    left = std::max(0, left - margin);
    top = std::max(0, top - margin);
    right = std::min(img.width() - 1, right + margin);
    bottom = std::min(img.height() - 1, bottom + margin);
    const int w = right - left + 1, h = bottom - top + 1;
    // The edge pixels are repeated once, before the first pass, as far as the
    // passes reach; each pass then yields a shorter valid run, the last
    // one exactly the region. That is the Gaussian of the edge-extended
    // picture, not a re-extension of each intermediate result.
    const int reach = f.reach;
    const int pad = f.passes * reach;

    // Horizontal passes, one row at a time in two padded line buffers.
    // The region keeps `pad` extra rows above and below for the vertical passes.
    // Left uninitialised: every row is written below, empty ones with zeros.
    px4* const region = scratch(REGION, static_cast<std::size_t>(w) * (h + 2 * pad)) + static_cast<std::size_t>(pad) * w;
    constexpr int GROUP = 4;
    const std::size_t line_len = static_cast<std::size_t>(w + 2 * pad);
    px4* const lines = scratch(LINES, line_len * 2 * GROUP);
    int group_rows[GROUP];
    int group_size = 0;
    // Runs the passes on the rows gathered so far: four at a time with the
    // box filter, one by one otherwise.
    auto flush = [&] {
        px4* a[GROUP];
        px4* b[GROUP];
        for (int r = 0; r < group_size; ++r) {
            a[r] = lines + line_len * (2 * r) + pad;
            b[r] = lines + line_len * (2 * r + 1) + pad;
            const std::uint8_t* src = img.row(top + group_rows[r]) + static_cast<std::size_t>(left) * 4;
            for (int i = 0; i < w; ++i) a[r][i] = load_pixel(src + i * 4);
            replicate_pads(a[r], w, pad);
        }
        for (int p = 1; p <= f.passes; ++p) {
            const int ext = pad - p * reach;  // pixels still valid beyond each end
            const bool last = p == f.passes;
            if (f.box && group_size == GROUP) {
                const px4* in[GROUP];
                px4* out[GROUP];
                for (int r = 0; r < GROUP; ++r) {
                    in[r] = a[r] - ext;
                    out[r] = last ? region + static_cast<std::size_t>(group_rows[r]) * w : b[r] - ext;
                }
                box_pass_lines4(in, out, w + 2 * ext, f.k);
            } else {
                for (int r = 0; r < group_size; ++r)
                    line_pass(f, a[r] - ext, last ? region + static_cast<std::size_t>(group_rows[r]) * w : b[r] - ext, w + 2 * ext);
            }
            for (int r = 0; r < group_size; ++r) std::swap(a[r], b[r]);
        }
        group_size = 0;
    };
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = img.row(top + y) + static_cast<std::size_t>(left) * 4;
        if (row_is_empty(src, w)) {  // an empty row stays empty across the row
            std::memset(static_cast<void*>(region + static_cast<std::size_t>(y) * w), 0, sizeof(px4) * w);
            continue;
        }
        group_rows[group_size++] = y;
        if (group_size == GROUP) flush();
    }
    flush();

    // Vertical passes, strip by strip: the first reads the region in place,
    // the others work in two strip buffers that stay in cache.
    replicate_rows(region, h, pad, w);
    const int strip_max = std::min(w, STRIP_PIXELS);
    const std::size_t column_len = (static_cast<std::size_t>(h) + 2 * pad) * strip_max;
    px4* const col_a = scratch(COLUMN_A, column_len);
    px4* const col_b = scratch(COLUMN_B, column_len);
    px4* const sums = scratch(SUMS, static_cast<std::size_t>(strip_max));
    for (int x0 = 0; x0 < w; x0 += STRIP_PIXELS) {
        const int sw = std::min(STRIP_PIXELS, w - x0);
        px4* a = col_a + static_cast<std::size_t>(pad) * sw;
        px4* b = col_b + static_cast<std::size_t>(pad) * sw;
        std::ptrdiff_t ext = pad - reach;
        column_pass(f, region + x0 - ext * w, w, a - ext * sw, sw, h + 2 * static_cast<int>(ext), sw, sums);
        for (int p = 2; p <= f.passes; ++p) {
            ext = pad - p * reach;
            column_pass(f, a - ext * sw, sw, b - ext * sw, sw, h + 2 * static_cast<int>(ext), sw, sums);
            std::swap(a, b);
        }
        for (int y = 0; y < h; ++y) {
            std::uint8_t* dst = img.row(top + y) + static_cast<std::size_t>(left + x0) * 4;
            const px4* s = a + static_cast<std::size_t>(y) * sw;
            for (int i = 0; i < sw; ++i) store_pixel(dst + i * 4, s[i]);
        }
    }
}

}  // namespace elvarin
