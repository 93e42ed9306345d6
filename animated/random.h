#pragma once
// The animations' particle generator: the reference MT19937 seeded through
// init_by_array over the one-word key [seed], with 53-bit doubles made from two
// outputs. std::mt19937 with a seed_seq yields another sequence, so the seeding
// is written out here; every animation depends on these exact draws.
#include <array>
#include <cstdint>

namespace elvarin {

class Mt19937 {
public:
    explicit Mt19937(std::uint32_t seed);

    std::uint32_t next_u32();
    // (a × 2^26 + b) / 2^53 with a = next >> 5, then b = next >> 6: [0, 1).
    double random();
    // lo + (hi − lo) × u, one draw.
    double uniform(double lo, double hi) { return lo + (hi - lo) * random(); }

private:
    static constexpr int N = 624;
    std::array<std::uint32_t, N> mt_{};
    int mti_ = N + 1;
    void init_genrand(std::uint32_t s);
    void twist();
};

}  // namespace elvarin
