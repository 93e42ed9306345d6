// Picture intake on arbitrary bytes: the raster decoders and the whole
// preparation (reduction, white-detail cleaning) run in our process. SVG
// documents go to the helper process, whose check has a target of its own
// (svg_fuzz.cpp).
#include <cstddef>
#include <cstdint>
#include <exception>

#include "fuzz/fuzz_support.h"
#include "imaging/picture_intake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace elvarin;
    static const auto picture = fuzzing::work_dir() / "picture.png";
    fuzzing::write_input(picture, data, size);
    try {
        prepare_source_image(picture, SVG_RENDER_SIZE, nullptr);
    } catch (const std::exception&) {
    }
    return 0;
}
