/*
 * Runs one update check on a worker thread and passes its result through an atomic pointer in a
 * shared slot. Whoever exchanges a pointer out of the slot owns it and must delete it, so store()
 * and take() need no lock.
 */
#include "update/pending_update_check.h"

#include <thread>
#include <utility>

namespace elvarin {

namespace {

void store(PendingUpdateCheck::Slot& slot, UpdateResult result) noexcept {
    UpdateResult* finished = nullptr;
    try {
        finished = new UpdateResult(std::move(result));
    } catch (...) {
        finished = nullptr;
    }
    if (!finished) {
        // Without memory for the result, hand over an empty error; the
        // poll must still end.
        finished = new (std::nothrow) UpdateResult();
        if (!finished) return;
        finished->state = STATE_ERROR;  // short text: no allocation
    }
    delete slot.result.exchange(finished, std::memory_order_acq_rel);
}

}  // namespace

PendingUpdateCheck::PendingUpdateCheck() : slot_(std::make_shared<Slot>()) {}

PendingUpdateCheck::~PendingUpdateCheck() {
    if (!worker_.joinable()) return;
    // Must come before join(), which would otherwise wait until the transfer ended by itself or
    // timed out.
    slot_->cancel.store(true);
    worker_.join();
}

void PendingUpdateCheck::start(std::string current_version, std::string url, double timeout_seconds) noexcept {
    if (started_ || !slot_) return;
    // Set before the launch, so a failed start also uses up the object's single check.
    started_ = true;
    try {
        worker_ = std::thread([slot = slot_, version = std::move(current_version), address = std::move(url),
                               timeout_seconds]() noexcept {
            store(*slot, check_for_update(version, address, timeout_seconds, &slot->cancel));
        });
    } catch (...) {
        UpdateResult failed;
        try {
            failed = UpdateResult{STATE_ERROR, std::nullopt, std::nullopt, "thread: demarrage impossible"};
        } catch (...) {
            failed.state = STATE_ERROR;
        }
        // Stored from the calling thread, so a poller receives a failed launch through take() like
        // any other result.
        store(*slot_, std::move(failed));
    }
}

std::optional<UpdateResult> PendingUpdateCheck::take() noexcept {
    if (!slot_) return std::nullopt;
    // Swapping in null makes later calls return nothing, and the unique_ptr frees the result even
    // if moving it out throws.
    std::unique_ptr<UpdateResult> finished(slot_->result.exchange(nullptr, std::memory_order_acq_rel));
    if (!finished) return std::nullopt;
    try {
        return std::optional<UpdateResult>(std::move(*finished));
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace elvarin
