#pragma once
// Sets the process's thread budget for one test and puts the previous one back.
#include "platform/parallel.h"

namespace elvarin::testing {

class ScopedWorkerCount {
public:
    explicit ScopedWorkerCount(unsigned n) : previous_(worker_count()) { set_worker_count(n); }
    ~ScopedWorkerCount() { set_worker_count(previous_); }
    ScopedWorkerCount(const ScopedWorkerCount&) = delete;
    ScopedWorkerCount& operator=(const ScopedWorkerCount&) = delete;

private:
    unsigned previous_;
};

}  // namespace elvarin::testing
