#pragma once
// Small fixtures shared by the animated engine's tests.
#include <vector>

#include "animated/anim_params.h"
#include "animated/effects/effects_p.h"
#include "animated/frame_generator_p.h"
#include "imaging/image.h"

namespace elvarin::testing {

// An opaque picture with a little structure (so resizes and blends show).
inline Image test_picture(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            img.set_pixel(x, y, {static_cast<std::uint8_t>(40 + (x * 7) % 200), static_cast<std::uint8_t>(60 + (y * 5) % 180),
                                 static_cast<std::uint8_t>((x + y) % 256), 255});
        }
    }
    return img;
}

inline AnimParams effect_params(const char* effect, double ep1, double ep2) {
    AnimParams p;
    p.effect = effect;
    p.ep1 = ep1;
    p.ep2 = ep2;
    return p;
}

// The steps a renderer recorded for frame i.
inline std::vector<detail::TraceStep> trace_frame(const Image& picture, const AnimParams& p, int i) {
    std::vector<detail::TraceStep> trace;
    const detail::FrameJob job = detail::prepare_frames(picture, p);
    detail::render_one_frame(job, i, true, &trace);
    return trace;
}

inline std::vector<detail::TraceStep> steps_of(const std::vector<detail::TraceStep>& trace, detail::TraceStep::Kind k,
                                               int layer = -2) {
    std::vector<detail::TraceStep> out;
    for (const auto& s : trace) {
        if (s.kind == k && (layer == -2 || s.layer == layer)) out.push_back(s);
    }
    return out;
}

}  // namespace elvarin::testing
