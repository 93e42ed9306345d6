#pragma once
// One pool of threads per process serves every parallel loop: batch pictures,
// frame layers, normalisation and encoding. The process's thread budget counts
// the calling thread, so a budget of 1 runs everything on the caller, and a
// loop started inside another loop's body never starts threads: it queues its
// indices for whichever pool threads are idle and runs the rest itself.
// Pool threads live until the process ends (or the budget changes), so what
// they keep per thread (working memory) survives from one call to the next.
#include <cstddef>
#include <functional>

namespace elvarin {

// CPUs this process may use: its affinity mask, capped by the cgroup CPU quota
// (v2 cpu.max, v1 cfs quota), at least 1.
unsigned available_cpus();

// The process's whole thread budget, the calling thread included (0 is taken
// as 1). Call before any parallel work, not from inside a loop's body.
void set_worker_count(unsigned n);
// The budget; available_cpus() until set_worker_count is called.
unsigned worker_count();

// Runs body(i) once for each i in [0, n) on the process pool. The first
// exception thrown is rethrown after every index has run.
void parallel_for(std::size_t n, const std::function<void(std::size_t)>& body);

}  // namespace elvarin
