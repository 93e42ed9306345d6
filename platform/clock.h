#pragma once
// Calendar fields of an instant, in local time or UTC, on every system.
#include <ctime>

namespace elvarin {

std::tm local_calendar_time(std::time_t instant);
std::tm utc_calendar_time(std::time_t instant);

}  // namespace elvarin
