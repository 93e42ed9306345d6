#include "imaging/deflate.h"

#include <libdeflate.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace elvarin {

namespace {

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

// A compressor holds up to a few hundred kilobytes of tables: each thread
// keeps one per level between calls instead of allocating it per image.
libdeflate_compressor& compressor_for(int level) {
    thread_local std::array<Compressor, DEFLATE_LEVEL_MAX + 1> cache;
    Compressor& slot = cache[static_cast<std::size_t>(level)];
    if (!slot) {
        slot.reset(libdeflate_alloc_compressor(level));
        if (!slot) throw std::runtime_error("deflate: out of memory");
    }
    return *slot;
}

}  // namespace

std::vector<std::uint8_t> zlib_compress(const std::uint8_t* data, std::size_t size, int level) {
    if (level < DEFLATE_LEVEL_MIN || level > DEFLATE_LEVEL_MAX) throw std::invalid_argument("deflate: level out of range");
    libdeflate_compressor& c = compressor_for(level);
    std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(&c, size));
    const std::size_t n = libdeflate_zlib_compress(&c, data, size, out.data(), out.size());
    if (n == 0) throw std::runtime_error("deflate: compression failed");
    out.resize(n);
    return out;
}

}  // namespace elvarin
