// The SVG helper's check on arbitrary documents: bounded in time and memory
// whatever the entities do, and no external entity or DTD is ever opened
// (the seeds name /dev/stdin, which would block the run if one were).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "svg_helper/svg_complexity.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    elvarin::svg_complexity(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
