/*
 * Looks frame designs up in FRAME_DESIGNS by exact name and turns names and the gap value into
 * display text.
 */
#include "fixed/frame_catalogue.h"

#include <algorithm>
#include <cmath>


namespace elvarin {

const FrameRow* frame_row(std::string_view frame_type) {
    for (const auto& row : FRAME_DESIGNS)
        if (row.name == frame_type) return &row;
    return nullptr;
}

bool is_frame_type(std::string_view frame_type) { return frame_row(frame_type) != nullptr; }

std::string fp3_value_label(double fp3) {
    double whole = std::trunc(fp3);
    // NaN would pass through the clamp, and casting it to an integer is undefined; 4.9 gives "4
    // px", infinity "0 px".
    if (!std::isfinite(whole)) whole = 0;
    return std::to_string(static_cast<long long>(std::clamp(whole, -1e15, 1e15))) + " px";
}

std::string frame_type_display_name(std::string_view frame_type) { return display_name_in(FRAME_DESIGNS, frame_type); }
std::string frame_type_from_display_name(std::string_view display) {
    return name_from_display_in(FRAME_DESIGNS, display);
}

}  // namespace elvarin
