#pragma once
// The fixed parameter set of one framed icon. The start values are the Fixed
// icons tab's.
#include <string>

namespace elvarin {

struct FixedParams {
    std::string frame_type = "Halo classique";  // canonical frame type
    std::string color_hex = "#2ab8c8";          // frame colour
    double fp1 = 3.0;
    double fp2 = 4.0;
    double fp3 = 4.0;
    bool tint = false;
    std::string icon_hex = "#ffffff";
    bool frame_on = true;
    bool variants = false;
    bool rotate = false;
    friend bool operator==(const FixedParams&, const FixedParams&) = default;
};

}  // namespace elvarin
