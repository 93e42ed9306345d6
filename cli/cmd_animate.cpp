// elvarin-cli animate: the animated export (one APNG, eight directions, three
// colour variants or both), one JSON record per file written.
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "animated/animated_export.h"
#include "animated/frame_generator.h"
#include "cli/anim_options.h"
#include "cli/args.h"
#include "cli/command.h"
#include "cli/dry_run.h"
#include "cli/export_report.h"
#include "cli/picture_input.h"
#include "cli/style_options.h"
#include "platform/files.h"
#include "platform/path_text.h"

namespace elvarin::cli {

namespace {

namespace fs = std::filesystem;

// Settles the options and loads the picture before it creates anything, so a bad option or an
// unreadable picture leaves no output folder behind. After that it either lists the planned files
// or exports them, as a family or as a single animation.
int run(const std::vector<std::string>& argv) {
    // with_style() runs before the parsing, so the words it returns are checked against this
    // command's options exactly like typed ones.
    const Args args(with_style(argv, "animate"), command_options("animate"));
    if (args.positional().size() != 1) throw UsageError("one INPUT picture is required");
    const fs::path input = picture_argument(args.positional().front());
    fs::path folder = args.require("out");
    const AnimParams params = anim_params_from_args(args);
    const bool directions = args.flag("directions");
    const bool variants = args.flag("variants");
    ApngOptions options;
    options.castrelle_size = !args.flag("no-castrelle-size");
    options.keep_frames = args.flag("keep-frames");
    options.optimize = args.flag("optimize");

    // Loaded before --dry-run is looked at, so a dry run also fails on a picture that cannot be
    // read.
    const Image picture = load_picture(args, input).image;
    if (args.flag("dry-run")) {
        DryRunReport report;
        // The folder may not exist yet, so its path is only made absolute, not created. Each
        // preview is reported ahead of its APNG, in the order they are written.
        for (const ExportOutput& o : plan_animated_outputs(input, params, directions, variants, fs::absolute(folder))) {
            report.file_replacing(o.preview_path, input);
            report.file_replacing(o.path, input);
        }
        report.summary();
        return EXIT_OK;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Whether the folder is there decides, not ec; ec only adds its reason to the message when it
    // is set.
    if (!fs::is_directory(folder)) {
        throw std::runtime_error("cannot create the output folder " + path_to_utf8(folder) +
                                 (ec ? ": " + ec.message() : std::string()));
    }
    // Made absolute before the export, so the output paths have the same form as those of a dry
    // run.
    folder = fs::absolute(folder);

    // Called before the first export starts, so that both branches below run under it.
    stop_cleanly_on_signals("the picture being made");
    ExportOutcome outcome;
    // One switch is enough for the family export, which receives both and starts from the picture
    // itself. The single export is given ready frames instead.
    if (directions || variants) {
        outcome = export_animated_family(picture, input, params, directions, variants, folder, options,
                                         announce_records(args.flag("verbose")));
    } else {
        std::vector<Image> frames = generate_frames(picture, params);
        // Checked before the export, so an empty animation fails with the name of the input and no
        // file is begun.
        if (frames.empty()) throw std::runtime_error("the picture " + path_to_utf8(input) + " gave no frames");
        const std::string name =
            animated_file_name(export_base_name(input), animated_file_slug(params), "", "");
        // The frames are handed over by move and must not be read after this call.
        outcome = export_animated_single(std::move(frames), folder / utf8_to_path(name), input, params, options, announce_records(args.flag("verbose")));
    }
    return report_export(outcome);
}

// The help text is put together during static initialisation, because the usage functions are
// called right here. What they read must therefore not depend on another source file's dynamic
// initialisation.
const CommandRegistrar reg{{
    "animate",
    "export animated APNG icons (directions, colour variants)",
    "Usage: elvarin-cli animate INPUT --out DIR [options] [--directions] [--variants]\n"
    "                           [--no-castrelle-size] [--keep-frames] [--optimize] [--style FILE]\n\n"
    "INPUT - reads the picture from standard input (its format from its first\n"
    "bytes); the outputs are then named from \"stdin\".\n\n"
    "Writes the animation of INPUT into DIR (created when missing): one file named\n"
    "STEM_Elvarin_EFFECT.apng, or with --directions the eight directions\n"
    "(…_N.apng … _NO.apng), with --variants the black, grey and white silhouettes\n"
    "(…_noir.apng, _gris.apng, _blanc.apng), or both (24 files). Each APNG gets a\n"
    "…_static_preview.png of its middle frame, written before the APNG. Prints one\n"
    "JSON record per file written; on a failure the files already written stay and\n"
    "are listed, and the exit code is 1. Ctrl-C or SIGTERM lets the picture be\n"
    "finished, every file with its record, then prints {\"summary\": {\"interrupted\":\n"
    "true, \"files\": [...], \"not_written\": []}} and exits with 130 (143 for\n"
    "SIGTERM). A second Ctrl-C stops at once: the records of the files already whole\n"
    "are printed, a preview whose APNG was not written yet is removed.\n\n"
    "Options:\n" +
        anim_options_usage() +
        "\n  --directions      the eight directions\n"
        "  --variants        the three colour variants\n"
        "  --no-castrelle-size  keep the generator's frame size instead of 128 × 128\n"
        "  --keep-frames     also write the frames into DIR/frames_temp\n"
        "  --optimize        a smaller APNG decoding to exactly the same pixels\n"
        "  -v, --verbose     also say each file written on stderr\n"
        "  --dry-run         print the files it would write ({\"dry_run\": \"write\"|\"replace\", \"path\",\n"
        "                    \"picture\"}, then a summary) and write nothing\n" +
        style_option_usage(),
    run,
}};

}  // namespace
}  // namespace elvarin::cli
