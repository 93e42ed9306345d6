// Our own deflate encoder on any bytes: the stream it writes must inflate,
// through zlib, to exactly those bytes.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/deflate_blocks_p.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> stream = elvarin::detail::optimal_zlib_stream(data, size);
    std::vector<std::uint8_t> back(size + 1);
    uLongf got = static_cast<uLongf>(back.size());
    if (uncompress(back.data(), &got, stream.data(), static_cast<uLong>(stream.size())) != Z_OK || got != size ||
        (size && std::memcmp(back.data(), data, size) != 0))
        std::abort();
    return 0;
}
