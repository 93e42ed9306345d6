/*
 * Produces a repeatable number sequence from one seed. The constructor fills the state and leaves
 * mti_ at N, so the first draw calls twist(), which renews all 624 words; next_u32() then hands
 * them out one by one, mixing the bits of each. Every draw advances the shared position, so
 * adding, dropping or reordering calls changes all later values.
 */
#include "animated/random.h"

namespace elvarin {

namespace {
constexpr int M = 397;
constexpr std::uint32_t MATRIX_A = 0x9908b0dfU;
constexpr std::uint32_t UPPER_MASK = 0x80000000U;
constexpr std::uint32_t LOWER_MASK = 0x7fffffffU;
}  // namespace

void Mt19937::init_genrand(std::uint32_t s) {
    mt_[0] = s;
    for (int i = 1; i < N; ++i) {
        mt_[i] = 1812433253U * (mt_[i - 1] ^ (mt_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    }
    mti_ = N;
}

Mt19937::Mt19937(std::uint32_t seed) {
    // init_by_array with key = {seed}, key_length = 1.
    init_genrand(19650218U);
    int i = 1;
    for (int k = N; k > 0; --k) {
        mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1664525U)) + seed;  // + key[0] + j, j = 0
        // The last word is copied to slot 0 because the next step, at i = 1, reads mt_[i - 1].
        if (++i >= N) {
            mt_[0] = mt_[N - 1];
            i = 1;
        }
    }
    // Carries on at i = 2, where the first loop stopped.
    for (int k = N - 1; k > 0; --k) {
        mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1566083941U)) - static_cast<std::uint32_t>(i);
        if (++i >= N) {
            mt_[0] = mt_[N - 1];
            i = 1;
        }
    }
    mt_[0] = 0x80000000U;  // a non-zero initial state is assured
}

void Mt19937::twist() {
    static constexpr std::uint32_t mag01[2] = {0U, MATRIX_A};
    int kk = 0;
    for (; kk < N - M; ++kk) {
        const std::uint32_t y = (mt_[kk] & UPPER_MASK) | (mt_[kk + 1] & LOWER_MASK);
        mt_[kk] = mt_[kk + M] ^ (y >> 1) ^ mag01[y & 1U];
    }
    for (; kk < N - 1; ++kk) {
        const std::uint32_t y = (mt_[kk] & UPPER_MASK) | (mt_[kk + 1] & LOWER_MASK);
        // M - N is negative: the index points back to words already renewed in this pass.
        mt_[kk] = mt_[kk + (M - N)] ^ (y >> 1) ^ mag01[y & 1U];
    }
    const std::uint32_t y = (mt_[N - 1] & UPPER_MASK) | (mt_[0] & LOWER_MASK);
    mt_[N - 1] = mt_[M - 1] ^ (y >> 1) ^ mag01[y & 1U];
    mti_ = 0;
}

std::uint32_t Mt19937::next_u32() {
    if (mti_ >= N) twist();
    std::uint32_t y = mt_[mti_++];
    y ^= (y >> 11);
    y ^= (y << 7) & 0x9d2c5680U;
    y ^= (y << 15) & 0xefc60000U;
    y ^= (y >> 18);
    return y;
}

double Mt19937::random() {
    // Two statements fix the order of the draws; within one expression C++ would leave it open.
    const std::uint32_t a = next_u32() >> 5;
    const std::uint32_t b = next_u32() >> 6;
    return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

}  // namespace elvarin
