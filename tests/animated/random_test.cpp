/*
 * Pins the generator to known first values for five seeds, then checks that equal seeds stay in
 * step and that uniform takes its value from a single draw.
 */
#include <gtest/gtest.h>

#include "animated/random.h"

namespace elvarin {
namespace {

struct SeedCase {
    unsigned seed;
    std::vector<double> first;
};

TEST(Mt19937, FirstDoublesMatchTheReferenceSeeding) {
    const std::vector<SeedCase> cases{
        {101, {0.581152132505, 0.194754495534, 0.965251107061}},
        {202, {0.763881574463, 0.644780751086}},
        {313, {0.564603233064, 0.969333266221}},
        {404, {0.087446383621, 0.405840150197}},
        {777, {0.229334089502, 0.445596173345}},
    };
    for (const auto& c : cases) {
        Mt19937 rng(c.seed);
        for (std::size_t k = 0; k < c.first.size(); ++k) {
            EXPECT_NEAR(rng.random(), c.first[k], 1e-12) << "seed " << c.seed << " draw " << k;
        }
    }
}

TEST(Mt19937, SameSeedSameSequenceAndUniformUsesOneDraw) {
    Mt19937 a(313), b(313);
    // The state holds 624 words, so 2000 draws refill it several times.
    for (int k = 0; k < 2000; ++k) ASSERT_EQ(a.next_u32(), b.next_u32());  // across a twist
    Mt19937 c(101), d(101);
    const double u = c.random();
    EXPECT_DOUBLE_EQ(d.uniform(-1.1, 1.1), -1.1 + 2.2 * u);
    // Both generators have made one draw by now; had uniform used two, d would be ahead.
    EXPECT_DOUBLE_EQ(c.random(), d.random());
}

}  // namespace
}  // namespace elvarin
