#pragma once
// zlib-format compression for our PNG and APNG writers: libdeflate at a level
// (1 fastest … 12 smallest). Deterministic: the same bytes always give the
// same stream. (zopfli was measured for the optimised APNG: about 1 % smaller
// than level 12 and some twenty times slower.)
#include <cstddef>
#include <cstdint>
#include <vector>

namespace elvarin {

inline constexpr int DEFLATE_LEVEL_MIN = 1;
inline constexpr int DEFLATE_LEVEL_MAX = 12;

// Throws std::invalid_argument for a level outside 1…12, std::runtime_error
// when the compressor cannot be made.
std::vector<std::uint8_t> zlib_compress(const std::uint8_t* data, std::size_t size, int level);

}  // namespace elvarin
