#include "platform/parallel.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/cpu_quota.h"

namespace elvarin {

namespace {

// One parallel_for call: its indices are handed out one at a time under the
// pool's lock (bodies are whole frames or pictures, so the lock is cold).
struct Loop {
    const std::function<void(std::size_t)>* body;
    std::size_t n;
    std::size_t next = 0;      // first index not yet handed out
    std::size_t finished = 0;  // indices whose body has returned
    std::exception_ptr first_error;
};

class Pool {
public:
    unsigned budget() {
        std::lock_guard lock(m_);
        if (budget_ == 0) budget_ = available_cpus();
        return budget_;
    }

    void set_budget(unsigned n) {
        stop_threads();
        std::lock_guard lock(m_);
        budget_ = std::max(1u, n);
    }

    void run(std::size_t n, const std::function<void(std::size_t)>& body) {
        Loop loop{&body, n, 0, 0, nullptr};
        std::unique_lock lock(m_);
        if (budget_ == 0) budget_ = available_cpus();
        if (n > 1 && budget_ > 1) {
            if (threads_.empty() && !stopping_) start_threads();
            queue_.push_back(&loop);
            cv_work_.notify_all();
        }
        // The caller works on its own loop until every index is handed out,
        // then waits for the bodies other threads still run.
        while (loop.next < n) run_next(loop, lock);
        cv_done_.wait(lock, [&] { return loop.finished == n; });
        lock.unlock();
        if (loop.first_error) std::rethrow_exception(loop.first_error);
    }

private:
    // Called with the lock held; returns with it held.
    void run_next(Loop& loop, std::unique_lock<std::mutex>& lock) {
        const std::size_t i = loop.next++;
        if (loop.next == loop.n) {
            const auto it = std::find(queue_.begin(), queue_.end(), &loop);
            if (it != queue_.end()) queue_.erase(it);
        }
        lock.unlock();
        std::exception_ptr error;
        try {
            (*loop.body)(i);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error && !loop.first_error) loop.first_error = error;
        if (++loop.finished == loop.n) cv_done_.notify_all();
    }

    void start_threads() {
        threads_.reserve(budget_ - 1);
        for (unsigned t = 1; t < budget_; ++t) threads_.emplace_back([this] { work(); });
    }

    void work() {
        std::unique_lock lock(m_);
        while (true) {
            cv_work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            // The oldest loop first: the outermost one (the batch's pictures)
            // keeps every thread on whole pieces of work while it lasts.
            run_next(*queue_.front(), lock);
        }
    }

    void stop_threads() {
        std::vector<std::thread> old;
        {
            std::lock_guard lock(m_);
            stopping_ = true;
            old.swap(threads_);
        }
        cv_work_.notify_all();
        for (auto& t : old) t.join();
        std::lock_guard lock(m_);
        stopping_ = false;
    }

    std::mutex m_;
    std::condition_variable cv_work_, cv_done_;
    std::deque<Loop*> queue_;  // loops with indices not yet handed out
    std::vector<std::thread> threads_;
    unsigned budget_ = 0;      // 0: not chosen yet
    bool stopping_ = false;
};

// Never destroyed: a loop still running on some other thread when the
// process exits must not find its pool gone; the system ends the idle threads.
Pool& pool() {
    static Pool& p = *new Pool;
    return p;
}

}  // namespace

unsigned available_cpus() {
    unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = std::max(1, CPU_COUNT(&set));
    if (const auto quota = cgroup_cpu_limit()) cpus = std::min(cpus, std::max(1u, *quota));
    return cpus;
}

void set_worker_count(unsigned n) { pool().set_budget(n); }

unsigned worker_count() { return pool().budget(); }

void parallel_for(std::size_t n, const std::function<void(std::size_t)>& body) {
    if (n == 0) return;
    pool().run(n, body);
}

}  // namespace elvarin
