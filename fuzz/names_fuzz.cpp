// The catalogue's names file (js/icon-names-i18n.js): new names inserted
// after its marker.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "catalogue/names_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace elvarin;
    static const auto root = fuzzing::work_dir() / "castrelle";
    static const ConceptNames names{{"fr", "Étoile"}, {"en", "Star"}};
    std::filesystem::create_directories(root / "js");
    // Written anew each time, since the call below may have inserted names during the previous
    // input.
    fuzzing::write_input(root / "js" / "icon-names-i18n.js", data, size);
    // Refusing a malformed file by exception is an acceptable outcome; a crash or an exception of
    // another type still ends the run.
    try {
        write_icon_names_file(root, names, {"noir", "blanc"}, "halo", "encercle");
    } catch (const std::exception&) {
    }
    return 0;
}
