#pragma once
// The number options whose range and default are the engines' declarations:
// one row each, read by the parser, the help texts and the `list` command, and
// checked against the manual page by the tests. A declaration changed in the
// catalogue changes all of them.
#include <array>
#include <string>
#include <string_view>

#include "animated/effect_catalogue.h"
#include "fixed/frame_catalogue.h"

namespace elvarin::cli {

class Args;

struct NumericOption {
    std::string_view name;     // without "--"
    std::string_view metavar;  // "X", "N", "MS"
    std::string_view what;     // the help line's description
    const ParamSpec* declared;
    std::string_view unit;     // "px", or empty
};

inline constexpr NumericOption OPACITY_OPTION{"opacity", "N", "overall opacity in percent", &ANIM_OPACITY, ""};
inline constexpr NumericOption MARGIN_OPTION{"margin", "X", "gap between the picture and the effect", &ANIM_MARGIN, "px"};
inline constexpr NumericOption THICKNESS_OPTION{"thickness", "X", "overall line thickness", &ANIM_THICKNESS, "px"};
inline constexpr NumericOption DELAY_OPTION{"delay", "MS", "milliseconds per frame", &ANIM_DELAY, ""};
inline constexpr NumericOption FP3_OPTION{"fp3", "X", "gap between picture and frame", &FRAME_FP3, ""};

// In the order of the help texts.
inline constexpr std::array<const NumericOption*, 4> ANIM_NUMERIC_OPTIONS{
    &OPACITY_OPTION, &MARGIN_OPTION, &THICKNESS_OPTION, &DELAY_OPTION};
inline constexpr std::array<const NumericOption*, 1> FIXED_NUMERIC_OPTIONS{&FP3_OPTION};

// "  --margin X        gap between the picture and the effect, 0 to 60 px (default 12)\n"
std::string numeric_option_help(const NumericOption& option);
// The option's value (the declared default when absent), refused outside the declared range.
double numeric_option_value(const Args& args, const NumericOption& option);

}  // namespace elvarin::cli
