// Gaussian blur of a layer: the plan (blur_plan), the row passes (blur_lines)
// and the column passes, either line by line (the plain form) or fused over
// 16-column strips in one sweep (blur_strip, one file per SIMD level). The
// filter's support is finite, so only the pixels that can become non-zero
// are touched.
#include "imaging/blur.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/blur_lines_p.h"
#include "imaging/blur_p.h"
#include "imaging/blur_plan_p.h"
#include "imaging/blur_strip_p.h"
#include "imaging/x86_p.h"

namespace elvarin {

namespace detail {

namespace {

using namespace blur;

// Working memory kept per thread between blurs. A frame's glow layers are blurred
// one after another, and fresh multi-megabyte buffers would each cost the
// system's page mapping and zeroing again (a large share of an animation's time).
// Contents are not kept: every caller writes before it reads what matters.
// New memory starts zeroed, so that the lines computed and then discarded
// within a skip (box_pass_lines4) only ever see ordinary numbers.
class Scratch {
public:
    px4* get(std::size_t n) {
        if (n > capacity_) {
            buf_ = std::make_unique<px4[]>(n);
            capacity_ = n;
        }
        return buf_.get();
    }

private:
    std::unique_ptr<px4[]> buf_;
    std::size_t capacity_ = 0;
};

// Everything a thread's blurs reuse.
struct Workspace {
    Scratch region, lines, column, rings;
    std::vector<std::pair<int, int>> extents;
    std::vector<ColumnBits> support;
    Runs row_runs[GROUP];
    std::vector<Skips> plans[GROUP];  // per pass
    std::vector<StripState> strip_states;
    std::vector<const px4*> ring_slots;
    std::vector<ColumnBits> ring_zero_columns;
};

Workspace& workspace() {
    thread_local Workspace ws;
    return ws;
}

// Rows ahead of the vertical passes before they advance.
constexpr int BAND = 32;

// One blur of the region [left, left + w) × [top, top + h) of a picture.
// The edge pixels are repeated once, before the first pass, as far as the
// passes reach; each pass then yields a shorter valid run, the last one
// exactly the region. That is the Gaussian of the edge-extended picture,
// not a re-extension of each intermediate result.
class BlurRun {
public:
    BlurRun(Image& img, const Filter& f, const BlurForm& form, Workspace& ws, int left, int top, int w, int h)
        : img_(img), f_(f), ws_(ws), left_(left), top_(top), w_(w), h_(h), reach_(f.reach), pad_(f.passes * f.reach),
          strips_((w + STRIP_PIXELS - 1) / STRIP_PIXELS),
          // The fused form keeps the horizontal passes' rows in a ring, a band
          // of rows ahead of the vertical passes, so the rows between them stay
          // in cache; each row a whole number of strips wide (the columns past
          // the region are zero). Very wide kernels take the line-by-line
          // route, whose memory does not grow with the reach.
          fused_(form.fused && reach_ <= 128 && h + 8 * reach_ < ColumnSupport::LIMIT),
          row_stride_(fused_ ? strips_ * STRIP_PIXELS : w),
          line_len_(static_cast<std::size_t>(std::max(w, h) + 2 * pad_)),
          group_max_(fused_ && f.box ? GROUP : 1), lead_((f.passes - 1) * reach_) {
        int band_rows = 1;
        while (band_rows < BAND + 2 * reach_ + 8) band_rows <<= 1;
        region_ = ws.region.get(static_cast<std::size_t>(fused_ ? band_rows : h) * row_stride_);
        region_rows_ = RegionRows{region_, fused_ ? band_rows - 1 : -1, row_stride_, h};
        ws.support.resize(static_cast<std::size_t>(h) * strips_);
        lines_ = ws.lines.get(line_len_ * 2 * GROUP);
        const StripPasses* passes = &plain_strip_passes;
#ifdef ELVARIN_X86
        if (form.avx2) passes = &avx2_strip_passes;
#endif
        advance_ = f.box ? passes->box : passes->direct;
        job_ = StripJob{region_rows_, ws.support.data(), strips_, w, &f, nullptr, nullptr, nullptr, 0, nullptr,
                        img.row(top) + static_cast<std::size_t>(left) * 4, static_cast<std::ptrdiff_t>(img.width()) * 4};
        if (fused_) start_strips();
    }

    bool fused() const { return fused_; }

    // The horizontal passes of every row, with the fused vertical passes
    // following a band behind.
    void row_passes() {
        for (int y = 0; y < h_; ++y) {
            if (ws_.extents[static_cast<std::size_t>(top_ + y)].first < 0) {  // an empty row stays empty across the row
                if (group_size_) {
                    const int before = group_rows_[group_size_ - 1];
                    flush();
                    rows_ready(before);
                }
                if (!fused_)
                    std::memset(static_cast<void*>(region_rows_.row(y)), 0,
                                sizeof(px4) * static_cast<std::size_t>(row_stride_));
                std::fill_n(ws_.support.data() + static_cast<std::size_t>(y) * strips_, strips_, ColumnBits{0});
                rows_ready(y);
                continue;
            }
            group_rows_[group_size_++] = y;
            if (group_size_ == group_max_) {
                flush();
                rows_ready(y);
            }
        }
        if (group_size_) {
            flush();
            rows_ready(h_ - 1);
        }
    }

    // Line by line: each column through the same passes as the rows, its zero
    // stretches from where the rows' output may be non-zero.
    void column_passes() {
        px4* a = lines_ + pad_;
        px4* b = lines_ + line_len_ + pad_;
        px4* const column = ws_.column.get(static_cast<std::size_t>(h_));
        Runs runs;
        std::vector<Skips> plan;
        for (int x = 0; x < w_; ++x) {
            for (int y = 0; y < h_; ++y) a[y] = region_[static_cast<std::size_t>(y) * w_ + x];
            replicate_pads(a, h_, pad_);
            column_zero_runs(ws_.support.data(), strips_, x, h_, pad_, runs);
            plan_skips(runs, f_, h_, pad_, plan);
            px4 *in = a, *out = b;
            for (int p = 1; p <= f_.passes; ++p) {
                const int ext = pad_ - p * reach_;
                const bool last = p == f_.passes;
                line_pass(f_, in - ext, last ? column : out - ext, h_ + 2 * ext, plan[static_cast<std::size_t>(p - 1)]);
                std::swap(in, out);
            }
            for (int y = 0; y < h_; ++y)
                store_pixel(img_.row(top_ + y) + static_cast<std::size_t>(left_ + x) * 4, column[y]);
        }
    }

private:
    void start_strips() {
        ws_.strip_states.assign(static_cast<std::size_t>(strips_), StripState{});
        job_.ring = f_.box ? ring_rows(reach_) : 0;
        const std::size_t ring_count = static_cast<std::size_t>(strips_) * 2 * job_.ring;
        job_.rings = ws_.rings.get(ring_count * STRIP_PIXELS + STRIP_PIXELS);
        job_.scratch_row = job_.rings + ring_count * STRIP_PIXELS;
        ws_.ring_slots.resize(static_cast<std::size_t>(strips_) * 3 * job_.ring);
        ws_.ring_zero_columns.resize(ring_count);
        job_.ring_slots = ws_.ring_slots.data();
        job_.ring_zero_columns = ws_.ring_zero_columns.data();
    }

    // Plans a gathered row's passes and turns its bytes into a padded line.
    void load_row(int r, px4* line) {
        const std::uint8_t* src = img_.row(top_ + group_rows_[r]) + static_cast<std::size_t>(left_) * 4;
        const auto [first, last] = ws_.extents[static_cast<std::size_t>(top_ + group_rows_[r])];
        Runs& runs = ws_.row_runs[r];
        std::vector<Skips>& plan = ws_.plans[r];
        zero_pixel_runs(src, w_, pad_, first - left_, last - left_, runs);
        plan_skips(runs, f_, w_, pad_, plan);
        // The fused vertical passes never read a wholly zero strip of a row.
        if (fused_)
            for (Skip& k : plan.back()) {
                k.hole_from = (k.from + STRIP_PIXELS - 1) / STRIP_PIXELS * STRIP_PIXELS;
                k.hole_to = k.to / STRIP_PIXELS * STRIP_PIXELS;
            }
        load_line(src, line, w_, reach_, runs);
        replicate_pads(line, w_, pad_);
    }

    // The horizontal passes of the rows gathered so far: four at a time
    // with the box filter in the fused form, one by one otherwise.
    void flush() {
        px4* a[GROUP];
        px4* b[GROUP];
        for (int r = 0; r < group_size_; ++r) {
            a[r] = lines_ + line_len_ * (2 * r) + pad_;
            b[r] = lines_ + line_len_ * (2 * r + 1) + pad_;
            load_row(r, a[r]);
        }
        for (int p = 1; p <= f_.passes; ++p) {
            const int ext = pad_ - p * reach_;  // pixels still valid beyond each end
            const int n = w_ + 2 * ext;
            const auto pass = static_cast<std::size_t>(p - 1);
            auto out_line = [&](int r) { return p == f_.passes ? region_rows_.row(group_rows_[r]) : b[r] - ext; };
            if (group_size_ == GROUP) {
                const px4* in[GROUP];
                px4* out[GROUP];
                const Skips* skips[GROUP];
                for (int r = 0; r < GROUP; ++r) {
                    in[r] = a[r] - ext;
                    out[r] = out_line(r);
                    skips[r] = &ws_.plans[r][pass];
                }
                box_pass_lines4(in, out, n, f_.k, skips);
            } else {
                for (int r = 0; r < group_size_; ++r) line_pass(f_, a[r] - ext, out_line(r), n, ws_.plans[r][pass]);
            }
            for (int r = 0; r < group_size_; ++r) std::swap(a[r], b[r]);
        }
        for (int r = 0; r < group_size_; ++r) {
            px4* out = region_rows_.row(group_rows_[r]);
            std::fill(out + w_, out + row_stride_, px4{0, 0, 0, 0});
            strip_support(ws_.plans[r].back(), w_,
                          ws_.support.data() + static_cast<std::size_t>(group_rows_[r]) * strips_, strips_);
        }
        group_size_ = 0;
    }

    // The fused vertical passes: every strip advances once a band of rows is ready.
    void advance_to(int t_to) {
        for (int s = 0; s < strips_; ++s) advance_(ws_.strip_states[static_cast<std::size_t>(s)], job_, s, t_next_, t_to);
        t_next_ = t_to + 1;
    }

    // Rows 0…y are written: the strips go as far as those rows allow.
    void rows_ready(int y) {
        if (!fused_) return;
        if (y == h_ - 1) advance_to(h_ - 1 + lead_);
        else if (y - reach_ - t_next_ + 1 >= BAND) advance_to(y - reach_);
    }

    Image& img_;
    const Filter& f_;
    Workspace& ws_;
    const int left_, top_, w_, h_, reach_, pad_, strips_;
    const bool fused_;
    const std::ptrdiff_t row_stride_;
    const std::size_t line_len_;
    const int group_max_, lead_;
    px4* region_ = nullptr;
    RegionRows region_rows_{};
    px4* lines_ = nullptr;
    int group_rows_[GROUP] = {};
    int group_size_ = 0;
    StripAdvance advance_ = nullptr;
    StripJob job_{};
    int t_next_ = -lead_;
};

}  // namespace

std::vector<BlurForm> blur_forms() {
    std::vector<BlurForm> forms{{"plain", false, false}, {"fused", false, true}};
#ifdef ELVARIN_X86
    if (cpu_has_avx2()) forms.push_back({"fused avx2", true, true});
#endif
    return forms;
}

void gaussian_blur_as(Image& img, double sigma, const BlurForm& form) {
    if (!(sigma > 0) || img.empty()) return;
    Workspace& ws = workspace();
    int left, top, right, bottom;
    if (!nonzero_extents(img, ws.extents, left, top, right, bottom)) return;
    const Filter f = filter_for(sigma);
    const int margin = margin_of(f);
    left = std::max(0, left - margin);
    top = std::max(0, top - margin);
    right = std::min(img.width() - 1, right + margin);
    bottom = std::min(img.height() - 1, bottom + margin);
    BlurRun run(img, f, form, ws, left, top, right - left + 1, bottom - top + 1);
    run.row_passes();
    if (!run.fused()) run.column_passes();
}

}  // namespace detail

void gaussian_blur(Image& img, double sigma) {
    static const detail::BlurForm fastest = detail::blur_forms().back();
    detail::gaussian_blur_as(img, sigma, fastest);
}

int blur_reach(double sigma) { return sigma > 0 ? detail::blur::margin_of(detail::blur::filter_for(sigma)) : 0; }

}  // namespace elvarin
