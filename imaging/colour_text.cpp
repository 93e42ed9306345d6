/*
 * Parses a hash-prefixed hexadecimal colour into three integer channels, scales those to
 * fractions, and separately turns fractions plus an alpha into an 8-bit drawing colour, limiting
 * values before they are narrowed.
 */
#include "imaging/colour_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/path_text.h"

namespace elvarin {

namespace {

// Gives −1 for a character that is no hexadecimal digit; hex_to_rgb_int turns that into its
// exception.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::array<int, 3> hex_to_rgb_int(std::string_view colour) {
    std::string_view rest = colour;
    while (!rest.empty() && rest.front() == '#') rest.remove_prefix(1);
    // Quotes the colour as the caller gave it, leading # included, not the shortened rest.
    auto bad = [&](const char* why) {
        return std::invalid_argument("Couleur invalide « " + sanitize_utf8(colour) + " » : " + why +
                                     " (attendu : # suivi de six chiffres hexadécimaux, par exemple #2ab8c8)");
    };
    std::array<int, 3> rgb{};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t at = 2 * k;
        if (at >= rest.size()) throw bad("trop peu de chiffres");
        const std::string_view pair = rest.substr(at, 2);
        int v = 0;
        for (char ch : pair) {
            const int d = hex_digit(ch);
            if (d < 0) throw bad("caractère non hexadécimal");
            // The first digit moves up one hexadecimal place: "2a" gives 2 × 16 + 10 = 42.
            v = v * 16 + d;
        }
        rgb[k] = v;
    }
    return rgb;
}

std::array<double, 3> hex_to_rgb(std::string_view colour) {
    const auto c = hex_to_rgb_int(colour);
    return {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0};
}

Rgba rgba_from_colour(const std::array<double, 3>& colour, double alpha) {
    auto channel = [](double v) {
        const double x = v * 255.0;
        if (!(x > 0)) return std::uint8_t{0};  // also catches NaN
        return static_cast<std::uint8_t>(std::min(255.0, x));
    };
    // Alpha is already on the 0…255 scale, unlike the colour fractions. NaN is sorted out first
    // because min and max give no useful limit for it.
    const double a = std::isnan(alpha) ? 0.0 : std::min(255.0, std::max(0.0, alpha));
    return {channel(colour[0]), channel(colour[1]), channel(colour[2]), static_cast<std::uint8_t>(a)};
}

}  // namespace elvarin
