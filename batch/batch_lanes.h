#pragma once

#include <algorithm>
#include <cstddef>

namespace elvarin {

// How many pictures a parallel batch with `jobs` lanes takes on past the first
// result it has not handed on yet. Bounds the results held for list order
// and, when handing one on throws, the pictures made before the run stops:
// no picture starts after that, so at most this many were made.
constexpr std::size_t pictures_ahead_of_results(unsigned jobs) { return 4 * std::size_t{std::max(jobs, 1u)}; }

}  // namespace elvarin
