// elvarin-cli animate: the animated export (one APNG, eight directions, three
// colour variants or both), one JSON record per file written.
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "animated/animated_export.h"
#include "animated/frame_generator.h"
#include "cli/anim_options.h"
#include "cli/args.h"
#include "cli/command.h"
#include "imaging/source_image.h"
#include "platform/files.h"

namespace elvarin::cli {

namespace {

namespace fs = std::filesystem;

int run(const std::vector<std::string>& argv) {
    std::set<std::string> values{"out"};
    std::set<std::string> flags{"directions", "variants", "no-castrelle-size", "keep-frames", "optimize"};
    add_anim_options(values, flags);
    Args args(argv, values, flags);
    if (args.positional().size() != 1) throw UsageError("one INPUT picture is required");
    const fs::path input = args.positional().front();
    fs::path folder = args.require("out");
    const AnimParams params = anim_params_from_args(args);
    const bool directions = args.flag("directions");
    const bool variants = args.flag("variants");
    ApngOptions options;
    options.castrelle_size = !args.flag("no-castrelle-size");
    options.keep_frames = args.flag("keep-frames");
    options.optimize = args.flag("optimize");

    const Image picture = load_source_image(input);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder)) {
        throw std::runtime_error("cannot create the output folder " + path_to_utf8(folder) +
                                 (ec ? ": " + ec.message() : std::string()));
    }
    folder = fs::absolute(folder);

    ExportOutcome outcome;
    if (directions || variants) {
        outcome = export_animated_family(picture, input, params, directions, variants, folder, options);
    } else {
        const std::vector<Image> frames = generate_frames(picture, params);
        if (frames.empty()) throw std::runtime_error("the picture " + path_to_utf8(input) + " gave no frames");
        const std::string name =
            animated_file_name(export_base_name(input), animated_file_slug(params), "", "");
        outcome = export_animated_single(frames, folder / name, input, params, options);
    }
    for (const auto& r : outcome.records) print_json_line(record_to_json(r));
    if (!outcome.ok()) throw std::runtime_error(outcome.error);
    return EXIT_OK;
}

const CommandRegistrar reg{{
    "animate",
    "export animated APNG icons (directions, colour variants)",
    "Usage: elvarin-cli animate INPUT --out DIR [options] [--directions] [--variants]\n"
    "                           [--no-castrelle-size] [--keep-frames] [--optimize]\n\n"
    "Writes the animation of INPUT into DIR (created when missing): one file named\n"
    "STEM_Elvarin_EFFECT.apng, or with --directions the eight directions\n"
    "(…_N.apng … _NO.apng), with --variants the black, grey and white silhouettes\n"
    "(…_noir.apng, _gris.apng, _blanc.apng), or both (24 files). Each APNG gets a\n"
    "…_static_preview.png of its middle frame. Prints one JSON record per file\n"
    "written; on a failure the files already written stay and are listed, and the\n"
    "exit code is 1.\n\n"
    "Options:\n" +
        std::string(ANIM_OPTIONS_USAGE) +
        "\n  --directions      the eight directions\n"
        "  --variants        the three colour variants\n"
        "  --no-castrelle-size  keep the generator's frame size instead of 128 × 128\n"
        "  --keep-frames     also write the frames into DIR/frames_temp\n"
        "  --optimize        a smaller APNG decoding to exactly the same pixels",
    run,
}};

}  // namespace
}  // namespace elvarin::cli
