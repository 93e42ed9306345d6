#pragma once
// The records of the files a batch has written but not printed yet (their
// picture's result is still to come, or waits for an earlier picture's). A
// stop at once prints them all the same, so that no whole file goes
// unannounced and nothing is printed twice.
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/icon_record.h"

namespace elvarin::cli {

class PendingRecords {
public:
    // From the thread that wrote the file.
    void add(std::size_t picture, const IconRecord& record);
    // Runs `print`, which prints the picture's records, and forgets them: one
    // step as far as print_all is concerned.
    void settle(std::size_t picture, const std::function<void()>& print);
    using Pending = std::map<std::size_t, std::vector<IconRecord>>;
    // For the end of the process: prints every record still pending, picture
    // by picture in list order, then the text `ending` makes of them; settle
    // and finish wait from then on. Gives up after a few seconds when a settle
    // does not end.
    void print_all(const std::function<std::string(const Pending&)>& ending = {});
    // Runs `print`, which prints the run's own ending; print_all prints
    // nothing from then on, so a run never ends twice.
    void finish(const std::function<void()>& print);

private:
    std::timed_mutex m_;
    Pending records_;
    bool finished_ = false;
};

}  // namespace elvarin::cli
