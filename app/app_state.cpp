/*
 * Turns a floating delay into a timer interval, and a path and size into a two-line caption.
 */
#include "app/app_state.h"

#include <algorithm>
#include <cmath>

#include "app/window_measures.h"
#include "platform/files.h"

namespace elvarin {

int preview_tick_ms(double delay) {
    if (!std::isfinite(delay)) return MIN_TICK_MS;
    // Clamping comes before the cast because converting a double beyond int's range is undefined;
    // 80.9 gives 80, and -5 ends as MIN_TICK_MS.
    const double whole = std::trunc(std::clamp(delay, -1e9, 1e9));
    return std::max(MIN_TICK_MS, static_cast<int>(whole));
}

std::string file_info_text(const std::filesystem::path& picture, int width, int height) {
    return path_to_utf8(picture.filename()) + "\n" + std::to_string(width) + "×" + std::to_string(height) + "px";
}

}  // namespace elvarin
