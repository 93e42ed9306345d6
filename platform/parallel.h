#pragma once
// Runs body(i) for i in [0, n) on up to `threads` threads (0: one per core).
// Each index runs exactly once; the first exception thrown is rethrown after
// every thread has finished.
#include <cstddef>
#include <functional>

namespace elvarin {

unsigned hardware_threads();
void parallel_for(std::size_t n, const std::function<void(std::size_t)>& body, unsigned threads = 0);

}  // namespace elvarin
