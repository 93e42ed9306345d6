/*
 * Turns the first SIGINT or SIGTERM into a flag that callers poll, and the next one into an
 * immediate exit that first unlinks the paths held in a fixed table of slots. TemporaryFileMark
 * occupies a slot for its lifetime, and the handler consults the table through atomic states,
 * without locks or allocation.
 */
#include "platform/interrupt.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace elvarin {

namespace {

std::atomic<int> stop_signal{0};
const char* stop_notice = nullptr;

// Slot states: free, being filled or emptied (the handler leaves it alone), holding a path.
enum : int { slot_free = 0, slot_busy = 1, slot_marked = 2 };
constexpr int SLOTS = 256;
constexpr std::size_t PATH_BYTES = 4096;
struct Slot {
    std::atomic<int> state{slot_free};
    char path[PATH_BYTES];
};
std::array<Slot, SLOTS> slots;

void remove_marked_files() {
    for (auto& s : slots)
        if (s.state.load() == slot_marked) ::unlink(s.path);
}

extern "C" void on_stop_signal(int signal_number) {
    int expected = 0;
    // Only the signal that changes 0 to its own number returns to the program; a later one falls
    // through, so a second SIGINT (2) exits with 130.
    if (stop_signal.compare_exchange_strong(expected, signal_number)) {
        if (stop_notice) {
            const ssize_t ignored = ::write(STDERR_FILENO, stop_notice, std::strlen(stop_notice));
            (void)ignored;
        }
        return;
    }
    remove_marked_files();
    ::_exit(128 + signal_number);
}

}  // namespace

void install_interrupt_handlers(const char* notice) {
    static std::atomic<bool> installed{false};
    stop_notice = notice;
    if (installed.exchange(true)) return;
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
        // Busy reserves the slot against other threads while the path is copied; marking it only
        // afterwards keeps the handler from unlinking a partial name.
        if (!slots[k].state.compare_exchange_strong(expected, slot_busy)) continue;
        std::memcpy(slots[k].path, path.c_str(), path.size() + 1);
        slots[k].state.store(slot_marked);
        slot_ = k;
        return;
    }
}

TemporaryFileMark::~TemporaryFileMark() {
    if (slot_ >= 0) slots[slot_].state.store(slot_free);
}

}  // namespace elvarin
