/*
 * Holds the process-wide debug switch and sends debug lines to stdout and an optional sink. While
 * the switch is on, dbg stamps the message with local time, formats it, prints it and then calls
 * the sink.
 */
#include "platform/debug_log.h"

#include <atomic>
#include <ctime>
#include <iostream>

#include "platform/clock.h"

namespace elvarin {

namespace {
std::atomic<bool> g_debug{false};
std::function<void(const std::string&, const std::string&)>& console_sink() {
    // Built on first use, so it is ready even for a call made during static initialisation.
    static std::function<void(const std::string&, const std::string&)> sink;
    return sink;
}
}  // namespace

bool debug_mode() { return g_debug.load(); }
void set_debug_mode(bool on) { g_debug.store(on); }

std::string format_debug_line(std::string_view time_hms, std::string_view level, std::string_view message) {
    std::string lv(level);
    // "INFO" gains one space; a longer level is not cut.
    if (lv.size() < 5) lv.append(5 - lv.size(), ' ');
    std::string line;
    // The 6 counts the brackets and spaces added below.
    line.reserve(time_hms.size() + lv.size() + message.size() + 6);
    line.append("[").append(time_hms).append("] [").append(lv).append("] ").append(message);
    return line;
}

void dbg(std::string_view message, std::string_view level) {
    if (!debug_mode()) return;
    try {
        const std::tm local = local_calendar_time(std::time(nullptr));
        char hms[16];
        std::strftime(hms, sizeof hms, "%H:%M:%S", &local);
        const std::string line = format_debug_line(hms, level, message);
        std::cout << line << std::endl;
        if (auto& sink = console_sink()) {
            // A throwing sink loses only its own copy, as the line is already printed.
            try {
                sink(line, std::string(level));
            } catch (...) {
            }
        }
    } catch (...) {
    }
}

void set_debug_console_sink(std::function<void(const std::string&, const std::string&)> sink) {
    console_sink() = std::move(sink);
}

}  // namespace elvarin
