#pragma once
// Private to the animated engine and its tests: one call's prepared inputs,
// from which any single frame can be rendered (and traced).
#include <vector>

#include "animated/anim_params.h"
#include "animated/effects/effects_p.h"
#include "imaging/image.h"

namespace elvarin::detail {

struct FramePulse {
    double ph;
    double scale;
    double brightness;
    int width, height;  // of the resized picture, at least 1 px each
};

FramePulse frame_pulse(int i, int w, int h);

// Everything a call derives once from its picture and parameter set.
struct FrameJob {
    AnimParams params;
    Image tinted;
    const EffectRow* renderer = nullptr;  // nullptr: no effect drawn
    EffectInputs base;                      // without the per-frame fields
    ParticleSets particles;
    int w = 0, h = 0;
    double icon_r = 0, orb_r = 0;
    int fsz = 0, cx = 0, cy = 0;
};

// Throws std::invalid_argument for an unknown style, a malformed colour or a
// non-finite number. The job's source must not be empty.
FrameJob prepare_frames(const Image& source, const AnimParams& params);

// Frame i, given the picture resized to that frame's size (before brightening).
Image render_frame(const FrameJob& job, int i, const Image& resized, bool crop_layers,
                   std::vector<TraceStep>* trace = nullptr);

// Sorts each run of one layer's outlines that write no pixel in common (and
// are few): the order of such outlines changes nothing drawn, so frames
// drawing the same outlines in another order compare equal.
void sort_apart_outlines(std::vector<TraceStep>& steps, int size);

// The frames in groups whose effect draws the same steps, each group in
// frame order (an effect that places the picture itself: one frame a group).
std::vector<std::vector<int>> frames_drawing_alike(const FrameJob& job);

// The frames of one group, given each frame's resized picture
// (sizes[size_of_frame[i]]): its effect drawn once, the picture laid over a copy.
void render_frames_alike(const FrameJob& job, const std::vector<int>& group, const std::vector<Image>& sizes,
                         const std::vector<std::size_t>& size_of_frame, bool crop_layers, std::vector<Image>& frames);

// Frame i on its own (resizing included), for tests.
Image render_one_frame(const FrameJob& job, int i, bool crop_layers = true, std::vector<TraceStep>* trace = nullptr);

}  // namespace elvarin::detail
