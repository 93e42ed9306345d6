// The extended box filter of Gwosdek et al. ("Theoretical foundations of
// Gaussian convolution by extended box filtering"): a box of 2l + 1 taps plus
// a fractional tap at each end, sized so that the three passes have exactly
// the Gaussian's variance, so the cost is the same at every sigma. Below
// DIRECT_SIGMA_MAX the boxes are too short to look Gaussian, and a sampled
// Gaussian kernel of a few taps is both exact and cheap.
#include "imaging/blur_plan_p.h"

#include <algorithm>
#include <cmath>

namespace elvarin::detail::blur {

namespace {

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

// The outputs of a pass of that reach whose whole window lies in a zero stretch.
void shrink_runs(Runs& runs, int by) {
    std::size_t kept = 0;
    for (const Run& r : runs)
        if (r.b - r.a >= 2 * by) runs[kept++] = {r.a + by, r.b - by};
    runs.resize(kept);
}

}  // namespace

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

bool nonzero_extents(const Image& img, std::vector<std::pair<int, int>>& rows, int& l, int& t, int& r, int& b) {
    const int w = img.width();
    rows.assign(static_cast<std::size_t>(img.height()), {-1, -1});
    l = w;
    r = -1;
    t = -1;
    b = -1;
    for (int y = 0; y < img.height(); ++y) {
        const std::uint8_t* p = img.row(y);
        int first = 0;
        while (first + 8 <= w && block_is_zero(p + first * 4)) first += 8;
        while (first < w && pixel_is_zero(p + first * 4)) ++first;
        if (first == w) continue;
        int last = w - 1;
        while (last - 8 >= first && block_is_zero(p + (last - 7) * 4)) last -= 8;
        while (pixel_is_zero(p + last * 4)) --last;
        rows[static_cast<std::size_t>(y)] = {first, last};
        if (t < 0) t = y;
        b = y;
        l = std::min(l, first);
        r = std::max(r, last);
    }
    return t >= 0;
}

void plan_skips(Runs runs, const Filter& f, int n, int pad, std::vector<Skips>& plan) {
    plan.resize(static_cast<std::size_t>(f.passes));
    for (int p = 1; p <= f.passes; ++p) {
        const int ext = pad - p * f.reach, outputs = n + 2 * ext;
        shrink_runs(runs, f.reach);
        Skips& k = plan[static_cast<std::size_t>(p - 1)];
        k.clear();
        for (const Run& r : runs) {
            Skip s{std::max(0, r.a + ext), std::min(outputs, r.b + ext + 1)};
            if (s.to <= s.from) continue;
            if (p < f.passes) {
                const int hole_from = std::max(s.from, r.a + 2 * f.reach + ext);
                const int hole_to = std::min(s.to, r.b - 2 * f.reach + ext + 1);
                if (hole_from < hole_to) {
                    s.hole_from = hole_from;
                    s.hole_to = hole_to;
                }
            }
            k.push_back(s);
        }
    }
}

void zero_pixel_runs(const std::uint8_t* p, int n, int pad, int first, int last, Runs& out) {
    out.clear();
    if (first > 0) out.push_back({-pad, first - 1});
    for (int i = first; i <= last;) {
        if (!pixel_is_zero(p + i * 4)) {
            ++i;
            continue;
        }
        int j = i + 1;  // first pixel after the stretch, at most `last`
        while (j + 8 <= last && block_is_zero(p + j * 4)) j += 8;
        while (pixel_is_zero(p + j * 4)) ++j;
        out.push_back({i, j - 1});
        i = j;
    }
    if (last < n - 1) out.push_back({last + 1, n - 1 + pad});
}

void strip_support(const Skips& last_pass, int w, ColumnBits* out, int strips) {
    for (int s = 0; s < strips; ++s) {
        const int width = std::min(STRIP_PIXELS, w - s * STRIP_PIXELS);
        out[s] = static_cast<ColumnBits>((1u << width) - 1);
    }
    for (const Skip& k : last_pass) {
        for (int x = k.from; x < k.to;) {
            const int s = x / STRIP_PIXELS, x0 = s * STRIP_PIXELS;
            const int upto = std::min(k.to - x0, STRIP_PIXELS);
            out[s] &= static_cast<ColumnBits>(~(((1u << upto) - 1) & ~((1u << (x - x0)) - 1)));
            x = x0 + upto;
        }
    }
}

void column_zero_runs(const ColumnBits* support, int strips, int x, int h, int pad, Runs& out) {
    out.clear();
    auto zero = [&](int y) { return !(support[static_cast<std::size_t>(y) * strips + x / STRIP_PIXELS] >> (x % STRIP_PIXELS) & 1); };
    for (int y = 0; y < h;) {
        if (!zero(y)) {
            ++y;
            continue;
        }
        int j = y + 1;
        while (j < h && zero(j)) ++j;
        out.push_back({y == 0 ? -pad : y, j == h ? h - 1 + pad : j - 1});
        y = j;
    }
}

}  // namespace elvarin::detail::blur
