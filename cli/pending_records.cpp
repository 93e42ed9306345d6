#include "cli/pending_records.h"

#include <chrono>

#include "cli/command.h"
#include "cli/standard_streams.h"

namespace elvarin::cli {

void PendingRecords::add(std::size_t picture, const IconRecord& record) {
    std::string line = json_line(record_to_json(record));
    const std::lock_guard lock(m_);
    lines_[picture].push_back(std::move(line));
}

void PendingRecords::settle(std::size_t picture, const std::function<void()>& print) {
    const std::lock_guard lock(m_);
    struct Forget {  // even when printing fails: standard output is then broken for good
        std::map<std::size_t, std::vector<std::string>>& lines;
        std::size_t picture;
        ~Forget() { lines.erase(picture); }
    } forget{lines_, picture};
    print();
}

void PendingRecords::print_all() {
    std::unique_lock lock(m_, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::seconds(3))) return;
    std::string text;
    for (const auto& [picture, lines] : lines_)
        for (const auto& line : lines) text += line;
    lines_.clear();
    if (!text.empty()) write_standard_output(text);
}

}  // namespace elvarin::cli
