#pragma once
// The fixed parameter set of one framed icon. The start values are the Fixed
// icons tab's, taken from the frame catalogue's declarations.
#include <string>
#include <string_view>

#include "fixed/frame_catalogue.h"

namespace elvarin {

// The tab's first frame type.
inline constexpr std::string_view START_FRAME_TYPE = "Halo classique";

struct FixedParams {
    std::string frame_type{START_FRAME_TYPE};  // canonical frame type
    std::string color_hex = "#2ab8c8";          // frame colour
    double fp1 = frame_row(START_FRAME_TYPE)->fp1.def;
    double fp2 = frame_row(START_FRAME_TYPE)->fp2.def;
    double fp3 = FRAME_FP3.def;
    bool tint = false;
    std::string icon_hex = "#ffffff";
    bool frame_on = true;
    bool variants = false;
    bool rotate = false;
    friend bool operator==(const FixedParams&, const FixedParams&) = default;
};

}  // namespace elvarin
