// elvarin-cli fixed: the fixed export (one icon, eight directions, three
// colour variants or both), one JSON record per file written.
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/dry_run.h"
#include "cli/export_report.h"
#include "cli/picture_input.h"
#include "cli/style_options.h"
#include "cli/fixed_options.h"
#include "fixed/fixed_export.h"
#include "platform/files.h"
#include "platform/path_text.h"

namespace elvarin::cli {

namespace {

int run(const std::vector<std::string>& argv) {
    // with_style works on the raw arguments before they are parsed, so the options checked here
    // are those it returns, not simply what was typed.
    const Args args(with_style(argv, "fixed"), command_options("fixed"));
    if (args.positional().size() != 1) throw UsageError("one INPUT picture is required");
    std::filesystem::path input = picture_argument(args.positional().front());
    std::filesystem::path folder = args.require("out");
    FixedParams p = fixed_params_from_args(args);
    p.rotate = args.flag("directions");
    p.variants = args.flag("variants");

    // Loaded before the dry run branches off, so a dry run reads the picture too instead of
    // planning from its name alone.
    const Image picture = load_picture(args, input).image;
    if (args.flag("dry-run")) {
        DryRunReport report;
        // Planned against the absolute folder, the same form the real run uses, so the paths match
        // those of a later export. The folder is not created for this.
        for (const ExportOutput& o : plan_fixed_outputs(input, p, std::filesystem::absolute(folder)))
            report.file_replacing(o.path, input);
        report.summary();
        return EXIT_OK;
    }
    std::error_code ec;
    // The error code form keeps this call from throwing; what decides is whether the folder exists
    // afterwards. An existing folder passes, while a plain file at that path is refused, with the
    // system's reason added when there is one.
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder))
        throw std::runtime_error("cannot create the output folder " + path_to_utf8(folder) +
                                 (ec ? ": " + ec.message() : std::string()));
    folder = std::filesystem::absolute(folder);

    stop_cleanly_on_signals("the picture being made");
    ExportOutcome outcome;
    // Either flag is enough for the family export, which reads both from the parameters and builds
    // its own file names from the folder. Only the single icon has its full path put together
    // here.
    if (p.rotate || p.variants) {
        outcome = export_fixed_family(picture, input, p, folder, announce_records(args.flag("verbose")));
    } else {
        // The two empty strings stand where a family member would have its direction and its
        // colour, which gives STEM_FRAME.png with no suffix, against STEM_FRAME_N.png for the
        // north icon.
        std::string name = fixed_file_name(fixed_stem(input), fixed_frame_slug(p), "", "");
        outcome = export_fixed_single(picture, folder / utf8_to_path(name), input, p, announce_records(args.flag("verbose")));
    }
    // The record lines were already printed by the callback as files were written; the outcome
    // gives the closing report and the exit status.
    return report_export(outcome);
}

// The help is assembled from fixed_options_usage() and style_option_usage() around the literals,
// so options shared with other commands are described there and only the ones particular to this
// command are written here.
const CommandRegistrar reg{{
    "fixed",
    "export framed 128 × 128 PNG icons (directions, colour variants)",
    "Usage: elvarin-cli fixed INPUT --out DIR [options] [--directions] [--variants]\n"
    "                         [--style FILE]\n\n"
    "INPUT - reads the picture from standard input (its format from its first\n"
    "bytes); the outputs are then named from \"stdin\".\n\n"
    "Writes the fixed icon of INPUT into DIR (created when missing), each file\n"
    "normalised to 128 × 128: one file named STEM_FRAME.png, or with --directions\n"
    "the eight directions (STEM_FRAME_N.png … _NO.png), with --variants the black,\n"
    "grey and white silhouettes (…_noir.png, _gris.png, _blanc.png), or both.\n"
    "Prints one JSON record per file written. On a failure the files already\n"
    "written stay and are listed, and the exit code is 1. Ctrl-C or SIGTERM lets\n"
    "the picture be finished, as for animate (exit code 130 or 143).\n\n"
    "Options:\n" +
        fixed_options_usage() +
        "\n  --directions      the eight directions\n"
        "  --variants        the three colour variants\n"
        "  -v, --verbose     also say each file written on stderr\n"
        "  --dry-run         print the files it would write ({\"dry_run\": \"write\"|\"replace\", \"path\",\n"
        "                    \"picture\"}, then a summary) and write nothing\n" +
        style_option_usage(),
    run,
}};

}  // namespace
}  // namespace elvarin::cli
