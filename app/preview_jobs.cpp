/*
 * Turns a picture and its settings into preview images composed on the given board. Exceptions
 * from rendering or composing come back as the result's error text, so the caller checks that text
 * instead of catching.
 */
#include "app/preview_jobs.h"

#include <exception>

#include "animated/frame_generator.h"
#include "app/checker.h"
#include "app/window_measures.h"
#include "fixed/fixed_export.h"
#include "platform/parallel.h"

namespace elvarin {

AnimPreview compute_anim_preview(const Image& source, const AnimParams& params, const Image& board) {
    AnimPreview out;
    try {
        out.frames = generate_frames(source, params);
        out.shown.resize(out.frames.size());
        // Composing ahead of time lets each tick of the loop be a plain copy.
        parallel_for(out.frames.size(), [&](std::size_t i) { out.shown[i] = compose_on_board(board, out.frames[i]); });
    } catch (const std::exception& e) {
        // Composing can fail after the frames are already filled, so the result starts afresh and
        // an error never arrives with frames.
        out = AnimPreview{};
        out.error = e.what();
    } catch (...) {
        out = AnimPreview{};
        out.error = "unknown error";
    }
    return out;
}

FixedPreview compute_fixed_preview(const Image& source, const FixedParams& params, const Image& board) {
    FixedPreview out;
    try {
        const Image icon = fixed_render(source, params, {}, {}, FIXED_PREVIEW_RENDER_SZ);
        out.shown = compose_on_board(board, icon);
    } catch (const std::exception& e) {
        // The picture is assigned last, so it is still empty here and needs no reset.
        out.error = e.what();
    } catch (...) {
        out.error = "unknown error";
    }
    return out;
}

}  // namespace elvarin
