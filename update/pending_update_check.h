#pragma once
// One update check running in the background, collected later by polling.
// The worker thread writes the finished result once; the interface thread
// takes it with take(). The hand-over is a single atomic pointer exchange, so
// no lock is ever held while the network is used. The worker belongs to this
// object: going away stops the transfer and waits for the worker, so no
// thread outlives its owner.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "update/update_check.h"

namespace elvarin {

class PendingUpdateCheck {
public:
    PendingUpdateCheck();
    ~PendingUpdateCheck();
    PendingUpdateCheck(const PendingUpdateCheck&) = delete;
    PendingUpdateCheck& operator=(const PendingUpdateCheck&) = delete;

    // Starts check_for_update(current_version, url, timeout) on the object's
    // background thread and returns at once. Once per object. Never throws:
    // if no thread can be started, the slot holds an "error" result at once.
    void start(std::string current_version, std::string url = "",
               double timeout_seconds = UPDATE_TIMEOUT_SECONDS) noexcept;

    // The result once the worker has finished (only the first call after
    // that returns it); nothing while it is still running.
    std::optional<UpdateResult> take() noexcept;

    bool started() const noexcept { return started_; }

    // The slot shared with the worker; it outlives this object when the
    // worker is still running.
    struct Slot {
        std::atomic<UpdateResult*> result{nullptr};
        std::atomic<bool> cancel{false};
        ~Slot() { delete result.load(); }
    };

private:
    std::shared_ptr<Slot> slot_;
    std::thread worker_;
    bool started_ = false;
};

}  // namespace elvarin
