/*
 * Compares what the C++ renderers draw with what a separate Python script says they should draw.
 * Both sides turn a scene into text lines, one per shape or blur, and the test compares the two
 * lists in order. The text format is therefore a contract: a change of wording, number format or
 * effect order on one side has to be made on the other as well. Without python3 the test is
 * skipped.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "anim_test_util.h"
#include "animated/effect_catalogue.h"
#include "animated/frame_generator.h"

namespace elvarin {
namespace {

using namespace elvarin::testing;
using detail::TraceStep;

// One setup for both sides. The speed replaces the first parameter of Orbite, Fleche and Scan
// only; the other effects keep the defaults of their rows.
struct Scene {
    int w, h;
    double margin, opacity, thickness, speed;
};

// What every renderer draws, one line per shape or blur, in drawing order.
std::vector<std::string> engine_lines(const Scene& s) {
    std::vector<std::string> out;
    const Image pic = test_picture(s.w, s.h);
    char buf[256];
    // The reference script's order.
    for (const char* effect : {"Etoiles", "Bulles", "Etincelles", "Fleche", "Fireworks", "Orbite", "Scan", "Pulse Sonar",
                               "Halo", "Flash"}) {
        const std::string name(effect);
        const auto& row = effect_row(effect);
        AnimParams p = effect_params(name.c_str(), row.ep1.def, row.ep2.def);
        if (name == "Orbite" || name == "Fleche" || name == "Scan") p.ep1 = s.speed;
        p.margin = s.margin;
        p.opacity = s.opacity;
        p.thickness = s.thickness;
        for (int i = 0; i < N_FRAMES; ++i) {
            for (const auto& st : trace_frame(pic, p, i)) {
                // The kind is written as its enum number, so reordering the TraceStep kinds
                // changes these lines and breaks the match with the script.
                std::string line = name + " " + std::to_string(i) + " " + std::to_string(static_cast<int>(st.kind));
                switch (st.kind) {
                    // Only the alpha of a colour is written, here and for the other shapes, so a
                    // wrong red, green or blue goes unnoticed by this test.
                    case TraceStep::outline:
                    case TraceStep::disc:
                        std::snprintf(buf, sizeof buf, " %d %d %d %d a%d w%d", st.box.left, st.box.top, st.box.right,
                                      st.box.bottom, st.colour.a, st.width);
                        break;
                    case TraceStep::line:
                        std::snprintf(buf, sizeof buf, " %d %d %d %d a%d w%d", st.a.x, st.a.y, st.b.x, st.b.y,
                                      st.colour.a, st.width);
                        break;
                    case TraceStep::point:
                        std::snprintf(buf, sizeof buf, " %d %d a%d", st.a.x, st.a.y, st.colour.a);
                        break;
                    case TraceStep::polygon: {
                        std::string pts;
                        for (const auto& q : st.pts) pts += " " + std::to_string(q.x) + " " + std::to_string(q.y);
                        std::snprintf(buf, sizeof buf, "%s a%d", pts.c_str(), st.colour.a);
                        break;
                    }
                    case TraceStep::blur:
                        std::snprintf(buf, sizeof buf, " s%.6f", st.sigma);
                        break;
                    // The continue belongs to the loop over the steps, so nothing is pushed. A
                    // break would leave the switch and add a line without its shape.
                    default:
                        continue;  // combines and the picture: their order is checked elsewhere
                }
                out.push_back(line + buf);
            }
        }
    }
    return out;
}

std::vector<std::string> reference_lines(const Scene& s) {
    char cmd[512];
    // %g keeps six significant digits, so a scene value with more would reach the script rounded
    // and the two sides would draw different scenes.
    std::snprintf(cmd, sizeof cmd, "python3 '%s/tests/animated/trace_reference.py' %d %d %g %g %g %g 2>&1",
                  ELVARIN_SOURCE_DIR, s.w, s.h, s.margin, s.opacity, s.thickness, s.speed);
    std::vector<std::string> out;
    FILE* p = popen(cmd, "r");
    if (!p) return out;
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    // A failed script has put its error text into the same stream, so the output is dropped. The
    // caller sees an empty list, as it does when the script cannot be started.
    if (pclose(p) != 0) return {};
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

bool have_python() { return std::system("python3 -c pass >/dev/null 2>&1") == 0; }

// Every frame of every effect, shape by shape, against an independent
// reading of the drawing rules: positions, radii, widths, alphas, blur radii
// and drawing order, with values away from the defaults.
TEST(TraceReference, EveryShapeOfEveryFrameMatchesTheIndependentReading) {
    if (!have_python()) GTEST_SKIP() << "python3 not installed";
    const Scene setups[] = {
        {256, 256, 12, 73, 7, 1.3},
        {100, 60, 0, 100, 4, 1.0},
        {37, 90, 41.6, 10, 20, 2.7},
    };
    for (const Scene& s : setups) {
        const auto ref = reference_lines(s);
        ASSERT_FALSE(ref.empty()) << "the reference script failed";
        const auto got = engine_lines(s);
        // The common part is compared first, so the report names the first line that differs. The
        // sizes are checked afterwards to catch a list that merely stops early.
        const std::size_t n = std::min(ref.size(), got.size());
        for (std::size_t k = 0; k < n; ++k) {
            ASSERT_EQ(got[k], ref[k]) << "picture " << s.w << "x" << s.h << ", line " << k;
        }
        EXPECT_EQ(got.size(), ref.size()) << "picture " << s.w << "x" << s.h;
    }
}

}  // namespace
}  // namespace elvarin
