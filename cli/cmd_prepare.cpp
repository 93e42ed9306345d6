// elvarin-cli prepare: one picture through the intake, written as a PNG.
#include <cstdio>
#include <filesystem>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/picture_input.h"
#include "cli/png_output.h"
#include "imaging/codec.h"
#include "imaging/picture_intake.h"
#include "platform/files.h"
#include "cli/absolute_path.h"
#include "platform/path_text.h"

namespace elvarin::cli {

namespace {

// Checks the arguments first, then loads, writes and reports, so a usage error found here costs no
// decoding and leaves no output. The two positional checks are separate so that a missing picture
// and a surplus word get different messages.
int run(const std::vector<std::string>& argv) {
    const Args args(argv, command_options("prepare"));
    if (args.positional().empty()) throw UsageError("missing INPUT picture");
    if (args.positional().size() > 1) throw UsageError("unexpected argument: " + args.positional()[1]);
    const std::filesystem::path input = picture_argument(args.positional().front());
    const std::string out = args.require("out");
    // require() hands back the option's text, and an empty one, as from --out "", is refused here
    // before any work starts.
    if (out.empty()) throw UsageError("--out needs a file name");
    const PreparedImage prepared = load_picture(args, input);
    write_png_output(prepared.image, out);
    ojson result = ojson::object();
    // The stream name is reported as given. Made absolute, "-" would read as a file of that name
    // in the current folder.
    result["path"] = is_standard_stream(out) ? out : absolute_path_text(utf8_to_path(out));
    // These are the dimensions after the intake's reduction, not those of the source file.
    result["width"] = prepared.image.width();
    result["height"] = prepared.image.height();
    result["white_ratio"] = prepared.white_ratio;
    result["cleaned"] = prepared.cleaned;
    // Comes after the PNG is written, so a write that throws leaves no line claiming success. out
    // is passed along because the line must go to stderr when the picture itself takes stdout.
    print_result_line(result, out);
    return EXIT_OK;
}

// The usage text is built while static objects are initialised, so picture_options_usage() must
// not depend on globals that another source file constructs at start-up.
const CommandRegistrar registrar({
    "prepare",
    "load a picture as the icon engines see it and write it as PNG",
    "Usage: elvarin-cli prepare INPUT --out FILE.png [--keep-white]\n"
    "\n"
    "INPUT - reads the picture from standard input (its format from its first\n"
    "bytes); the outputs are then named from \"stdin\".\n\n"
    "Loads INPUT (PNG, JPEG or WebP by content; .svg rasterised to 256 x 256),\n"
    "reduces it to fit 256 x 256 keeping its proportions, clears opaque near-white\n"
    "interior detail, and writes the result as an RGBA PNG (whole or not at all).\n"
    "Prints one JSON line:\n"
    "  {\"path\": OUT, \"width\": W, \"height\": H, \"white_ratio\": RATIO 0..1,\n"
    "   \"cleaned\": true when near-white detail was cleared}\n"
    "The cleaning's console line, when there is one, goes to stderr.\n"
    "\n"
    "  --out FILE.png   where to write the prepared picture (required); - writes it\n"
    "                   to stdout, and the JSON line then goes to stderr\n" +
        picture_options_usage() +
        "\n"
        "\n"
    "Exit code 0 on success, 1 when the picture cannot be read or written, 2 on bad usage.",
    &run,
});

}  // namespace

}  // namespace elvarin::cli
