#pragma once
// zlib-format compression for our PNG and APNG writers: libdeflate at a level
// (1 fastest … 12 smallest). Deterministic: the same bytes always give the
// same stream. (zopfli was measured for the optimised APNG: smaller than
// level 12 but some twenty times slower, slowest on long runs of one colour.)
#include <cstddef>
#include <cstdint>
#include <vector>

namespace elvarin {

inline constexpr int DEFLATE_LEVEL_MIN = 1;
inline constexpr int DEFLATE_LEVEL_MAX = 12;

// Throws std::invalid_argument for a level outside 1…12, std::runtime_error
// when the compressor cannot be made.
std::vector<std::uint8_t> zlib_compress(const std::uint8_t* data, std::size_t size, int level);

// Smaller than level 12 (about 1–2 % on picture rows) and slower: our own
// parser and block splitter (imaging/deflate_optimal.cpp). Callers that take
// a level name it DEFLATE_LEVEL_OPTIMAL.
std::vector<std::uint8_t> zlib_compress_optimal(const std::uint8_t* data, std::size_t size);
inline constexpr int DEFLATE_LEVEL_OPTIMAL = DEFLATE_LEVEL_MAX + 1;

}  // namespace elvarin
