/*
 * Keeps written but unprinted records under one mutex, so a record is printed either by settle
 * with its picture or by print_all at the end.
 */
#include "cli/pending_records.h"

#include <chrono>

#include "cli/command.h"
#include "cli/standard_streams.h"

namespace elvarin::cli {

void PendingRecords::add(std::size_t picture, const IconRecord& record) {
    const std::lock_guard lock(m_);
    records_[picture].push_back(record);
}

void PendingRecords::settle(std::size_t picture, const std::function<void()>& print) {
    const std::lock_guard lock(m_);
    // Declared after the lock, so it is destroyed first and the erase still happens under the
    // mutex.
    struct Forget {  // even when printing fails: standard output is then broken for good
        Pending& records;
        std::size_t picture;
        ~Forget() { records.erase(picture); }
    } forget{records_, picture};
    print();
}

void PendingRecords::print_all(const std::function<std::string(const Pending&)>& ending) {
    std::unique_lock lock(m_, std::defer_lock);
    // The time limit matters when a settle is stuck in its print: waiting without end would hang
    // the exit.
    if (!lock.try_lock_for(std::chrono::seconds(3)) || finished_) return;
    std::string text;
    for (const auto& [picture, records] : records_)
        for (const auto& record : records) text += json_line(record_to_json(record));
    // Must run before the clear, since it reads the same records.
    if (ending) text += ending(records_);
    records_.clear();
    // Held until the process ends: nothing is printed after this.
    lock.release();
    if (!text.empty()) write_standard_output(text);
}

void PendingRecords::finish(const std::function<void()>& print) {
    const std::lock_guard lock(m_);
    // Set before printing, so print_all stays silent even if print throws.
    finished_ = true;
    print();
}

}  // namespace elvarin::cli
