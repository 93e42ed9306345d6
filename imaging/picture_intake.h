#pragma once
// Picture intake: a file becomes the source image of the engines (SVG
// rasterised, others reduced to 256 px, white interior detail cleaned).
// Everything here takes its inputs as arguments and may run on any thread.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "imaging/codec.h"
#include "imaging/image.h"

namespace elvarin {

inline constexpr int SVG_RENDER_SIZE = 256;
inline constexpr int WHITE_NOISE_RGB_MIN = 180;
inline constexpr int WHITE_NOISE_ALPHA_MIN = 200;
inline constexpr double WHITE_NOISE_RATIO = 0.03;

// Whether intake clears opaque near-white interior detail (the default) or
// keeps it: white glyphs and page bodies of icon themes are meant to stay.
enum class WhiteDetail { clean, keep };

// Loads, reduces to at most 256 px, converts to RGBA and cleans white interior
// detail (printing the console line when it does, or when it was kept).
// Throws on unreadable files (SvgUnavailableError for an SVG picture the
// helper program cannot render).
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

}  // namespace elvarin
