// Project and style files, and the build state beside a project's outputs:
// what a project's authors (and whoever else can write its folder) give the
// build. Each input is read as a project (its style and its per-picture
// styles read for both modes), as a style file and as a build state.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "fuzz/fuzz_support.h"
#include "project/build_state.h"
#include "project/project_file.h"
#include "project/style_look.h"

namespace {

void read_looks(const elvarin::Style& style) {
    using namespace elvarin;
    for (BatchMode mode : {BatchMode::anim, BatchMode::fixed}) {
        try {
            StyleLook look = look_of_style(style, mode);
            // What the program saves it reads back the same (the colour link is saved as the colour it gives).
            look.anim.sync = false;
            if (look_of_style(style_of_look(look, "fuzz"), mode) != look) __builtin_trap();
        } catch (const ProjectFileError&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace elvarin;
    static const auto dir = fuzzing::work_dir() / "project";
    static const bool made = [] {
        std::filesystem::create_directories(dir);
        const char style[] = "mode = \"anim\"\neffect = \"Orbite\"\nmargin = 8\n";
        fuzzing::write_input(dir / "s.elvarin-style.toml", reinterpret_cast<const std::uint8_t*>(style), sizeof style - 1);
        return true;
    }();
    (void)made;
    const auto file = dir / "project.toml";
    fuzzing::write_input(file, data, size);
    try {
        const Project project = read_project_file(file);
        read_looks(project.style);
        for (const auto& rule : project.rules)
            if (rule.style) read_looks(merged_style(project.style, *rule.style));
    } catch (const ProjectFileError&) {
    }
    try {
        read_looks(read_style_file(file));
    } catch (const ProjectFileError&) {
    }
    try {
        read_build_state(file);
    } catch (const ProjectFileError&) {
    }
    return 0;
}
