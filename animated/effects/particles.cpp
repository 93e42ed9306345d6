/*
 * Builds the random but repeatable particles that the effects draw from. Each maker starts its own
 * generator from a fixed seed, so equal parameters give equal particles whatever was made before.
 * make_particles finds the effect's row and lets its maker fill just the sets that effect needs.
 */
#include <algorithm>

#include "animated/effects/effects_p.h"
#include "animated/random.h"

namespace elvarin::detail {

namespace {
// Absurd counts from outside callers would only exhaust memory.
constexpr int MAX_PARTICLES = 10000;
// Fractions are cut and low values raised: 25.9 gives 25, and 2 with a minimum of 4 gives 4. NaN
// truncates to 0 and so ends at the minimum.
int count(double ep, int at_least) { return std::clamp(trunc_int(ep), at_least, std::max(at_least, MAX_PARTICLES)); }
}  // namespace

// Within each set the draws are taken element after element, in the order
// listed: that order is what makes the animations the same on every run.
std::vector<Star> make_stars(double ep1) {
    Mt19937 rng(101);
    const int n = count(ep1, 4);
    std::vector<Star> out;
    out.reserve(n);
    for (int k = 0; k < n; ++k) {
        Star s{};
        s.angle0 = rng.uniform(0, 2 * PI);
        s.dist_f = rng.uniform(0.9, 1.3);
        s.phase_off = rng.uniform(0, 2 * PI);
        out.push_back(s);
    }
    return out;
}

std::vector<Bubble> make_bubbles(double ep1) {
    Mt19937 rng(202);
    const int n = count(ep1, 4);
    std::vector<Bubble> out;
    out.reserve(n);
    for (int k = 0; k < n; ++k) {
        Bubble b{};
        // Spreads the bubbles evenly from -1 to 1, then nudges each one. With 14 bubbles they
        // stand about 0.154 apart, and the outer ones can pass the ends by up to 0.08.
        b.dx = -1 + 2.0 * k / std::max(1, n - 1) + rng.uniform(-0.08, 0.08);
        b.phase_off = rng.uniform(0, 1);
        out.push_back(b);
    }
    return out;
}

std::vector<Spark> make_sparks(double ep1) {
    Mt19937 rng(313);
    // The minimum here is 6, so slider values of 4 and 5 also give six sparks.
    const int n = count(ep1, 6);
    std::vector<Spark> out;
    out.reserve(n);
    for (int k = 0; k < n; ++k) {
        Spark s{};
        // Twenty sparks stand 18 degrees apart before a nudge of up to 0.25 radians, about 14
        // degrees, either way.
        s.ang_base = (static_cast<double>(k) / n) * 2 * PI + rng.uniform(-0.25, 0.25);
        s.speed = rng.uniform(0.4, 1.4);
        s.phase_off = rng.uniform(0, 1);
        out.push_back(s);
    }
    return out;
}

std::vector<Rocket> make_rockets(double ep1) {
    Mt19937 rng(404);
    const int n = count(ep1, 2);
    std::vector<Rocket> out;
    out.reserve(n);
    for (int k = 0; k < n; ++k) {
        Rocket r{};
        // Three rockets start near 0, 1/3 and 2/3 of the cycle; the first may fall slightly below
        // 0.
        r.phase_off = static_cast<double>(k) / n + rng.uniform(-0.04, 0.04);
        r.ang_off = -1 + 2.0 * k / std::max(1, n - 1) + rng.uniform(-0.07, 0.07);
        rng.uniform(0, 1);  // unused, but it moves the sequence for the next rocket
        out.push_back(r);
    }
    return out;
}

int branch_count(double ep2) { return count(ep2, 6); }

void make_branch_directions(int n, std::vector<double>& ring1, std::vector<double>& ring2) {
    Mt19937 rng(777);
    ring1.clear();
    ring2.clear();
    for (int b = 0; b < n; ++b) ring1.push_back((static_cast<double>(b) / n) * 2 * PI + rng.uniform(-1.1, 1.1));
    // The half step places this ring between the first ring's directions: with 12 branches, 15
    // degrees further round before the nudge. Swapping the two loops would change both rings.
    for (int b = 0; b < n; ++b) ring2.push_back(((b + 0.5) / n) * 2 * PI + rng.uniform(-0.8, 0.8));
}

void make_star_particles(ParticleSets& p, double ep1, double) { p.stars = make_stars(ep1); }
void make_bubble_particles(ParticleSets& p, double ep1, double) { p.bubbles = make_bubbles(ep1); }
void make_spark_particles(ParticleSets& p, double ep1, double) { p.sparks = make_sparks(ep1); }
void make_firework_particles(ParticleSets& p, double ep1, double ep2) {
    p.rockets = make_rockets(ep1);
    p.branches = branch_count(ep2);
    make_branch_directions(p.branches, p.branch_ring1, p.branch_ring2);
}

ParticleSets make_particles(std::string_view effect, double ep1, double ep2) {
    ParticleSets p;
    // Effects without particles, and unknown names through the fallback row, have a null maker and
    // get empty sets.
    if (const auto maker = effect_row(effect).particles) maker(p, ep1, ep2);
    return p;
}

}  // namespace elvarin::detail
