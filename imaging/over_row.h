#pragma once
// The "over" of one row of straight-alpha pixels, in each form this build
// carries: the plain one (the reference every other must equal byte for byte)
// and a vector one for processors that have AVX2. Private to imaging and its
// tests.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace elvarin::detail {

// d[i] = s[i] over d[i] for n pixels of 4 bytes.
using OverRow = void (*)(std::uint8_t* d, const std::uint8_t* s, std::size_t n);

void over_row_plain(std::uint8_t* d, const std::uint8_t* s, std::size_t n);

struct OverRowKernel {
    std::string_view name;
    OverRow run;
};
// Every form this processor can run, the plain one first.
std::vector<OverRowKernel> over_row_kernels();
// The fastest of them, chosen once.
OverRow over_row();

}  // namespace elvarin::detail
