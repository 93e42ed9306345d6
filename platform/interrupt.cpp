#include "platform/interrupt.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

namespace elvarin {

namespace {

std::atomic<int> stop_signal{0};
std::atomic<int> at_once_signal{0};
// The notice lives in storage of its own, never destroyed: a signal may come
// while the process runs its static destructors, when the caller's text is gone.
constexpr std::size_t NOTICE_BYTES = 512;
char stop_notice[NOTICE_BYTES];
std::atomic<std::size_t> stop_notice_size{0};

// Slot states: free, being filled or emptied (the handler leaves it alone), holding a path.
enum : int { slot_free = 0, slot_busy = 1, slot_marked = 2 };
constexpr int SLOTS = 256;
constexpr std::size_t PATH_BYTES = 4096;
struct Slot {
    std::atomic<int> state{slot_free};
    char path[PATH_BYTES];
};
std::array<Slot, SLOTS> slots;

// Set by the stop at once: from then on no new file may be started.
std::atomic<bool> marks_closed{false};

void remove_marked_files() {
    for (auto& s : slots)
        if (s.state.load() == slot_marked) ::unlink(s.path);
}

// Long enough for any one file to be written, short enough to still be "at once".
constexpr auto STEP_WAIT = std::chrono::seconds(3);

struct Steps {
    std::mutex m;
    std::condition_variable changed;
    int active = 0;
    bool closing = false;
};
Steps& steps() {
    static Steps s;
    return s;
}

struct LastStep {
    std::timed_mutex m;
    std::function<void()> step;
};
LastStep& last_step() {
    static LastStep s;
    return s;
}

// The stop at once runs here rather than in the signal handler: it takes
// locks, allocates and writes, none of which a handler may do.
class AtOnceWatcher {
public:
    AtOnceWatcher() {
        if (::sem_init(&wake_, 0, 0) != 0) return;
        // Named, so that whoever counts the threads that work can tell it
        // apart: a thread is born with its creator's name, so it never shows another.
        char own_name[16] = {};
        const bool named = ::pthread_getname_np(::pthread_self(), own_name, sizeof own_name) == 0 &&
                           ::pthread_setname_np(::pthread_self(), "elvarin-stop") == 0;
        thread_ = std::thread([this] { watch(); });
        if (named) ::pthread_setname_np(::pthread_self(), own_name);
        ready_.store(true);
    }
    ~AtOnceWatcher() {
        if (!ready_.load()) return;
        quitting_.store(true);
        ::sem_post(&wake_);
        thread_.join();
        ::sem_destroy(&wake_);
    }
    // From the signal handler: false when there is no watcher to wake (or it is already awake).
    bool wake() {
        if (!ready_.load() || woken_.exchange(true)) return false;
        return ::sem_post(&wake_) == 0;
    }

private:
    void watch() {
        while (::sem_wait(&wake_) != 0 && errno == EINTR) {
        }
        if (quitting_.load()) return;
        {
            Steps& s = steps();
            std::unique_lock lock(s.m);
            s.closing = true;
            s.changed.wait_for(lock, STEP_WAIT, [&] { return s.active == 0; });
        }
        LastStep& last = last_step();
        if (last.m.try_lock_for(STEP_WAIT)) {
            try {
                if (last.step) last.step();
            } catch (...) {
                // The process ends now whatever the last step met.
            }
        }
        // A file marked just before the close may be created just after a
        // pass: a few more passes, while no new one can start, find it.
        marks_closed.store(true);
        for (const int pause_ms : {0, 5, 10, 20, 40}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
            remove_marked_files();
        }
        ::_exit(128 + at_once_signal.load());
    }

    sem_t wake_{};
    std::thread thread_;
    std::atomic<bool> ready_{false};
    std::atomic<bool> quitting_{false};
    std::atomic<bool> woken_{false};
};

std::atomic<AtOnceWatcher*> watcher{nullptr};

extern "C" void on_stop_signal(int signal_number) {
    int expected = 0;
    if (stop_signal.compare_exchange_strong(expected, signal_number)) {
        if (const std::size_t size = stop_notice_size.load()) {
            const ssize_t ignored = ::write(STDERR_FILENO, stop_notice, size);
            (void)ignored;
        }
        return;
    }
    expected = 0;
    at_once_signal.compare_exchange_strong(expected, signal_number);
    if (AtOnceWatcher* w = watcher.load(); w && w->wake()) return;
    remove_marked_files();
    ::_exit(128 + signal_number);
}

}  // namespace

void install_interrupt_handlers(const char* notice) {
    static std::atomic<bool> installed{false};
    stop_notice_size.store(0);
    if (notice) {
        const std::size_t size = std::min(std::strlen(notice), NOTICE_BYTES);
        std::memcpy(stop_notice, notice, size);
        stop_notice_size.store(size);
    }
    if (installed.exchange(true)) return;
    static AtOnceWatcher the_watcher;
    watcher.store(&the_watcher);
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

bool interrupt_requested() { return stop_signal.load() != 0; }

int interrupted_exit_status() {
    const int s = stop_signal.load();
    return s == 0 ? 0 : 128 + s;
}

TemporaryFileMark::TemporaryFileMark(const std::string& path) {
    if (path.size() >= PATH_BYTES) return;
    for (int k = 0; k < SLOTS; ++k) {
        int expected = slot_free;
        if (!slots[k].state.compare_exchange_strong(expected, slot_busy)) continue;
        std::memcpy(slots[k].path, path.c_str(), path.size() + 1);
        slots[k].state.store(slot_marked);
        slot_ = k;
        break;
    }
    // Marked first, then checked: a file the stop at once has not seen
    // marked is never created, the process ends while this thread waits.
    while (marks_closed.load()) ::pause();
}

TemporaryFileMark::~TemporaryFileMark() {
    if (slot_ >= 0) slots[slot_].state.store(slot_free);
}

UnbrokenStep::UnbrokenStep() {
    Steps& s = steps();
    std::unique_lock lock(s.m);
    s.changed.wait(lock, [&] { return !s.closing; });
    ++s.active;
}

UnbrokenStep::~UnbrokenStep() {
    Steps& s = steps();
    {
        const std::lock_guard lock(s.m);
        --s.active;
    }
    s.changed.notify_all();
}

LastStepOnStop::LastStepOnStop(std::function<void()> step) {
    LastStep& last = last_step();
    const std::lock_guard lock(last.m);
    last.step = std::move(step);
}

LastStepOnStop::~LastStepOnStop() {
    LastStep& last = last_step();
    // While a stop at once runs the step, this waits for the end of the process.
    const std::lock_guard lock(last.m);
    last.step = nullptr;
}

}  // namespace elvarin
