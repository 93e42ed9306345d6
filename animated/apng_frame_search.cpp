#include "animated/apng_frame_search_p.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

#include "imaging/deflate.h"
#include "platform/parallel.h"

namespace elvarin::detail {

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::uint32_t* pixel_row(const Image& img, int y) { return reinterpret_cast<const std::uint32_t*>(img.row(y)); }

// The smallest rectangle holding every pixel where `frame` differs from
// `canvas`, at least one pixel (a frame equal to the canvas still needs a
// rectangle); `opaque` tells whether every differing pixel is fully opaque.
Rect changed_box(const Image& canvas, const Image& frame, bool& opaque) {
    const int w = frame.width(), h = frame.height();
    Rect box{w, h, 0, 0};
    opaque = true;
    const std::size_t row_bytes = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        if (std::memcmp(canvas.row(y), frame.row(y), row_bytes) == 0) continue;
        const std::uint32_t* c = pixel_row(canvas, y);
        const std::uint32_t* f = pixel_row(frame, y);
        for (int x = 0; x < w; ++x) {
            if (c[x] == f[x]) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x + 1);
            if (frame.row(y)[x * 4 + 3] != 255) opaque = false;
        }
        box.top = std::min(box.top, y);
        box.bottom = y + 1;
    }
    return box.empty() ? Rect{0, 0, 1, 1} : box;
}

Bytes crop_pixels(const Image& img, const Rect& box) {
    const std::size_t row_bytes = static_cast<std::size_t>(box.width()) * 4;
    Bytes out(row_bytes * static_cast<std::size_t>(box.height()));
    for (int y = 0; y < box.height(); ++y) {
        std::memcpy(out.data() + y * row_bytes, img.row(box.top + y) + box.left * 4, row_bytes);
    }
    return out;
}

// The pixels to blend over the canvas: unchanged ones transparent (they keep
// the canvas), changed ones as they are. Exact in every viewer only because
// each changed pixel is opaque, so no viewer's rounding of the blend shows.
Bytes over_pixels(const Image& canvas, const Image& frame, const Rect& box) {
    Bytes out = crop_pixels(frame, box);
    auto* px = reinterpret_cast<std::uint32_t*>(out.data());
    for (int y = 0; y < box.height(); ++y) {
        const std::uint32_t* c = pixel_row(canvas, box.top + y) + box.left;
        std::uint32_t* d = px + static_cast<std::size_t>(y) * box.width();
        for (int x = 0; x < box.width(); ++x) {
            if (d[x] == c[x]) d[x] = 0;
        }
    }
    return out;
}

Bytes filtered(const StoredFrame& f, FilterPlan plan) {
    return filter_image(f.pixels.data(), static_cast<std::size_t>(f.box.width()) * 4, f.box.height(), 4, plan);
}

Bytes compress(const StoredFrame& f, FilterPlan plan, int level) {
    const Bytes raw = filtered(f, plan);
    return zlib_compress(raw.data(), raw.size(), level);
}

std::size_t estimate(const StoredFrame& f, int level) {
    if (level == 0) return static_cast<std::size_t>(f.box.width()) * static_cast<std::size_t>(f.box.height());
    return compress(f, f.filter, level).size();
}

// The canvas after `shown` (stored as `stored`, drawn over `before`) is disposed.
Image dispose_of(const Image& shown, const Image& before, const StoredFrame& stored, Dispose d) {
    if (d == Dispose::none) return shown;
    if (d == Dispose::previous) return before;
    Image cleared = shown;
    const std::size_t row_bytes = static_cast<std::size_t>(stored.box.width()) * 4;
    for (int y = stored.box.top; y < stored.box.bottom; ++y) {
        std::memset(cleared.row(y) + stored.box.left * 4, 0, row_bytes);
    }
    return cleared;
}

// One way to store a frame: the dispose operation of the frame before, the
// canvas that leaves, and the frame's rectangle and blend over it.
struct Placement {
    Dispose previous_dispose = Dispose::none;
    Image canvas;
    StoredFrame frame;
    std::size_t estimate = 0;
};

constexpr Dispose DISPOSES[] = {Dispose::none, Dispose::background, Dispose::previous};

// The placements of `frame` after `shown`: one per dispose operation, each
// with the smaller of its two blends. The first frame is disposed of as
// "background" whatever it says, so "previous" is not offered after it.
std::vector<Placement> placements(const Image& shown, const Image& before, const StoredFrame& stored,
                                  bool shown_is_first, const Image& frame, FilterPlan filter, int level) {
    std::vector<Placement> out;
    for (Dispose d : DISPOSES) {
        if (d == Dispose::previous && shown_is_first) continue;
        Placement p;
        p.previous_dispose = d;
        p.canvas = dispose_of(shown, before, stored, d);
        bool opaque = false;
        p.frame.box = changed_box(p.canvas, frame, opaque);
        p.frame.filter = filter;
        p.frame.pixels = crop_pixels(frame, p.frame.box);
        p.estimate = estimate(p.frame, level);
        if (opaque && level > 0) {
            StoredFrame over = p.frame;
            over.blend = Blend::over;
            over.pixels = over_pixels(p.canvas, frame, over.box);
            const std::size_t size = estimate(over, level);
            if (size < p.estimate) {
                p.frame = std::move(over);
                p.estimate = size;
            }
        }
        out.push_back(std::move(p));
    }
    return out;
}

// The plan whose rows deflate smallest at the quickest level (tried on every
// row, or on a band of them), with the frame's rows through it.
std::pair<FilterPlan, Bytes> best_filter(const StoredFrame& f, std::span<const FilterPlan> plans, bool band_only) {
    const std::size_t row_bytes = static_cast<std::size_t>(f.box.width()) * 4;
    int first = 0, rows = f.box.height();
    if (band_only && rows >= 32) {
        // The middle quarter: where the picture is, and a quarter of the work.
        first = rows * 3 / 8;
        rows /= 4;
    }
    std::vector<Bytes> streams(plans.size());
    std::vector<std::size_t> sizes(plans.size());
    // Serial: the frames around this call already run in parallel.
    for (std::size_t i = 0; i < plans.size(); ++i) {
        streams[i] = filter_image(f.pixels.data() + static_cast<std::size_t>(first) * row_bytes, row_bytes, rows, 4, plans[i]);
        sizes[i] = plans.size() == 1 ? 0 : zlib_compress(streams[i].data(), streams[i].size(), DEFLATE_LEVEL_MIN).size();
    }
    if (rows != f.box.height()) {
        // A band is only a sample: another plan must beat the first by a
        // tenth (measured: a smaller margin picks the wrong plan on some icons).
        std::size_t best = 0;
        for (std::size_t i = 1; i < plans.size(); ++i) {
            if (sizes[i] * 10 < sizes[best] * 9) best = i;
        }
        return {plans[best], filtered(f, plans[best])};
    }
    const auto best = static_cast<std::size_t>(std::min_element(sizes.begin(), sizes.end()) - sizes.begin());
    return {plans[best], std::move(streams[best])};
}

template <class T>
std::size_t index_of_min(const std::vector<T>& v) {
    return static_cast<std::size_t>(std::min_element(v.begin(), v.end()) - v.begin());
}

}  // namespace

std::vector<StoredFrame> store_frames(const std::vector<Image>& frames, const SearchEffort& effort) {
    const int w = frames.front().width(), h = frames.front().height();
    const std::size_t n = frames.size();
    std::vector<StoredFrame> out(n);
    // canvas_before[k]: what frame k is drawn over.
    std::vector<Image> canvas_before(n);
    canvas_before[0] = Image(w, h);
    out[0].box = Rect{0, 0, w, h};
    out[0].pixels = crop_pixels(frames[0], out[0].box);
    // Plain variables rather than a structured binding: the per-frame work
    // below captures them, which clang accepts only from version 16.
    FilterPlan first_filter{};
    Bytes first_rows;
    std::tie(first_filter, first_rows) = best_filter(out[0], effort.filter_plans, effort.filter_on_band);
    // Placements are compared with the cheapest filter; filters come after.
    const FilterPlan placement_filter = FilterPlan::none;
    for (std::size_t k = 1; k < n; ++k) {
        std::vector<Placement> options = placements(frames[k - 1], canvas_before[k - 1], out[k - 1], k == 1, frames[k],
                                                    placement_filter, effort.placement_level);
        std::vector<std::size_t> score(options.size());
        // Frame k's placement also decides what frame k + 1 can be drawn over
        // (after "previous", a repeat of frame k − 1 costs one pixel).
        parallel_for(options.size(), [&](std::size_t i) {
            score[i] = options[i].estimate;
            if (!effort.look_ahead || k + 1 >= n) return;
            std::size_t next = ~std::size_t{0};
            for (const Placement& q : placements(frames[k], options[i].canvas, options[i].frame, false, frames[k + 1],
                                                 placement_filter, effort.placement_level)) {
                next = std::min(next, q.estimate);
            }
            score[i] += next;
        });
        Placement& best = options[index_of_min(score)];
        out[k - 1].dispose = best.previous_dispose;
        canvas_before[k] = std::move(best.canvas);
        out[k] = std::move(best.frame);
    }
    // A frame storing the same pixels as an earlier one (an effect that comes
    // back) gets the same filters and bytes: they are made once.
    std::vector<std::size_t> same_as(n);
    for (std::size_t k = 0; k < n; ++k) {
        same_as[k] = k;
        for (std::size_t j = 1; j < k && k > 0; ++j) {
            if (same_as[j] == j && out[j].box.width() == out[k].box.width() && out[j].pixels == out[k].pixels) {
                same_as[k] = j;
                break;
            }
        }
    }
    parallel_for(n, [&](std::size_t k) {
        if (same_as[k] != k) return;
        StoredFrame& f = out[k];
        Bytes rows;
        if (k == 0) {
            f.filter = first_filter;
            rows = std::move(first_rows);
        } else if (effort.filter_per_frame) {
            std::tie(f.filter, rows) = best_filter(f, effort.filter_plans, effort.filter_on_band);
        } else {
            f.filter = first_filter;
            rows = filtered(f, f.filter);
        }
        if (effort.final_level != DEFLATE_LEVEL_OPTIMAL) {
            f.zlib = zlib_compress(rows.data(), rows.size(), effort.final_level);
            return;
        }
        // Our parser wins on nearly every frame; the few where the default's
        // level does better keep its stream. Past OPTIMAL_PARSE_BYTES_MAX
        // (full-size frames) the default's level alone writes it.
        f.zlib = zlib_compress(rows.data(), rows.size(), PLAIN_EFFORT.final_level);
        if (rows.size() > OPTIMAL_PARSE_BYTES_MAX) return;
        Bytes optimal = zlib_compress_optimal(rows.data(), rows.size());
        if (optimal.size() < f.zlib.size()) f.zlib = std::move(optimal);
    });
    for (std::size_t k = 0; k < n; ++k) {
        if (same_as[k] == k) continue;
        out[k].filter = out[same_as[k]].filter;
        out[k].zlib = out[same_as[k]].zlib;
    }
    return out;
}

}  // namespace elvarin::detail
