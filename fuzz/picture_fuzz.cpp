// Picture intake on arbitrary bytes: the raster decoders and the whole
// preparation (reduction, white-detail cleaning) run in our process; an SVG
// only meets the complexity check here (its rendering runs in the limited
// helper process).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "imaging/picture_intake.h"
#include "imaging/svg_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace elvarin;
    static const auto picture = fuzzing::work_dir() / "picture.png";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && bytes[first] == '<') {
        svg_complexity(bytes);
        return 0;
    }
    fuzzing::write_input(picture, data, size);
    try {
        prepare_source_image(picture, SVG_RENDER_SIZE, nullptr);
    } catch (const std::exception&) {
    }
    return 0;
}
