/*
 * Turns a picture file into the image the rest of the program works from, and prints a line about
 * any white detail found. prepare_source_image drives the steps in order: an SVG is rasterised,
 * while other files are decoded and shrunk; the result then goes through the white-detail pass,
 * whose ratio decides whether a console line is written. Shrinking comes before that pass, so the
 * ratio is measured on the reduced pixels. The functions share no state; each works on its
 * arguments and returns new values.
 */
#include "imaging/picture_intake.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/codec.h"
#include "imaging/composite.h"
#include "imaging/resize.h"
#include "platform/files.h"

namespace elvarin {

namespace {

// Averages blocks of kx × ky pixels on premultiplied alpha (the last block of
// a row or column may be smaller). Used before the Lanczos step so a large
// photograph costs a few passes instead of a kernel hundreds of taps wide.
Image reduce_by_blocks(const Image& src, int kx, int ky) {
    // Rounded up so leftover columns and rows get a block: 1000 columns at kx = 7 give 143 blocks,
    // the last holding 6. Each block thus covers at least one pixel, which keeps the division by n
    // below valid.
    const int w = (src.width() + kx - 1) / kx, h = (src.height() + ky - 1) / ky;
    Image out(w, h);
    // One block row is summed at a time. A pixel adds up to 255 × 255 = 65025, so 32 bits could
    // overflow beyond 66051 pixels in a block.
    std::vector<std::uint64_t> acc(static_cast<std::size_t>(w) * 4);
    std::vector<std::uint32_t> count(static_cast<std::size_t>(w));
    for (int oy = 0; oy < h; ++oy) {
        std::fill(acc.begin(), acc.end(), 0);
        std::fill(count.begin(), count.end(), 0);
        const int y1 = std::min(src.height(), (oy + 1) * ky);
        for (int y = oy * ky; y < y1; ++y) {
            const std::uint8_t* p = src.row(y);
            for (int x = 0; x < src.width(); ++x, p += 4) {
                const std::size_t o = static_cast<std::size_t>(x / kx);
                const std::uint64_t a = p[3];
                acc[o * 4] += p[0] * a;
                acc[o * 4 + 1] += p[1] * a;
                acc[o * 4 + 2] += p[2] * a;
                acc[o * 4 + 3] += a;
                ++count[o];
            }
        }
        std::uint8_t* d = out.row(oy);
        for (int ox = 0; ox < w; ++ox, d += 4) {
            const std::uint64_t a = acc[static_cast<std::size_t>(ox) * 4 + 3];
            const std::uint64_t n = count[static_cast<std::size_t>(ox)];
            d[3] = static_cast<std::uint8_t>((a + n / 2) / n);
            // A fully transparent block has no colour to recover and would divide by zero; its
            // colour bytes stay 0 from the image's default fill.
            if (a == 0) continue;
            for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((acc[static_cast<std::size_t>(ox) * 4 + c] + a / 2) / a);
        }
    }
    return out;
}

Image reduce_to_fit(const Image& img) {
    const Point target = fitted_size(img.width(), img.height());
    if (target.x == img.width() && target.y == img.height()) return img;
    // Whole-factor shrink first, leaving the Lanczos step at least a factor of 2.
    const int kx = std::max(1, img.width() / target.x / 2), ky = std::max(1, img.height() / target.y / 2);
    // For 4000 × 3000 the target is 256 × 192 and both factors are 15 / 2 = 7, so the blocks give
    // 572 × 429 and Lanczos does the remaining 2.2. Below a factor of 4 the block step is skipped.
    if (kx > 1 || ky > 1) return resize_lanczos(reduce_by_blocks(img, kx, ky), target.x, target.y);
    return resize_lanczos(img, target.x, target.y);
}

}  // namespace

// The longer side becomes max_side and the other follows, rounded: 1000 × 300 gives 256 × 77. For
// 2000 × 3 the short side rounds to 0 and is raised to 1.
Point fitted_size(int w, int h, int max_side) {
    if (w <= max_side && h <= max_side) return {w, h};
    if (w >= h) {
        const long short_side = std::lround(static_cast<double>(h) * max_side / w);
        return {max_side, static_cast<int>(std::max(1L, short_side))};
    }
    const long short_side = std::lround(static_cast<double>(w) * max_side / h);
    return {static_cast<int>(std::max(1L, short_side)), max_side};
}

WhiteNoiseResult clean_white_detail(const Image& img, bool auto_fix) {
    std::size_t opaque = 0, white = 0;
    const std::uint8_t* p = img.data();
    const std::size_t n = img.byte_size();
    for (std::size_t i = 0; i < n; i += 4) {
        if (p[i + 3] < WHITE_NOISE_ALPHA_MIN) continue;
        ++opaque;
        if (p[i] >= WHITE_NOISE_RGB_MIN && p[i + 1] >= WHITE_NOISE_RGB_MIN && p[i + 2] >= WHITE_NOISE_RGB_MIN) ++white;
    }
    WhiteNoiseResult res;
    // A picture with no pixel counted as opaque gets ratio 0, so it is never changed.
    res.ratio = opaque ? static_cast<double>(white) / static_cast<double>(opaque) : 0.0;
    if (res.ratio <= WHITE_NOISE_RATIO || !auto_fix) {
        res.image = img;
        return res;
    }
    res.image = img;
    res.fixed = true;
    std::uint8_t* q = res.image.data();
    // Every visible near-white pixel goes, not only the opaque ones counted
    // above: the half-transparent fringe of a white detail would otherwise
    // remain as a pale outline.
    for (std::size_t i = 0; i < n; i += 4) {
        // Only alpha is cleared; the colour bytes stay.
        if (q[i + 3] > 0 && q[i] >= WHITE_NOISE_RGB_MIN && q[i + 1] >= WHITE_NOISE_RGB_MIN && q[i + 2] >= WHITE_NOISE_RGB_MIN) q[i + 3] = 0;
    }
    return res;
}

namespace {

// For example, 0.125 gives "12", not "13".
std::string percent_text(double ratio) {
    char pct[32];
    // printf rounds the exact double half to even, which is the rule for these lines.
    std::snprintf(pct, sizeof pct, "%.0f", ratio * 100.0);
    return pct;
}

}  // namespace

std::string white_detail_line(double ratio, const std::filesystem::path& path) {
    return "[Elvarin] Détail intérieur blanc détecté et détouré automatiquement (" + percent_text(ratio) +
           "% des pixels opaques) : " + path_to_utf8(path.filename());
}

std::string white_detail_kept_line(double ratio, const std::filesystem::path& path) {
    return "[Elvarin] Détail intérieur blanc détecté (" + percent_text(ratio) +
           "% des pixels opaques), gardé (détourage désactivé) : " + path_to_utf8(path.filename());
}

PreparedImage prepare_source_image(const std::filesystem::path& path, int svg_size, std::FILE* console,
                                   WhiteDetail white) {
    Image img;
    if (name_ends_with_ci(path, ".svg")) {
        img = rasterize_svg(path, svg_size, svg_size);
    } else {
        img = reduce_to_fit(decode_image_file(path));
    }
    const bool keep = white == WhiteDetail::keep;
    WhiteNoiseResult clean = clean_white_detail(img, !keep);
    // The ratio is filled in even when cleaning is off, and this test matches the one in
    // clean_white_detail, so the "kept" line appears exactly when cleaning would have run.
    const bool would_clean = clean.ratio > WHITE_NOISE_RATIO;
    if (would_clean && console) {
        const std::string line =
            (keep ? white_detail_kept_line(clean.ratio, path) : white_detail_line(clean.ratio, path)) + "\n";
        std::fwrite(line.data(), 1, line.size(), console);
        std::fflush(console);
    }
    return {std::move(clean.image), clean.ratio, clean.fixed};
}

Image load_source_image(const std::filesystem::path& path, int svg_size, WhiteDetail white) {
    return prepare_source_image(path, svg_size, stdout, white).image;
}

}  // namespace elvarin
