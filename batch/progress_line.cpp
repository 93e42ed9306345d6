/*
 * Builds one line of progress text by trying the fullest tail first, then the bare count, and
 * giving the bar whatever width remains; if neither leaves room for a bar, the count alone is cut
 * to fit.
 */
#include "batch/progress_line.h"

#include <algorithm>
#include <cstdio>

namespace elvarin {

namespace {

// Beyond this the bar only grows, it says nothing more.
constexpr int MAX_BAR_CELLS = 50;
constexpr int MIN_BAR_CELLS = 5;

std::string bar_cells(std::size_t done, std::size_t total, int cells) {
    // An empty run shows a full bar. Capping done at total keeps the filled part within cells,
    // since a negative remainder would turn into a huge string length.
    const double share = total == 0 ? 1.0 : static_cast<double>(std::min(done, total)) / static_cast<double>(total);
    const int filled = static_cast<int>(share * cells);
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(cells - filled), '-') + "]";
}

}  // namespace

std::string progress_line(std::size_t done, std::size_t total, double elapsed_seconds, int columns) {
    const int room = std::max(columns - 1, 0);
    char count[64];
    std::snprintf(count, sizeof count, "%zu/%zu", done, total);
    std::string rate;
    // Guards the division by the rate and the unsigned total - done, which would wrap.
    if (done > 0 && elapsed_seconds > 0 && done <= total) {
        const double per_second = static_cast<double>(done) / elapsed_seconds;
        const long left = static_cast<long>(static_cast<double>(total - done) / per_second);
        char text[96];
        std::snprintf(text, sizeof text, "  %.2f pictures/s  %02ld:%02ld left", per_second, left / 60, left % 60);
        rate = text;
    }
    for (const std::string& tail : {std::string(count) + rate, std::string(count)}) {
        // The 3 is two brackets and a space: 80 columns and a 34-character tail give 79 - 34 - 3 =
        // 42 cells.
        const int cells = std::min(MAX_BAR_CELLS, room - static_cast<int>(tail.size()) - 3);
        if (cells >= MIN_BAR_CELLS) return bar_cells(done, total, cells) + " " + tail;
    }
    std::string bare = count;
    bare.resize(std::min<std::size_t>(bare.size(), static_cast<std::size_t>(room)));
    return bare;
}

}  // namespace elvarin
