// The catalogue's index files, official and personal: one icon integrated
// into a library whose index holds the input.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "catalogue/castrelle_root.h"
#include "catalogue/castrelle_writer.h"
#include "fuzz/fuzz_support.h"
#include "imaging/codec.h"

namespace {

// The record is always valid, so what varies between runs is the index content. The picture is
// written to disk because the record refers to it by path.
std::vector<elvarin::IconRecord> one_icon() {
    const auto png = elvarin::fuzzing::work_dir() / "icon.png";
    elvarin::write_png_file(elvarin::Image(4, 4, {42, 184, 200, 255}), png);
    elvarin::IconRecord r;
    r.path = png.string();
    r.concept_name = "fuzz";
    r.frame_variant = "sans_cadre";
    return {r};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace elvarin;
    // Initialised before user_icons_root is called below: one_icon calls work_dir, which points
    // APPDATA at the scratch folder.
    static const std::vector<IconRecord> records = one_icon();
    static const auto root = fuzzing::work_dir() / "castrelle";
    static const auto overwrite = [](const std::string&) { return OverwritePolicy::overwrite; };
    std::filesystem::create_directories(root / "icons");
    std::filesystem::create_directories(user_icons_root());
    // All three files are rewritten for each input, so changes made by an earlier integration do
    // not carry over.
    fuzzing::write_input(root / "icons" / "index.json", data, size);
    fuzzing::write_input(root / "icons" / "index_anim.json", data, size);
    fuzzing::write_input(user_icons_root() / "user_icons_index.json", data, size);
    for (const IntegrationMode mode : {IntegrationMode::admin, IntegrationMode::user}) {
        // The try sits inside the loop so that an exception in admin mode still lets user mode
        // run. A thrown std::exception counts as an accepted refusal.
        try {
            integrate_records(records, mode, "Fuzz", "test", root, overwrite);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
