#pragma once
// The animation parameter set handed to the frame generator. The start values
// are the Animations tab's.
#include <string>
#include <string_view>

namespace elvarin {

struct AnimParams {
    std::string effect = "Halo";     // canonical effect name
    bool effect_on = true;
    std::string preset = "Intense";  // "Doux", "Intense" or "Neon"
    double opacity = 100.0;          // percent
    double ep1 = 14.0;
    double ep2 = 0.0;
    double margin = 12.0;            // px, whole part used
    std::string fx_hex = "#2ab8c8";
    double thickness = 4.0;
    bool tint_icon = false;
    std::string icon_hex = "#ffffff";
    double delay = 80.0;             // ms per frame, read when the frames are written
    friend bool operator==(const AnimParams&, const AnimParams&) = default;
};

// The set for a colour variant: the picture as a silhouette and the effect,
// both in the variant's colour; unchanged for an empty colour (no variant).
inline AnimParams in_variant_colour(AnimParams p, std::string_view colour_hex) {
    if (colour_hex.empty()) return p;
    p.tint_icon = true;
    p.icon_hex = std::string(colour_hex);
    p.fx_hex = std::string(colour_hex);
    return p;
}

}  // namespace elvarin
