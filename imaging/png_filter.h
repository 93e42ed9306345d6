#pragma once
// PNG row filtering on the encoder side, for any whole number of bytes per
// pixel (4 for RGBA). Each encoded row is its filter type byte followed by the
// filtered bytes, as the PNG format stores it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace elvarin {

enum class PngFilter : std::uint8_t { none = 0, sub = 1, up = 2, average = 3, paeth = 4 };
inline constexpr int PNG_FILTER_COUNT = 5;

// How the rows of one image are filtered: every row with one filter; each row
// with the filter whose output has the smallest sum of magnitudes (the usual
// adaptive heuristic); or each row with the filter whose output deflates
// smallest after the row above (slower, smaller on smooth pictures).
enum class FilterPlan : std::uint8_t { none, sub, up, average, paeth, adaptive, compressed };
inline constexpr FilterPlan ALL_FILTER_PLANS[] = {FilterPlan::none,  FilterPlan::sub,      FilterPlan::up,
                                                  FilterPlan::average, FilterPlan::paeth, FilterPlan::adaptive,
                                                  FilterPlan::compressed};

// Filters one row of `bytes` bytes; `prev` is the unfiltered row above
// (nullptr for the first row, read as zeros). Writes `bytes` bytes to out.
void filter_row(PngFilter filter, const std::uint8_t* row, const std::uint8_t* prev, std::size_t bytes, int bpp,
                std::uint8_t* out);

// The filtered image stream (rows × (1 + row_bytes) bytes) of `rows` packed rows.
std::vector<std::uint8_t> filter_image(const std::uint8_t* pixels, std::size_t row_bytes, int rows, int bpp,
                                       FilterPlan plan);

}  // namespace elvarin
