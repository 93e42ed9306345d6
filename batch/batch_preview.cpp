/*
 * Draws the batch preview's pixels from its arguments alone. A shared checkerboard, built on first
 * use, is copied as the background of each picture, so the original stays unchanged. The still
 * path loads, tints, renders large, reduces and lays the icon over the board. The animated path
 * loads once, generates the frames and passes each through the same fitting step.
 */
#include "batch/batch_preview.h"

#include <algorithm>

#include "animated/frame_generator.h"
#include "fixed/renderer.h"
#include "imaging/composite.h"
#include "imaging/resize.h"
#include "imaging/picture_intake.h"
#include "imaging/tint.h"

namespace elvarin {

namespace {

Image make_board() {
    Image board(PREV_SZ, PREV_SZ);
    for (int y = 0; y < PREV_SZ; ++y)
        for (int x = 0; x < PREV_SZ; ++x)
            board.set_pixel(x, y, ((x / BATCH_CHECKER_TILE + y / BATCH_CHECKER_TILE) % 2 == 0) ? BATCH_CHECKER_LIGHT
                                                                                                  : BATCH_CHECKER_DARK);
    return board;
}

}  // namespace

const Image& batch_checker_board() {
    // Built once; afterwards only read, which any thread may do.
    static const Image board = make_board();
    return board;
}

Image fit_on_batch_board(const Image& picture) {
    Image out = batch_checker_board();
    if (picture.empty()) return out;
    Image shown = picture;
    if (picture.width() > PREV_SZ || picture.height() > PREV_SZ) {
        const double scale =
            std::min(static_cast<double>(PREV_SZ) / picture.width(), static_cast<double>(PREV_SZ) / picture.height());
        // The cast truncates, so a very thin picture could lose a side entirely. At 440 × 1 the
        // scale is 0.5 and the height 0.5 becomes 0; the lower bound keeps it at 1.
        const int w = std::clamp(static_cast<int>(picture.width() * scale), 1, PREV_SZ);
        const int h = std::clamp(static_cast<int>(picture.height() * scale), 1, PREV_SZ);
        shown = resize_lanczos(picture, w, h);
    }
    // Half the free space goes on each side: a picture 100 px wide starts at x = (220 - 100) / 2 =
    // 60.
    alpha_composite(out, shown, (PREV_SZ - shown.width()) / 2, (PREV_SZ - shown.height()) / 2);
    return out;
}

Image render_batch_fixed_preview(const std::filesystem::path& picture, const BatchFixedParams& p, WhiteDetail white) {
    Image icon = load_source_image(picture, SVG_RENDER_SIZE, white);
    // The tint comes before the frame is rendered, so it recolours the picture and leaves the
    // frame's own colour alone.
    if (p.tint) icon = tint_picture(icon, true, p.icon_hex);
    Image big;
    if (!p.frame_on) {
        big = render_frameless_icon(icon, BATCH_FIXED_RENDER_SZ);
    } else {
        big = render_fixed_icon(icon, p.frame_type, p.color_hex, p.fp1, p.fp2, p.fp3, BATCH_FIXED_RENDER_SZ);
    }
    Image out = batch_checker_board();
    alpha_composite(out, resize_lanczos(big, PREV_SZ, PREV_SZ), 0, 0);
    return out;
}

std::vector<Image> render_batch_anim_preview(const std::filesystem::path& picture, const AnimParams& p,
                                             WhiteDetail white) {
    const Image source = load_source_image(picture, SVG_RENDER_SIZE, white);
    std::vector<Image> frames = generate_frames(source, p);
    std::vector<Image> shown;
    shown.reserve(frames.size());
    for (const Image& f : frames) shown.push_back(fit_on_batch_board(f));
    return shown;
}

}  // namespace elvarin
