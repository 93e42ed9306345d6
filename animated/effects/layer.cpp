/*
 * Keeps shapes in frame coordinates until a blur or combine needs pixels, then draws them into an
 * image covering just the area in use. region_ says which part of the frame img_ holds, so the two
 * must change together. Steps are recorded for a tracing canvas before any pixel work, and a
 * canvas without a frame stops there. Combining puts the image over another layer or over the
 * frame, whose unset pixels are settled by the first layer laid on it.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "animated/effects/effects_p.h"
#include "imaging/blur.h"
#include "imaging/composite.h"

namespace elvarin::detail {

namespace {

// An empty rectangle is ignored; its corners would otherwise stretch the union towards wherever
// they happen to lie.
Rect unite(Rect a, Rect b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

Rect clip(Rect r, int size) {
    Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, size), std::min(r.bottom, size)};
    if (c.empty()) return {};
    return c;
}

Rect expand(Rect r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

bool contains(Rect outer, Rect inner) {
    return inner.empty() || (inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
                             inner.bottom <= outer.bottom);
}

// Boxes are truncated corner by corner before anything else, as on a full frame.
Rect trunc_box(BoxF b) {
    return {trunc_int(b.x0), trunc_int(b.y0), trunc_int(b.x1), trunc_int(b.y1)};
}

// Turns corners that both belong to the shape into a rectangle whose right and bottom edges lie
// outside it, hence the + 1. The corners may come in any order: (10, 5) to (4, 5) with pad 3 gives
// left 1, top 2, right 14, bottom 9.
Rect inclusive_to_rect(Rect inc, int pad) {
    return {std::min(inc.left, inc.right) - pad, std::min(inc.top, inc.bottom) - pad,
            std::max(inc.left, inc.right) + 1 + pad, std::max(inc.top, inc.bottom) + 1 + pad};
}

Point shift(Point p, int dx, int dy) { return {p.x - dx, p.y - dy}; }

// A shape's truncated box in the coordinates of an image whose corner is at (dx, dy).
BoxF box_on(Rect b, int dx, int dy) {
    return {static_cast<double>(b.left - dx), static_cast<double>(b.top - dy), static_cast<double>(b.right - dx),
            static_cast<double>(b.bottom - dy)};
}

// "Over" onto transparent pixels: the source where its alpha shows, else
// transparent black.
void copy_shown(std::uint8_t* d, const std::uint8_t* s, std::size_t pixels) {
    // The alpha byte of a pixel read as one 32-bit word.
    constexpr std::uint32_t alpha_bits = std::endian::native == std::endian::little ? 0xFF000000u : 0xFFu;
    constexpr std::size_t BLOCK = 8;
    std::uint32_t px[BLOCK];
    std::size_t i = 0;
    for (; i + BLOCK <= pixels; i += BLOCK) {
        std::memcpy(px, s + i * 4, sizeof px);
        // A blurred pixel can hold colour under zero alpha; it is stored as all zero so that the
        // frame gets plain transparent black.
        for (std::uint32_t& v : px) v = (v & alpha_bits) ? v : 0;
        std::memcpy(d + i * 4, px, sizeof px);
    }
    for (; i < pixels; ++i) {
        std::memcpy(px, s + i * 4, 4);
        if (!(px[0] & alpha_bits)) px[0] = 0;
        std::memcpy(d + i * 4, px, 4);
    }
}

}  // namespace

// Needs a canvas with a frame. While the frame is unset, each row is written once, as zeros
// outside the image and copied pixels inside, instead of being cleared and then composited.
void Canvas::lay_over_frame(const Image& img, int x, int y) {
    Image& frame_img = *frame_;
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(frame_img.width(), x + img.width()), y1 = std::min(frame_img.height(), y + img.height());
    // With no overlap there is nothing to copy, but frame() still clears the frame, so it is set
    // on every path.
    if (cleared_ || x0 >= x1 || y0 >= y1) {
        alpha_composite(frame(), img, x, y);
        return;
    }
    const std::size_t row_bytes = static_cast<std::size_t>(frame_img.width()) * 4;
    for (int yy = 0; yy < frame_img.height(); ++yy) {
        std::uint8_t* d = frame_img.row(yy);
        if (yy < y0 || yy >= y1) {
            std::memset(d, 0, row_bytes);
            continue;
        }
        std::memset(d, 0, static_cast<std::size_t>(x0) * 4);
        // An image starting left of the frame loses its hidden columns: with x = -3, x0 is 0 and
        // copying starts at source column 3.
        copy_shown(d + static_cast<std::size_t>(x0) * 4, img.row(yy - y) + static_cast<std::size_t>(x0 - x) * 4,
                   static_cast<std::size_t>(x1 - x0));
        std::memset(d + static_cast<std::size_t>(x1) * 4, 0, static_cast<std::size_t>(frame_img.width() - x1) * 4);
    }
    // Every row has now been written in full. Without this flag the next frame() call would clear
    // the layer just laid down.
    cleared_ = true;
}

// Ids follow the order in which layers are constructed, so reordering layers in a renderer changes
// its trace.
Layer::Layer(Canvas& canvas) : canvas_(canvas), id_(canvas.new_layer_id()) {}

// `reach` is the frame area the shape may touch. The step is traced before the clipping test, so
// shapes outside the frame appear in the trace too.
void Layer::add(Shape s, Rect reach) {
    if (canvas_.tracing()) {
        TraceStep step{s.kind, id_};
        step.box = s.box;
        step.a = s.a;
        step.b = s.b;
        step.pts = s.pts;
        step.colour = s.colour;
        step.width = s.width;
        canvas_.record(std::move(step));
    }
    if (!canvas_.drawing()) return;
    // A shape wholly outside the frame would change no pixel of a full-frame layer.
    const Rect on_frame = clip(reach, canvas_.size());
    if (on_frame.empty()) return;
    // Only the reach is clipped. The shape keeps its full box, since an ellipse fitted to a
    // clipped box would have another form.
    pending_reach_ = unite(pending_reach_, on_frame);
    pending_.push_back(std::move(s));
}

void Layer::outline(BoxF box, Rgba c, int width) {
    const Rect b = trunc_box(box);
    add({TraceStep::outline, b, {}, {}, {}, c, width}, inclusive_to_rect(b, 1));
}

void Layer::disc(BoxF box, Rgba c) {
    const Rect b = trunc_box(box);
    add({TraceStep::disc, b, {}, {}, {}, c, 0}, inclusive_to_rect(b, 1));
}

void Layer::line(Point a, Point b, Rgba c, int width) {
    const int pad = std::max(1, width) + 2;
    add({TraceStep::line, {}, a, b, {}, c, width}, inclusive_to_rect({a.x, a.y, b.x, b.y}, pad));
}

void Layer::point(Point p, Rgba c) { add({TraceStep::point, {}, p, {}, {}, c, 1}, {p.x, p.y, p.x + 1, p.y + 1}); }

void Layer::polygon(std::vector<Point> pts, Rgba c) {
    // An empty polygon has no first point to start the bounds from; it is dropped without a trace
    // step.
    if (pts.empty()) return;
    Rect inc{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const Point& p : pts) {
        inc.left = std::min(inc.left, p.x);
        inc.top = std::min(inc.top, p.y);
        inc.right = std::max(inc.right, p.x);
        inc.bottom = std::max(inc.bottom, p.y);
    }
    add({TraceStep::polygon, {}, {}, {}, std::move(pts), c, 0}, inclusive_to_rect(inc, 1));
}

// Enlarges the image to hold `want` as well as what it already covers; it never shrinks. Without
// cropping the layer takes the whole frame at once.
void Layer::grow_to(Rect want) {
    if (!canvas_.crop()) want = {0, 0, canvas_.size(), canvas_.size()};
    want = clip(unite(region_, want), canvas_.size());
    if (want.empty() || want == region_) return;
    Image bigger(want.width(), want.height());
    // A raw copy: blurred fringes may hold colour under a zero alpha, and a
    // later blur sees those bytes exactly as on a full-frame layer.
    for (int y = 0; y < img_.height(); ++y) {
        // Old pixels keep their place on the frame: if the left edge moves from 10 to 4, they land
        // at column 6 of the new image.
        std::memcpy(bigger.row(region_.top - want.top + y) + static_cast<std::size_t>(region_.left - want.left) * 4,
                    img_.row(y), static_cast<std::size_t>(img_.width()) * 4);
    }
    img_ = std::move(bigger);
    region_ = want;
}

// Draws the waiting shapes in the order they were added, which decides what covers what, after
// moving them from frame to image coordinates.
void Layer::flush() {
    if (pending_.empty()) return;
    if (!contains(region_, pending_reach_)) grow_to(pending_reach_);
    const int dx = region_.left, dy = region_.top;
    for (const Shape& s : pending_) {
        const BoxF box = box_on(s.box, dx, dy);
        switch (s.kind) {
            case TraceStep::outline:
                draw_ellipse(img_, box, s.colour, s.width);
                break;
            case TraceStep::disc:
                fill_ellipse(img_, box, s.colour);
                break;
            case TraceStep::line:
                draw_line(img_, shift(s.a, dx, dy), shift(s.b, dx, dy), s.colour, s.width);
                break;
            case TraceStep::point:
                draw_point(img_, shift(s.a, dx, dy), s.colour);
                break;
            case TraceStep::polygon: {
                std::vector<Point> pts;
                pts.reserve(s.pts.size());
                for (const Point& p : s.pts) pts.push_back(shift(p, dx, dy));
                fill_polygon(img_, pts, s.colour);
                break;
            }
            default:
                break;
        }
    }
    pending_.clear();
    pending_reach_ = {};
}

void Layer::blur(double sigma) {
    if (canvas_.tracing()) {
        TraceStep step{TraceStep::blur, id_};
        step.sigma = sigma;
        canvas_.record(std::move(step));
    }
    if (!canvas_.drawing()) return;
    // Written this way round so that NaN is caught along with zero and negative values. The shapes
    // are still drawn, just unblurred.
    if (!(sigma > 0)) {
        flush();
        return;
    }
    // Room for the blur is made before the shapes are drawn: one allocation,
    // as large as the blur reaches, so that it sees exactly the neighbourhood
    // it would see on a full-frame layer.
    const Rect drawn = pending_.empty() ? region_ : unite(region_, pending_reach_);
    if (drawn.empty()) return;
    // Must come before flush(), which would otherwise allocate a smaller image first. A drawn span
    // of 40 to 60 with a reach of 6 becomes 34 to 66, cut at the frame's edges.
    grow_to(expand(drawn, blur_reach(sigma)));
    flush();
    gaussian_blur(img_, sigma);
}

// Leaves this layer's own image as it was. The result belongs to `below`, so a later blur of
// `below` softens this layer's pixels too, as the orbit's halo relies on.
void Layer::combine_over(Layer& below) {
    if (canvas_.tracing()) {
        TraceStep step{TraceStep::combine, id_};
        step.target = below.id_;
        canvas_.record(std::move(step));
    }
    if (!canvas_.drawing()) return;
    flush();
    // The lower layer's waiting shapes must be drawn now; left pending, they would later be
    // painted on top of this layer.
    below.flush();
    if (img_.empty()) return;
    // Pixels outside the lower layer's current area would be lost without this growth.
    below.grow_to(region_);
    alpha_composite(below.img_, img_, region_.left - below.region_.left, region_.top - below.region_.top);
}

bool Layer::lay_single_ellipse_over_frame() {
    // An existing image means earlier drawing or a blur, which the shortcut would leave out. The
    // halo's crisp ring, one outline without a blur, qualifies.
    if (!img_.empty() || pending_.size() != 1) return false;
    const Shape& s = pending_.front();
    const BoxF box = box_on(s.box, 0, 0);
    if (s.kind == TraceStep::outline) lay_ellipse_over(canvas_.frame(), box, s.colour, s.width);
    else if (s.kind == TraceStep::disc) lay_filled_ellipse_over(canvas_.frame(), box, s.colour);
    else return false;
    // The ellipse is already on the frame; kept here, it would be drawn again by the next flush.
    pending_.clear();
    pending_reach_ = {};
    return true;
}

void Layer::combine_over_frame() {
    if (canvas_.tracing()) canvas_.record(TraceStep{TraceStep::combine, id_});
    if (!canvas_.drawing()) return;
    if (lay_single_ellipse_over_frame()) return;
    flush();
    // A layer that drew nothing leaves the frame untouched, and an unset frame stays unset for the
    // next layer.
    if (img_.empty()) return;
    canvas_.lay_over_frame(img_, region_.left, region_.top);
}

}  // namespace elvarin::detail
