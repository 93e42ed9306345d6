// The undo journal as someone who can write into a library leaves it: read
// in both forms, then undone against a small personal library. An undo may
// refuse; it must never reach outside the library or crash.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "catalogue/castrelle_root.h"
#include "catalogue/integration_journal.h"
#include "catalogue/integration_undo.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace elvarin;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool legacy : {false, true}) {
        try {
            parse_journal(text, legacy);
        } catch (const std::exception&) {
        }
    }
    const JournalPlace place = personal_journal_place();
    std::filesystem::create_directories(place.folder());
    std::filesystem::create_directories(place.library / "fixed");
    fuzzing::write_input(place.library / "fixed" / "a.png", data, size / 2);
    fuzzing::write_input(place.folder() / "000001-20270104T101500Z.jsonl", data, size);
    try {
        undo_integration(place);
    } catch (const std::exception&) {
    }
    return 0;
}
