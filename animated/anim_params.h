#pragma once
// The animation parameter set handed to the frame generator. The start values
// are the Animations tab's, taken from the effect catalogue's declarations.
#include <string>
#include <string_view>

#include "animated/effect_catalogue.h"

namespace elvarin {

// The tab's first effect and style.
inline constexpr std::string_view START_EFFECT = "Halo";
inline constexpr std::string_view START_STYLE = "Intense";

struct AnimParams {
    std::string effect{START_EFFECT};  // canonical effect name
    bool effect_on = true;
    std::string preset{START_STYLE};   // "Doux", "Intense" or "Neon"
    double opacity = ANIM_OPACITY.def;  // percent
    double ep1 = effect_row(START_EFFECT).ep1.def;
    double ep2 = effect_row(START_EFFECT).ep2.def;
    double margin = ANIM_MARGIN.def;    // px, whole part used
    std::string fx_hex = "#2ab8c8";
    double thickness = ANIM_THICKNESS.def;
    bool tint_icon = false;
    std::string icon_hex = "#ffffff";
    double delay = ANIM_DELAY.def;      // ms per frame, read when the frames are written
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
