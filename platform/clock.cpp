/*
 * Splits an instant into calendar fields through the re-entrant library calls, whose arguments
 * come in opposite orders on Windows and elsewhere.
 */
#include "platform/clock.h"

namespace elvarin {

std::tm local_calendar_time(std::time_t instant) {
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &instant);
#else
    localtime_r(&instant, &tm);
#endif
    return tm;
}

std::tm utc_calendar_time(std::time_t instant) {
    std::tm tm{};
#ifdef _WIN32
    gmtime_s(&tm, &instant);
#else
    gmtime_r(&instant, &tm);
#endif
    return tm;
}

}  // namespace elvarin
