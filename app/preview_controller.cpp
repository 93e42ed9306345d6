/*
 * Holds the one job count that every instantiation of the controller template shares.
 */
#include "app/preview_controller.h"

namespace elvarin {

std::atomic<int>& detail::preview_job_counter() {
    static std::atomic<int> count{0};
    return count;
}

int preview_jobs_in_flight() { return detail::preview_job_counter().load(); }

}  // namespace elvarin
