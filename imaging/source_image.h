#pragma once
// Picture intake and the small colour and image operations the engines share.
// Everything here takes its inputs as arguments and may run on any thread.
#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "imaging/image.h"

namespace elvarin {

inline constexpr int SVG_RENDER_SIZE = 256;
inline constexpr int WHITE_NOISE_RGB_MIN = 180;
inline constexpr int WHITE_NOISE_ALPHA_MIN = 200;
inline constexpr double WHITE_NOISE_RATIO = 0.03;

// Raised when an .svg file is loaded and SVG rasterising is unavailable.
struct SvgUnavailableError : std::runtime_error {
    SvgUnavailableError();
};

// Whether intake clears opaque near-white interior detail (the default) or
// keeps it: white glyphs and page bodies of icon themes are meant to stay.
enum class WhiteDetail { clean, keep };

// Loads, reduces to at most 256 px, converts to RGBA and cleans white interior
// detail (printing the console line when it does, or when it was kept).
// Throws on unreadable files.
Image load_source_image(const std::filesystem::path& path, int svg_size = SVG_RENDER_SIZE,
                          WhiteDetail white = WhiteDetail::clean);

struct WhiteNoiseResult {
    Image image;
    double ratio = 0.0;
    bool fixed = false;
};
WhiteNoiseResult clean_white_detail(const Image& img, bool auto_fix = true);

// The whole intake with what the cleaning found, for callers that report it
// (the `prepare` command). The console line goes to `console` (stdout for
// load_source_image; nullptr writes nothing).
struct PreparedImage {
    Image image;
    double white_ratio = 0.0;
    bool cleaned = false;
};
PreparedImage prepare_source_image(const std::filesystem::path& path, int svg_size = SVG_RENDER_SIZE,
                                   std::FILE* console = stdout, WhiteDetail white = WhiteDetail::clean);

// The cleaning's console line for a ratio and a file name (without newline).
std::string white_detail_line(double ratio, const std::filesystem::path& path);
// The line written instead when the cleaning would have run but was switched off.
std::string white_detail_kept_line(double ratio, const std::filesystem::path& path);

// The size a w × h picture is reduced to so it fits max_side × max_side,
// keeping its proportions (shorter side at least 1); unchanged when it fits.
Point fitted_size(int w, int h, int max_side = SVG_RENDER_SIZE);

// "#rrggbb" (any number of leading '#', either case) → 0…255 channels.
// Throws std::invalid_argument on a malformed text.
std::array<int, 3> hex_to_rgb_int(std::string_view colour);
// The same as fractions 0…1.
std::array<double, 3> hex_to_rgb(std::string_view colour);
// Drawing colour: each fraction × 255 truncated, alpha limited to 0…255 then truncated.
Rgba rgba_from_colour(const std::array<double, 3>& colour, double alpha);

// The picture's shape in one flat colour with its own alpha when tint is on;
// the same image otherwise.
Image tint_picture(const Image& img, bool tint, std::string_view icon_hex);

// Turns about the centre, clockwise, bicubic; angle 0 returns the image as is.
// A square picture keeps its canvas (corners that leave it are cut); any other
// is first centred on a transparent square of its longer side, so a turn by a
// quarter loses none of it.
Image rotate_icon(const Image& img, double angle_degrees);

}  // namespace elvarin
