// The process pool: every index once, errors after the loop, nested loops on
// the same threads, the thread budget, and the CPU quota files.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/cpu_quota.h"
#include "platform/parallel.h"
#include "support/worker_budget.h"

namespace elvarin {
namespace {

using testing::ScopedWorkerCount;

// Linux lists one entry here for each thread of the process, the calling one included.
std::size_t threads_of_process() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// The threads that ran some body, and the most threads the process had meanwhile.
struct Seen {
    // Guards the two fields below, as loop bodies call note() from several threads at once.
    std::mutex m;
    std::set<std::thread::id> ids;
    std::size_t most_threads = 0;
    void note() {
        // Counted before taking the lock, so the other threads don't wait for the folder walk.
        const std::size_t now = threads_of_process();
        std::lock_guard lock(m);
        ids.insert(std::this_thread::get_id());
        most_threads = std::max(most_threads, now);
    }
};

TEST(Parallel, EveryIndexRunsOnceForAnyBudget) {
    for (unsigned budget : {1u, 2u, 5u}) {
        ScopedWorkerCount workers(budget);
        EXPECT_EQ(worker_count(), budget);
        // Zero must run no body at all, and 3 under a budget of 5 leaves fewer indexes than
        // threads.
        for (std::size_t n : {0u, 1u, 3u, 100u}) {
            std::vector<std::atomic<int>> hits(n);
            parallel_for(n, [&](std::size_t i) { ++hits[i]; });
            for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(hits[i].load(), 1) << "budget " << budget << " n " << n;
        }
    }
}

TEST(Parallel, FirstErrorIsRethrownAfterEveryIndexRan) {
    for (unsigned budget : {1u, 4u}) {
        ScopedWorkerCount workers(budget);
        std::atomic<int> ran{0};
        EXPECT_THROW(parallel_for(20,
                                  [&](std::size_t i) {
                                      ++ran;
                                      // Indexes 3, 10 and 17 throw. Each is counted before it
                                      // does, so a loop that stopped at the first error would
                                      // leave the count under 20.
                                      if (i % 7 == 3) throw std::runtime_error("index " + std::to_string(i));
                                  }),
                     std::runtime_error);
        EXPECT_EQ(ran.load(), 20);
    }
}

TEST(Parallel, BudgetOfOneRunsEverythingOnTheCaller) {
    ScopedWorkerCount workers(1);
    const std::size_t before = threads_of_process();
    Seen seen;
    parallel_for(8, [&](std::size_t) { parallel_for(8, [&](std::size_t) { seen.note(); }); });
    // The set holds the caller's id and no other, so neither the outer nor the inner loop handed
    // work away.
    EXPECT_EQ(seen.ids, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(seen.most_threads, before);
}

// Loops inside loops (pictures, then frames, then encoding) share the pool's
// threads: no call starts threads of its own, and the pool's threads stay
// from one call to the next.
TEST(Parallel, NestedLoopsStayWithinTheBudget) {
    ScopedWorkerCount workers(3);
    // Without this warm-up the pool's threads could appear after the count below and make the
    // final comparison fail.
    parallel_for(4, [](std::size_t) {});  // starts the pool
    const std::size_t before = threads_of_process();
    Seen seen;
    // Repeated so that threads left behind by one call would show in the next.
    for (int call = 0; call < 3; ++call) {
        parallel_for(6, [&](std::size_t) {
            parallel_for(5, [&](std::size_t) {
                parallel_for(3, [&](std::size_t) {
                    seen.note();
                    // volatile keeps the compiler from dropping the sum, so each body takes long
                    // enough for other threads to join in.
                    volatile double x = 0;
                    for (int k = 0; k < 20000; ++k) x = x + k;
                });
            });
        });
    }
    // An upper bound only: a pool thread that comes late may find no work left.
    EXPECT_LE(seen.ids.size(), 3u);
    EXPECT_EQ(seen.most_threads, before);
}

TEST(Parallel, AvailableCpusFollowTheAffinityMask) {
    const unsigned all = available_cpus();
    EXPECT_GE(all, 1u);
    // hardware_concurrency() may return 0 when the number is unknown, hence the floor of 1.
    EXPECT_LE(all, std::max(1u, std::thread::hardware_concurrency()));
    cpu_set_t saved, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    CPU_ZERO(&one);
    // Takes the first CPU the mask already holds, as CPU 0 may not be among those allowed.
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &saved)) {
            CPU_SET(c, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned pinned = available_cpus();
    // Restored before the check, so the tests that follow get the full mask back even when it
    // fails.
    sched_setaffinity(0, sizeof saved, &saved);
    EXPECT_EQ(pinned, 1u);
}

TEST(Parallel, CpuQuotaFiles) {
    struct Case {
        const char* text;
        std::optional<unsigned> cpus;
    };
    // The text is a quota, then a period, and a fraction rounds up: 150000 / 100000 = 1.5 gives 2,
    // and 0.5 gives 1. "max", a negative quota, a zero period or unreadable text give no limit.
    const Case cpu_max[] = {{"max 100000\n", std::nullopt}, {"200000 100000\n", 2u}, {"150000 100000", 2u},
                            {"50000 100000\n", 1u},        {"", std::nullopt},      {"12 x\n", std::nullopt},
                            {"-1 100000\n", std::nullopt},  {"100000 0\n", std::nullopt}};
    for (const auto& c : cpu_max) EXPECT_EQ(cpus_from_cpu_max(c.text), c.cpus) << c.text;
    EXPECT_EQ(cpus_from_cfs("-1\n", "100000\n"), std::nullopt);
    EXPECT_EQ(cpus_from_cfs("400000\n", "100000\n"), 4u);
    // 2.5 CPUs round up to 3, as in the single-file form.
    EXPECT_EQ(cpus_from_cfs("250000\n", "100000\n"), 3u);
    EXPECT_EQ(cpus_from_cfs("", ""), std::nullopt);
    // This machine's own limit, whatever it is, never goes below one CPU.
    const auto limit = cgroup_cpu_limit();
    // No limit at all is a valid answer too, and value_or(1) lets it pass.
    EXPECT_GE(limit.value_or(1), 1u);
}

}  // namespace
}  // namespace elvarin
