#pragma once
// Private to the animated engine: what every effect renderer receives, the
// layers they draw on, and the table that maps an effect name to its renderer.
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "animated/effect_catalogue.h"
#include "imaging/draw.h"
#include "imaging/image.h"

namespace elvarin::detail {

inline constexpr double PI = 3.14159265358979323846;

// Truncation toward zero to a whole number, safe for values outside int's range.
inline int trunc_int(double v) {
    if (!(v == v)) return 0;
    if (v >= 1e9) return 1'000'000'000;
    if (v <= -1e9) return -1'000'000'000;
    return static_cast<int>(v);
}

// x mod 1 with the sign of the divisor, as the particles' phases wrap.
inline double wrap1(double v) {
    double m = std::fmod(v, 1.0);
    if (m != 0.0 && m < 0.0) m += 1.0;
    return m;
}

struct Star {
    double angle0, dist_f, phase_off;
};
struct Bubble {
    double dx, phase_off;
};
struct Spark {
    double ang_base, speed, phase_off;
};
struct Rocket {
    double phase_off, ang_off;
};

struct ParticleSets {
    std::vector<Star> stars;
    std::vector<Bubble> bubbles;
    std::vector<Spark> sparks;
    std::vector<Rocket> rockets;
    int branches = 0;
    // The burst directions are drawn from their own generator (seed 777) and
    // depend only on the branch count, so one draw serves every frame.
    std::vector<double> branch_ring1, branch_ring2;
};

std::vector<Star> make_stars(double ep1);
std::vector<Bubble> make_bubbles(double ep1);
std::vector<Spark> make_sparks(double ep1);
std::vector<Rocket> make_rockets(double ep1);
int branch_count(double ep2);
void make_branch_directions(int n, std::vector<double>& ring1, std::vector<double>& ring2);
// Only the chosen effect's set is drawn (by its row's particle maker).
ParticleSets make_particles(std::string_view effect, double ep1, double ep2);

struct EffectInputs {
    std::array<double, 3> ec{};  // effect colour, fractions
    double ph = 0;               // pulse phase 0…1
    double opacity = 1;          // fraction
    double ep1 = 0, ep2 = 0;
    double glow = 1, lw = 1;     // style
    double icon_r = 0, orb_r = 0;
    double thickness = 1;
    int i = 0;                   // frame index
    int fsz = 0;
    const ParticleSets* particles = nullptr;
    const Image* picture = nullptr;  // the frame's brightened picture (Scan places it)
    Point picture_at{};
};

// One recorded step of a frame, for tests that check what a renderer drew.
struct TraceStep {
    enum Kind { outline, disc, line, point, polygon, blur, combine, picture };
    TraceStep(Kind k, int on_layer) : kind(k), layer(on_layer) {}
    Kind kind;
    int layer;          // the layer drawn on (combine: the source layer)
    int target = -1;    // combine: the layer combined onto, -1 for the frame
    Rect box{};         // outline/disc: truncated box, both corners inside
    Point a{}, b{};     // line end points; point: a
    std::vector<Point> pts;
    Rgba colour{};
    int width = 0;
    double sigma = 0;   // blur
    friend bool operator==(const TraceStep&, const TraceStep&) = default;
};

// The frame being drawn and how its layers are allocated. The frame may
// start unset: the first layer laid over it is copied in (over transparency
// a layer shows as it is), and only the rest of the frame is cleared, then
// or whenever the frame is first asked for.
class Canvas {
public:
    Canvas(Image& frame, bool crop_layers, std::vector<TraceStep>* trace)
        : frame_(&frame), size_(frame.width()), crop_(crop_layers), trace_(trace) {}
    // A canvas of that size that only records the steps drawn on it: frames
    // whose effects take the same steps show the same pixels.
    Canvas(int size, std::vector<TraceStep>& steps) : size_(size), crop_(true), trace_(&steps) {}
    Image& frame() {
        if (!cleared_) {
            frame_->fill({});
            cleared_ = true;
        }
        return *frame_;
    }
    // `img` laid over the frame with its top-left corner at (x, y).
    void lay_over_frame(const Image& img, int x, int y);
    int size() const { return size_; }
    bool crop() const { return crop_; }
    int new_layer_id() { return next_id_++; }
    void record(TraceStep s) {
        if (trace_) trace_->push_back(std::move(s));
    }
    bool tracing() const { return trace_ != nullptr; }
    bool drawing() const { return frame_ != nullptr; }

private:
    Image* frame_ = nullptr;
    int size_;
    bool cleared_ = false;
    bool crop_;
    std::vector<TraceStep>* trace_;
    int next_id_ = 0;
};

// A transparent full-frame layer. Shapes are recorded and drawn when the layer
// is next blurred or combined, into an image that only covers what was drawn
// (plus the blur's reach): outside it a full-frame layer would stay
// transparent, so the result is the same at a fraction of the cost.
class Layer {
public:
    explicit Layer(Canvas& canvas);

    void outline(BoxF box, Rgba c, int width);
    void disc(BoxF box, Rgba c);
    void line(Point a, Point b, Rgba c, int width = 1);
    void point(Point p, Rgba c);
    void polygon(std::vector<Point> pts, Rgba c);

    void blur(double sigma);
    void combine_over(Layer& below);
    void combine_over_frame();

private:
    struct Shape {
        TraceStep::Kind kind;
        Rect box;  // the truncated ellipse box, inclusive corners
        Point a, b;
        std::vector<Point> pts;
        Rgba colour;
        int width;
    };
    void add(Shape s, Rect reach);
    void flush();
    // A layer holding one ellipse and nothing else is that ellipse over
    // transparency: laid straight over the frame it gives the same pixels,
    // with no layer image to clear, draw and read. False for any other layer.
    bool lay_single_ellipse_over_frame();
    void grow_to(Rect r);

    Canvas& canvas_;
    int id_;
    Rect region_{};  // frame area held by img_
    Image img_;
    std::vector<Shape> pending_;
    Rect pending_reach_{};
};

inline BoxF circle(double x, double y, double r) { return {x - r, y - r, x + r, y + r}; }

// The row of an effect that draws something, or nullptr (an unknown effect
// draws nothing).
const EffectRow* find_renderer(std::string_view effect);

}  // namespace elvarin::detail
