/*
 * Turns one picture and a parameter set into 24 frames of a pulsing icon, with an optional effect
 * drawn around it. The parameters are checked and turned into a FrameJob, which the later steps
 * only read. The picture is then resampled once per distinct size, and a dry run of the effect
 * records its drawing steps so that frames with equal steps form a group. Each group draws its
 * effect once and lays each frame's own picture over it. Groups can run in parallel because no
 * frame index belongs to two of them.
 */
#include "animated/frame_generator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <tuple>

#include "animated/effect_catalogue.h"
#include "animated/frame_generator_p.h"
#include "imaging/composite.h"
#include "imaging/draw.h"
#include "imaging/resize.h"
#include "imaging/colour_text.h"
#include "imaging/tint.h"
#include "platform/parallel.h"

namespace elvarin {

namespace detail {

namespace {

// Larger frames could not be held in memory 24 times over.
constexpr int MAX_FRAME_SIDE = 8192;

// Rejects NaN and both infinities, which could not be turned into pixel sizes further on.
void require_finite(double v, const char* name) {
    if (!std::isfinite(v)) throw std::invalid_argument(std::string("Invalid animation parameter ") + name + ": not a number");
}

}  // namespace

// One sine cycle over 24 frames drives size and brightness together. Frame 0 is halfway (ph 0.5,
// scale 0.965), frame 6 is the peak (scale 1, brightness 1.15) and frame 18 the low point (scale
// 0.93, brightness 1.035), where a 50 px side becomes 46.
FramePulse frame_pulse(int i, int w, int h) {
    FramePulse p{};
    p.ph = (std::sin(2 * PI * i / 24) + 1) / 2;
    p.scale = 0.93 + 0.07 * p.ph;
    p.brightness = 1.15 * (0.9 + 0.1 * p.ph);
    // A 1-px side would otherwise shrink to nothing on most frames.
    p.width = std::max(1, trunc_int(w * p.scale));
    p.height = std::max(1, trunc_int(h * p.scale));
    return p;
}

// Checks the style, numbers and effect colour before the costlier tinting. For a 64 × 48 picture
// with margin 5, icon_r is 32, orb_r is 32 + 5 + 10 = 47, fsz is 159 (from 159.8) and the centre
// is 79.
FrameJob prepare_frames(const Image& source, const AnimParams& params) {
    FrameJob job;
    job.params = params;
    const Preset* preset = find_preset(params.preset);
    if (!preset) throw std::invalid_argument("Unknown style: \"" + params.preset + "\" (expected Doux, Intense or Neon)");
    require_finite(params.opacity, "opacity");
    require_finite(params.ep1, "ep1");
    require_finite(params.ep2, "ep2");
    require_finite(params.margin, "margin");
    require_finite(params.thickness, "thickness");
    const auto ec = hex_to_rgb(params.fx_hex);

    job.tinted = tint_picture(source, params.tint_icon, params.icon_hex);
    job.w = job.tinted.width();
    job.h = job.tinted.height();
    job.icon_r = std::max(job.w, job.h) / 2.0;
    job.orb_r = job.icon_r + trunc_int(params.margin) + ORB_PAD;
    job.fsz = trunc_int(job.orb_r * FRAME_SZ_MULT);
    // A negative margin can use up the whole radius: 64 px with margin -42 gives orb_r 0 and so no
    // frame. The upper bound is reached when orb_r is a little over 2409.
    if (job.fsz < 1 || job.fsz > MAX_FRAME_SIDE) {
        throw std::invalid_argument("Invalid animation margin " + std::to_string(params.margin) +
                                    ": the frames would be " + std::to_string(job.fsz) + " px wide");
    }
    job.cx = job.cy = job.fsz / 2;

    // A null renderer covers both an effect switched off and one with no drawing function; the
    // later steps test only this pointer.
    job.renderer = params.effect_on ? find_renderer(params.effect) : nullptr;
    if (job.renderer) job.particles = make_particles(params.effect, params.ep1, params.ep2);

    // Only the values shared by all frames are set here. The phase, index and particles come from
    // frame_inputs, and the picture from render_frame.
    EffectInputs& in = job.base;
    in.ec = ec;
    in.opacity = params.opacity / 100;
    in.ep1 = params.ep1;
    in.ep2 = params.ep2;
    in.glow = preset->glow;
    in.lw = preset->lw;
    in.icon_r = job.icon_r;
    in.orb_r = job.orb_r;
    in.thickness = params.thickness;
    in.fsz = job.fsz;
    return job;
}

namespace {

// The frame's picture, brightened, and where it goes.
struct PlacedPicture {
    Image picture;
    Point at;
};

// Centres the picture by its own size, so it grows and shrinks around the middle: a 64 px picture
// in a 159 px frame starts at 47. The resized picture must be the one made for frame i, as its
// size is not checked.
PlacedPicture place_picture(const FrameJob& job, int i, const Image& resized) {
    const FramePulse pulse = frame_pulse(i, job.w, job.h);
    PlacedPicture p{brightness(resized, pulse.brightness), {}};
    p.at = {(job.fsz - p.picture.width()) / 2, (job.fsz - p.picture.height()) / 2};
    return p;
}

EffectInputs frame_inputs(const FrameJob& job, int i) {
    EffectInputs in = job.base;
    in.ph = frame_pulse(i, job.w, job.h).ph;
    in.i = i;
    // Set for each frame and not in job.base, because a pointer kept there would still aim at the
    // old job after a copy or move. The inputs must not outlive the job.
    in.particles = &job.particles;
    return in;
}

}  // namespace

Image render_frame(const FrameJob& job, int i, const Image& resized, bool crop_layers, std::vector<TraceStep>* trace) {
    const PlacedPicture placed = place_picture(job, i, resized);
    // Cleared by the canvas, only where the first layer laid over it does not reach.
    Image frame(job.fsz, job.fsz, Image::Unset{});
    Canvas canvas(frame, crop_layers, trace);
    if (job.renderer) {
        EffectInputs in = frame_inputs(job, i);
        in.picture = &placed.picture;
        in.picture_at = placed.at;
        job.renderer->render(canvas, job.cx, job.cy, in);
    }
    // Fetched through the canvas even when no effect was drawn, because the frame's pixels start
    // unset and the canvas is what clears them.
    Image& drawn = canvas.frame();
    // An effect that places the picture has already drawn it, so laying it here would draw it
    // twice.
    if (!(job.renderer && job.renderer->places_picture)) alpha_composite(drawn, placed.picture, placed.at.x, placed.at.y);
    return frame;
}

namespace {

BoxF box_of(const Rect& inclusive) {
    return {static_cast<double>(inclusive.left), static_cast<double>(inclusive.top),
            static_cast<double>(inclusive.right), static_cast<double>(inclusive.bottom)};
}

// Orders by box, then width, then colour, simply to give equal sets of outlines one common order.
// Kind and layer are left out because the caller sorts within a run that shares both.
bool outline_before(const TraceStep& a, const TraceStep& b) {
    return std::tie(a.box.left, a.box.top, a.box.right, a.box.bottom, a.width, a.colour.r, a.colour.g, a.colour.b,
                    a.colour.a) < std::tie(b.box.left, b.box.top, b.box.right, b.box.bottom, b.width, b.colour.r,
                                           b.colour.g, b.colour.b, b.colour.a);
}

// Above this many, testing every pair would cost more than it saves.
constexpr std::size_t MAX_OUTLINES_SORTED = 8;

// Outlines that write no pixel in common draw the same layer in any order.
bool outlines_apart(std::vector<TraceStep>::const_iterator from, std::vector<TraceStep>::const_iterator to, int size) {
    // Tests each pair once, at most 28 pairs for a run of 8.
    for (auto a = from; a != to; ++a)
        for (auto b = a + 1; b != to; ++b)
            if (ellipse_outlines_meet(box_of(a->box), a->width, box_of(b->box), b->width, {0, 0, size, size})) return false;
    return true;
}

}  // namespace

void sort_apart_outlines(std::vector<TraceStep>& steps, int size) {
    for (std::size_t i = 0; i < steps.size();) {
        std::size_t j = i;
        while (j < steps.size() && steps[j].kind == TraceStep::outline && steps[j].layer == steps[i].layer) ++j;
        const auto from = steps.begin() + static_cast<std::ptrdiff_t>(i), to = steps.begin() + static_cast<std::ptrdiff_t>(j);
        // The cheap tests come first, so the pairwise one runs only for a short run that is really
        // out of order.
        if (j - i >= 2 && j - i <= MAX_OUTLINES_SORTED && !std::is_sorted(from, to, outline_before) &&
            outlines_apart(from, to, size))
            std::sort(from, to, outline_before);
        // When the step at i is not an outline, j equals i, and the extra step is what keeps the
        // loop moving.
        i = std::max(j, i + 1);
    }
}

// Runs the effect on a recording canvas, so grouping needs no pixels. Without a renderer each list
// of steps is empty, hence equal, and all the frames land in one group.
std::vector<std::vector<int>> frames_drawing_alike(const FrameJob& job) {
    std::vector<std::vector<int>> groups;
    if (job.renderer && job.renderer->places_picture) {
        for (int i = 0; i < N_FRAMES; ++i) groups.push_back({i});
        return groups;
    }
    std::vector<std::vector<TraceStep>> steps_of_group;
    for (int i = 0; i < N_FRAMES; ++i) {
        std::vector<TraceStep> steps;
        if (job.renderer) {
            Canvas recorder(job.fsz, steps);
            job.renderer->render(recorder, job.cx, job.cy, frame_inputs(job, i));
            sort_apart_outlines(steps, job.fsz);
        }
        // The position found here also indexes groups, so the two lists must grow together, as
        // they do below. Each group is represented by the steps of its first frame.
        const auto same = std::find(steps_of_group.begin(), steps_of_group.end(), steps);
        if (same != steps_of_group.end()) {
            groups[static_cast<std::size_t>(same - steps_of_group.begin())].push_back(i);
            continue;
        }
        steps_of_group.push_back(std::move(steps));
        groups.push_back({i});
    }
    return groups;
}

// Writes only the entries of frames named in its group, which lets several groups share the
// vector. It must already hold all the frames.
void render_frames_alike(const FrameJob& job, const std::vector<int>& group, const std::vector<Image>& sizes,
                         const std::vector<std::size_t>& size_of_frame, bool crop_layers, std::vector<Image>& frames) {
    const auto resized = [&](int i) -> const Image& { return sizes[size_of_frame[static_cast<std::size_t>(i)]]; };
    if (job.renderer && job.renderer->places_picture) {
        for (int i : group) frames[static_cast<std::size_t>(i)] = render_frame(job, i, resized(i), crop_layers);
        return;
    }
    Image effect(job.fsz, job.fsz, Image::Unset{});
    {
        Canvas canvas(effect, crop_layers, nullptr);
        // Any frame of the group would draw the same effect, so the first one stands for them all.
        if (job.renderer) job.renderer->render(canvas, job.cx, job.cy, frame_inputs(job, group.front()));
        // The result is not used, but the call finishes clearing the image, which matters most
        // when there is no effect. It must come before the copies below.
        canvas.frame();
    }
    for (std::size_t k = 0; k < group.size(); ++k) {
        const int i = group[k];
        // The last frame takes the effect image itself and saves one copy: for the group {1, 11},
        // frame 1 copies and frame 11 moves.
        Image frame = k + 1 < group.size() ? effect : std::move(effect);
        const PlacedPicture placed = place_picture(job, i, resized(i));
        alpha_composite(frame, placed.picture, placed.at.x, placed.at.y);
        frames[static_cast<std::size_t>(i)] = std::move(frame);
    }
}

Image render_one_frame(const FrameJob& job, int i, bool crop_layers, std::vector<TraceStep>* trace) {
    const FramePulse pulse = frame_pulse(i, job.w, job.h);
    return render_frame(job, i, resize_lanczos(job.tinted, pulse.width, pulse.height), crop_layers, trace);
}

}  // namespace detail

// Repeats the size formula of prepare_frames without its limits; the two must change together or
// the announced side will not match the frames.
int frame_side(int w, int h, double margin) {
    const double orb_r = std::max(w, h) / 2.0 + detail::trunc_int(margin) + ORB_PAD;
    return detail::trunc_int(orb_r * FRAME_SZ_MULT);
}

std::vector<Image> generate_frames(const Image& source, const AnimParams& params, const FrameGenOptions& options) {
    using namespace detail;
    if (source.empty()) return {};
    FrameJob job;
    // Running out of memory here gives an empty list, as an empty source does, while invalid
    // parameters still throw to the caller.
    try {
        job = prepare_frames(source, params);
    } catch (const std::bad_alloc&) {
        return {};
    }

    // The resize depends only on the target size, and the pulse repeats sizes
    // (frames 0 and 12, 5 and 7, …): each size is resampled once.
    std::vector<FramePulse> pulses;
    std::map<std::pair<int, int>, std::size_t> size_index;
    std::vector<std::pair<int, int>> sizes;
    std::vector<std::size_t> frame_size(N_FRAMES);
    for (int i = 0; i < N_FRAMES; ++i) {
        pulses.push_back(frame_pulse(i, job.w, job.h));
        const std::pair<int, int> key{pulses.back().width, pulses.back().height};
        // A size already known keeps its first index; a new one gets the position it is about to
        // take in sizes. Frames 0 and 12 therefore share entry 0.
        auto [it, inserted] = size_index.emplace(key, sizes.size());
        if (inserted) sizes.push_back(key);
        frame_size[i] = it->second;
    }
    // The slots exist before the parallel work starts, so each task fills its own and the vector
    // never grows meanwhile.
    std::vector<Image> resized(sizes.size());
    parallel_for(sizes.size(),
                 [&](std::size_t k) { resized[k] = resize_lanczos(job.tinted, sizes[k].first, sizes[k].second); });

    std::vector<Image> frames(N_FRAMES);
    // Frames whose effect takes the same steps (the pulse repeats itself:
    // frames 1 and 11, 13 and 23, …) draw it once.
    const std::vector<std::vector<int>> groups = frames_drawing_alike(job);
    parallel_for(groups.size(), [&](std::size_t g) {
        render_frames_alike(job, groups[g], resized, frame_size, options.crop_layers, frames);
    });
    return frames;
}

std::vector<Image> generate_frames(const Image& source, const AnimParams& params) {
    return generate_frames(source, params, FrameGenOptions{});
}

}  // namespace elvarin
