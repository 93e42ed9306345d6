#pragma once
// The direction set and the colour variant set that every export walks.
#include <array>
#include <string_view>

namespace elvarin {

struct Direction {
    std::string_view code;  // empty for the unrotated picture
    double angle;           // degrees, clockwise
};

inline constexpr std::array<Direction, 8> DIRECTIONS_8{{
    {"N", 0}, {"NE", 45}, {"E", 90}, {"SE", 135}, {"S", 180}, {"SO", 225}, {"O", 270}, {"NO", 315},
}};

struct ColourVariant {
    std::string_view hex;   // empty for no variant
    std::string_view word;  // French colour word
};

inline constexpr std::array<ColourVariant, 3> COLOUR_VARIANTS{{
    {"#000000", "noir"}, {"#808080", "gris"}, {"#ffffff", "blanc"},
}};

}  // namespace elvarin
