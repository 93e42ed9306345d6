#pragma once
// The developer debug log `dbg`: silent unless DEBUG_MODE is on.
#include <functional>
#include <string>
#include <string_view>

namespace elvarin {

// The process-wide debug switch (off in normal use).
bool debug_mode();
void set_debug_mode(bool on);

// "[HH:MM:SS] [LEVEL] message", the level left-aligned and padded to five characters.
std::string format_debug_line(std::string_view time_hms, std::string_view level, std::string_view message);

// Writes the line to stdout and to the console sink when one is set. Never throws.
void dbg(std::string_view message, std::string_view level = "INFO");

// The debug console's appender (set while the console is open); called on the
// interface thread with the line and its level.
void set_debug_console_sink(std::function<void(const std::string& line, const std::string& level)> sink);

}  // namespace elvarin
