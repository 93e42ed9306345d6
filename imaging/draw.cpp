#include "imaging/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "imaging/over_row.h"

namespace elvarin {

namespace {

__extension__ typedef __int128 wide_int;

// Far enough outside any canvas that clipping still works, close enough that
// the span arithmetic below cannot overflow.
constexpr int COORD_LIMIT = 1 << 24;

int trunc_coord(double v) {
    if (std::isnan(v)) return 0;
    v = std::clamp(v, -static_cast<double>(COORD_LIMIT), static_cast<double>(COORD_LIMIT));
    return static_cast<int>(v);  // the cast truncates toward zero, as the drawing formulas expect
}

struct IBox {
    int x0, y0, x1, y1;
    bool valid() const { return x1 >= x0 && y1 >= y0; }
};

IBox truncate_box(BoxF b) { return {trunc_coord(b.x0), trunc_coord(b.y0), trunc_coord(b.x1), trunc_coord(b.y1)}; }

// Clips a row's run of pixels [xa, xb] to the image; false when nothing is left.
bool clip_span(const Image& img, int y, int& xa, int& xb) {
    if (y < 0 || y >= img.height()) return false;
    xa = std::max(xa, 0);
    xb = std::min(xb, img.width() - 1);
    return xa <= xb;
}

void write_span(Image& img, int y, int xa, int xb, Rgba c) {
    if (!clip_span(img, y, xa, xb)) return;
    // Four pixels per copy: a wide ring's rows are long runs of one colour.
    const std::uint8_t one[4] = {c.r, c.g, c.b, c.a};
    std::uint8_t four[16];
    for (int k = 0; k < 16; k += 4) std::memcpy(four + k, one, 4);
    std::uint8_t* p = img.row(y) + static_cast<std::size_t>(xa) * 4;
    std::size_t n = static_cast<std::size_t>(xb - xa + 1);
    for (; n >= 4; n -= 4, p += 16) std::memcpy(p, four, 16);
    for (; n > 0; --n, p += 4) std::memcpy(p, one, 4);
}

// The colour laid over a run of pixels, by the one "over" every layer is
// composited with, so the bytes are those of laying a layer over the image.
void over_span(Image& img, int y, int xa, int xb, Rgba c) {
    if (c.a == 0 || !clip_span(img, y, xa, xb)) return;
    constexpr std::size_t CHUNK = 32;
    std::uint8_t colour[CHUNK * 4];
    for (std::size_t k = 0; k < CHUNK; ++k) std::memcpy(colour + k * 4, &c, 4);
    const detail::OverRow over = detail::over_row();
    std::uint8_t* p = img.row(y) + static_cast<std::size_t>(xa) * 4;
    for (std::size_t n = static_cast<std::size_t>(xb - xa + 1); n > 0;) {
        const std::size_t k = std::min(n, CHUNK);
        over(p, colour, k);
        p += k * 4;
        n -= k;
    }
}

using SpanWrite = void (*)(Image&, int y, int xa, int xb, Rgba c);

// A horizontal run of covered pixels, empty when a > b.
struct Span {
    int a = 1, b = 0;
    bool empty() const { return a > b; }
};

// The row spans of the ellipse inscribed in an inclusive pixel box. A pixel
// is inside when its centre lies in the ellipse that touches the outer edges
// of the box's corner pixels; in doubled coordinates the test is exact integer
// arithmetic, so the shape is symmetric and its extreme pixels touch the box.
// Int is wide enough for W² H² (W and H the box's sides). Shapes are drawn
// row after row, so each row's half-width starts from the previous row's and
// moves by the few steps the edge moves: no square root after the first row.
template <class Int>
class EllipseRowsIn {
public:
    // For a circle (W = H) both sides of the test are divided by W², which
    // leaves X² <= H² − Y²: one multiplication less at every step.
    explicit EllipseRowsIn(const IBox& b)
        : b_(b),
          hh_((static_cast<Int>(b.y1) - b.y0 + 1) * (static_cast<Int>(b.y1) - b.y0 + 1)),
          x_scale_(b.x1 - b.x0 == b.y1 - b.y0 ? 1 : hh_),
          rhs_scale_(b.x1 - b.x0 == b.y1 - b.y0 ? 1 : (static_cast<Int>(b.x1) - b.x0 + 1) * (static_cast<Int>(b.x1) - b.x0 + 1)),
          sum_(static_cast<Int>(b.x0) + b.x1) {}

    Span span(int y) {
        if (!b_.valid() || y < b_.y0 || y > b_.y1) return {};
        const Int Y = 2 * static_cast<Int>(y) - b_.y0 - b_.y1;
        // X² H² + Y² W² <= W² H²  ⇔  X² H² <= W² (H² − Y²)
        const Int rhs = rhs_scale_ * (hh_ - Y * Y);
        if (rhs < 0) return {};
        if (reach_ < 0)
            reach_ = static_cast<Int>(static_cast<std::int64_t>(std::sqrt(static_cast<double>(rhs) / static_cast<double>(x_scale_))));
        // The largest X with X² H² <= W² (H² − Y²) …
        while (reach_ * reach_ * x_scale_ > rhs) --reach_;
        while ((reach_ + 1) * (reach_ + 1) * x_scale_ <= rhs) ++reach_;
        // … of the parity of (x0 + x1).
        const Int X = (reach_ & 1) != (sum_ & 1) ? reach_ - 1 : reach_;
        if (X < 0) return {};
        return {static_cast<int>((sum_ - X) / 2), static_cast<int>((sum_ + X) / 2)};
    }

private:
    IBox b_;
    Int hh_;         // H²
    Int x_scale_;    // H², or 1 for a circle
    Int rhs_scale_;  // W², or 1 for a circle
    Int sum_;
    Int reach_ = -1;  // the last row's largest X, before the parity; -1 before the first row
};

// Boxes up to this side keep every product of EllipseRowsIn below 2^62.
constexpr long NARROW_SIDE_LIMIT = 1 << 15;

class EllipseRows {
public:
    explicit EllipseRows(const IBox& b)
        : narrow_(static_cast<long>(b.x1) - b.x0 < NARROW_SIDE_LIMIT && static_cast<long>(b.y1) - b.y0 < NARROW_SIDE_LIMIT),
          narrow_rows_(b),
          wide_rows_(b) {}
    Span span(int y) { return narrow_ ? narrow_rows_.span(y) : wide_rows_.span(y); }

private:
    bool narrow_;
    EllipseRowsIn<std::int64_t> narrow_rows_;
    EllipseRowsIn<wide_int> wide_rows_;
};

// Row spans of a rounded rectangle inscribed in the box, corner radius r (the
// corner arcs are quarters of the circle of box side 2r + 1).
class RoundedRows {
public:
    RoundedRows(const IBox& b, int r)
        : b_(b),
          r_(std::max(0, std::min({r, (b.x1 - b.x0) / 2, (b.y1 - b.y0) / 2}))),
          top_({0, b.y0, 2 * r_, b.y0 + 2 * r_}),
          bottom_({0, b.y1 - 2 * r_, 2 * r_, b.y1}) {}

    Span span(int y) {
        if (!b_.valid() || y < b_.y0 || y > b_.y1) return {};
        if (r_ == 0 || (y >= b_.y0 + r_ && y <= b_.y1 - r_)) return {b_.x0, b_.x1};
        const Span s = y < b_.y0 + r_ ? top_.span(y) : bottom_.span(y);
        if (s.empty()) return {};
        const int reach = r_ - s.a;  // how far the arc reaches left of its centre column
        return {b_.x0 + r_ - reach, b_.x1 - r_ + reach};
    }

private:
    IBox b_;
    int r_;
    EllipseRows top_, bottom_;  // the circles whose arcs make the corners
};

template <class Rows>
void fill_shape(Image& img, const IBox& b, Rgba c, Rows rows, SpanWrite write = write_span) {
    if (!b.valid()) return;
    const int ya = std::max(b.y0, 0), yb = std::min(b.y1, img.height() - 1);
    for (int y = ya; y <= yb; ++y) {
        const Span s = rows.span(y);
        if (!s.empty()) write(img, y, s.a, s.b, c);
    }
}

// Outer shape minus the same shape shrunk by the width on every side.
template <class Rows, class MakeRows>
void outline_shape(Image& img, const IBox& b, int width, Rgba c, Rows outer, MakeRows make_inner,
                   SpanWrite write = write_span) {
    if (!b.valid() || width <= 0) return;
    const IBox inner_box{b.x0 + width, b.y0 + width, b.x1 - width, b.y1 - width};
    auto inner = make_inner(inner_box);
    const int ya = std::max(b.y0, 0), yb = std::min(b.y1, img.height() - 1);
    for (int y = ya; y <= yb; ++y) {
        const Span o = outer.span(y);
        if (o.empty()) continue;
        const Span i = inner_box.valid() ? inner.span(y) : Span{};
        if (i.empty()) {
            write(img, y, o.a, o.b, c);
        } else {
            write(img, y, o.a, i.a - 1, c);
            write(img, y, i.b + 1, o.b, c);
        }
    }
}

void put(Image& img, int x, int y, Rgba c) {
    if (img.contains(x, y)) img.set_pixel(x, y, c);
}

void bresenham(Image& img, Point p1, Point p2, Rgba c) {
    long x = p1.x, y = p1.y;
    const long dx = std::labs(static_cast<long>(p2.x) - p1.x), dy = -std::labs(static_cast<long>(p2.y) - p1.y);
    const int sx = p1.x < p2.x ? 1 : -1, sy = p1.y < p2.y ? 1 : -1;
    long err = dx + dy;
    for (;;) {
        put(img, static_cast<int>(x), static_cast<int>(y), c);
        if (x == p2.x && y == p2.y) break;
        const long e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
}

// Pixels whose centre lies within the band of the given width centred on the
// segment. The band is half-open across the segment so a horizontal line of
// width w covers exactly w rows.
void thick_segment(Image& img, Point p1, Point p2, Rgba c, int width) {
    const double half = width / 2.0;
    const double ax = p1.x, ay = p1.y;
    const double dx = static_cast<double>(p2.x) - p1.x, dy = static_cast<double>(p2.y) - p1.y;
    const double len2 = dx * dx + dy * dy;
    const int pad = static_cast<int>(std::ceil(half)) + 1;
    const int xa = std::max(0, std::min(p1.x, p2.x) - pad), xb = std::min(img.width() - 1, std::max(p1.x, p2.x) + pad);
    const int ya = std::max(0, std::min(p1.y, p2.y) - pad), yb = std::min(img.height() - 1, std::max(p1.y, p2.y) + pad);
    if (len2 == 0) {
        for (int y = ya; y <= yb; ++y)
            for (int x = xa; x <= xb; ++x) {
                const double ox = x - ax, oy = y - ay;
                if (ox >= -half && ox < half && oy >= -half && oy < half) img.set_pixel(x, y, c);
            }
        return;
    }
    const double len = std::sqrt(len2);
    const double nx = -dy / len, ny = dx / len;
    const double eps = 1e-9;
    for (int y = ya; y <= yb; ++y) {
        for (int x = xa; x <= xb; ++x) {
            const double ox = x - ax, oy = y - ay;
            const double t = (ox * dx + oy * dy) / len2;
            if (t < -eps || t > 1 + eps) continue;
            const double d = ox * nx + oy * ny;
            if (d >= -half - eps && d < half - eps) img.set_pixel(x, y, c);
        }
    }
}

double segment_distance(double px, double py, Point a, Point b) {
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double qx = a.x + t * dx - px, qy = a.y + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

// Interior pixel runs of a polygon on row y (even-odd rule, pixel centres at
// whole coordinates); the caller adds the edges themselves.
template <class Fn>
void polygon_rows(const std::vector<Point>& pts, int ya, int yb, Fn on_run) {
    std::vector<double> xs;
    const std::size_t n = pts.size();
    for (int y = ya; y <= yb; ++y) {
        xs.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const Point a = pts[i], b = pts[(i + 1) % n];
            if (a.y == b.y) continue;
            const int lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
            if (y < lo || y >= hi) continue;  // half-open so shared vertices count once
            xs.push_back(a.x + (static_cast<double>(y) - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            const double l = std::ceil(xs[k] - 1e-9), r = std::floor(xs[k + 1] + 1e-9);
            if (l <= r) on_run(y, static_cast<int>(std::max(l, -1.0 * COORD_LIMIT)), static_cast<int>(std::min(r, 1.0 * COORD_LIMIT)));
        }
    }
}

}  // namespace

void draw_ellipse(Image& img, BoxF box, Rgba c, int width) {
    const IBox b = truncate_box(box);
    outline_shape(img, b, width, c, EllipseRows(b), [](const IBox& inner) { return EllipseRows(inner); });
}

void fill_ellipse(Image& img, BoxF box, Rgba c) {
    const IBox b = truncate_box(box);
    fill_shape(img, b, c, EllipseRows(b));
}

void lay_ellipse_over(Image& img, BoxF box, Rgba c, int width) {
    const IBox b = truncate_box(box);
    outline_shape(img, b, width, c, EllipseRows(b), [](const IBox& inner) { return EllipseRows(inner); }, over_span);
}

void lay_filled_ellipse_over(Image& img, BoxF box, Rgba c) {
    const IBox b = truncate_box(box);
    fill_shape(img, b, c, EllipseRows(b), over_span);
}

namespace {

// The runs of row y that draw_ellipse's outline writes: none, one or two.
int outline_runs(EllipseRows& outer, EllipseRows& inner, bool has_inner, int y, Span runs[2]) {
    const Span o = outer.span(y);
    if (o.empty()) return 0;
    const Span i = has_inner ? inner.span(y) : Span{};
    if (i.empty()) {
        runs[0] = o;
        return 1;
    }
    int n = 0;
    if (o.a <= i.a - 1) runs[n++] = {o.a, i.a - 1};
    if (i.b + 1 <= o.b) runs[n++] = {i.b + 1, o.b};
    return n;
}

}  // namespace

bool ellipse_outlines_meet(BoxF a, int width_a, BoxF b, int width_b, Rect area) {
    const IBox ba = truncate_box(a), bb = truncate_box(b);
    if (!ba.valid() || !bb.valid() || width_a <= 0 || width_b <= 0) return false;
    const IBox ia{ba.x0 + width_a, ba.y0 + width_a, ba.x1 - width_a, ba.y1 - width_a};
    const IBox ib{bb.x0 + width_b, bb.y0 + width_b, bb.x1 - width_b, bb.y1 - width_b};
    EllipseRows outer_a(ba), inner_a(ia), outer_b(bb), inner_b(ib);
    const int left = std::max({ba.x0, bb.x0, area.left}), right = std::min({ba.x1, bb.x1, area.right - 1});
    if (left > right) return false;
    const int ya = std::max({ba.y0, bb.y0, area.top}), yb = std::min({ba.y1, bb.y1, area.bottom - 1});
    for (int y = ya; y <= yb; ++y) {
        Span runs_a[2], runs_b[2];
        const int na = outline_runs(outer_a, inner_a, ia.valid(), y, runs_a);
        if (!na) continue;
        const int nb = outline_runs(outer_b, inner_b, ib.valid(), y, runs_b);
        for (int i = 0; i < na; ++i)
            for (int j = 0; j < nb; ++j)
                if (std::max({runs_a[i].a, runs_b[j].a, left}) <= std::min({runs_a[i].b, runs_b[j].b, right})) return true;
    }
    return false;
}

void draw_line(Image& img, Point p1, Point p2, Rgba c, int width) {
    if (width <= 0) return;
    bresenham(img, p1, p2, c);
    if (width > 1) thick_segment(img, p1, p2, c, width);
}

void draw_point(Image& img, Point p, Rgba c) { put(img, p.x, p.y, c); }

namespace {
// The image rows a polygon's points span (clipped to the image).
std::pair<int, int> polygon_row_range(const Image& img, const std::vector<Point>& pts) {
    int ya = pts[0].y, yb = pts[0].y;
    for (const Point& p : pts) {
        ya = std::min(ya, p.y);
        yb = std::max(yb, p.y);
    }
    return {std::max(ya, 0), std::min(yb, img.height() - 1)};
}
}  // namespace

void fill_polygon(Image& img, const std::vector<Point>& pts, Rgba c) {
    if (pts.empty()) return;
    const auto [ya, yb] = polygon_row_range(img, pts);
    polygon_rows(pts, ya, yb, [&](int y, int l, int r) { write_span(img, y, l, r, c); });
    for (std::size_t i = 0; i < pts.size(); ++i) bresenham(img, pts[i], pts[(i + 1) % pts.size()], c);
}

void draw_polygon(Image& img, const std::vector<Point>& pts, Rgba c, int width) {
    if (pts.empty() || width <= 0) return;
    const std::size_t n = pts.size();
    if (width > 1 && n >= 3) {
        const auto [ya, yb] = polygon_row_range(img, pts);
        polygon_rows(pts, ya, yb, [&](int y, int l, int r) {
            l = std::max(l, 0);
            r = std::min(r, img.width() - 1);
            for (int x = l; x <= r; ++x) {
                double d = std::numeric_limits<double>::infinity();
                for (std::size_t i = 0; i < n && d >= width; ++i) d = std::min(d, segment_distance(x, y, pts[i], pts[(i + 1) % n]));
                if (d < width) img.set_pixel(x, y, c);
            }
        });
    }
    for (std::size_t i = 0; i < n; ++i) bresenham(img, pts[i], pts[(i + 1) % n], c);
}

void draw_rounded_rect(Image& img, BoxF box, int radius, Rgba c, int width) {
    // The inner shape's corners shrink with the width, so the outline keeps its width round the corners.
    const int inner_r = std::max(0, radius - width);
    const IBox b = truncate_box(box);
    outline_shape(img, b, width, c, RoundedRows(b, radius),
                  [inner_r](const IBox& inner) { return RoundedRows(inner, inner_r); });
}

void fill_rounded_rect(Image& img, BoxF box, int radius, Rgba c) {
    const IBox b = truncate_box(box);
    fill_shape(img, b, c, RoundedRows(b, radius));
}

}  // namespace elvarin
