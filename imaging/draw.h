#pragma once
// Drawing on a layer. Every shape writes its colour, alpha included, straight
// into the covered pixels and replaces what was there: no blending, no
// anti-aliasing. Pixels outside the image are clipped.
//
// Boxes are (x0, y0, x1, y1) with both corners inside the shape. Fractional
// box coordinates are truncated toward zero, each on its own, before drawing.
// An outline of width w lies inside the shape and grows inwards.
#include <vector>

#include "imaging/image.h"

namespace elvarin {

struct BoxF {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The box of a circle of radius r about (x, y).
inline BoxF circle_box(double x, double y, double r) { return {x - r, y - r, x + r, y + r}; }

void draw_ellipse(Image& img, BoxF box, Rgba c, int width);
void fill_ellipse(Image& img, BoxF box, Rgba c);

// The same ellipses laid over what the image holds (the colour "over" each
// covered pixel): the pixels that drawing one alone on a transparent layer
// and laying that layer over the image would give.
void lay_ellipse_over(Image& img, BoxF box, Rgba c, int width);
void lay_filled_ellipse_over(Image& img, BoxF box, Rgba c);

// Whether two ellipse outlines (as draw_ellipse draws them) write any pixel in
// common within `area`: where they do not, they draw the same picture in
// either order.
bool ellipse_outlines_meet(BoxF a, int width_a, BoxF b, int width_b, Rect area);

// A line of the given width between two whole-number points (both end points
// covered); width 1 is a plain one-pixel line.
void draw_line(Image& img, Point p1, Point p2, Rgba c, int width = 1);
void draw_point(Image& img, Point p, Rgba c);

// A filled polygon (even-odd rule over pixel centres; the outline's pixels are included).
void fill_polygon(Image& img, const std::vector<Point>& pts, Rgba c);
// The outline of a polygon, width w inside the polygon.
void draw_polygon(Image& img, const std::vector<Point>& pts, Rgba c, int width);

// Rounded rectangle inscribed in the inclusive box, corner radius r.
void draw_rounded_rect(Image& img, BoxF box, int radius, Rgba c, int width);
void fill_rounded_rect(Image& img, BoxF box, int radius, Rgba c);

}  // namespace elvarin
