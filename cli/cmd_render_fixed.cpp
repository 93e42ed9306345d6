// elvarin-cli render-fixed: one framed icon at any size, exactly as the
// renderer draws it (no normalisation), for previews and checks.
#include <filesystem>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/picture_input.h"
#include "cli/png_output.h"
#include "cli/fixed_options.h"
#include "fixed/fixed_export.h"
#include "imaging/codec.h"
#include "platform/files.h"
#include "platform/path_text.h"

namespace elvarin::cli {

namespace {

// Both bounds are accepted: 16 and 4096 pass, 15 and 4097 are refused. The error message is made
// from these constants, but the usage text repeats the numbers and has to be edited with them.
constexpr long MIN_RENDER_SIZE = 16;
constexpr long MAX_RENDER_SIZE = 4096;

// Reads the size and frame options before loading the picture, so a bad option is reported without
// decoding anything.
int run(const std::vector<std::string>& argv) {
    const Args args(argv, command_options("render-fixed"));
    // One test covers both no picture and more than one.
    if (args.positional().size() != 1) throw UsageError("one INPUT picture is required");
    std::filesystem::path input = picture_argument(args.positional().front());
    const std::string out = args.require("out");
    long size = args.integer("size").value_or(128);
    // The check is made on the long value, before the cast to int below; within this range the
    // cast cannot lose anything.
    if (size < MIN_RENDER_SIZE || size > MAX_RENDER_SIZE)
        throw UsageError("--size must be between " + std::to_string(MIN_RENDER_SIZE) + " and " +
                         std::to_string(MAX_RENDER_SIZE) + ", not " + std::to_string(size));
    FixedParams p = fixed_params_from_args(args);

    // Keeps only the picture; the white ratio and the cleaned flag, which prepare reports, are
    // dropped here.
    const Image picture = load_picture(args, input).image;
    Image icon = fixed_render(picture, p, {}, {}, static_cast<int>(size));
    write_png_output(icon, out);

    ojson line;
    line["path"] = is_standard_stream(out) ? out : path_to_utf8(std::filesystem::absolute(out));
    line["width"] = icon.width();
    line["height"] = icon.height();
    // Empty when the frame is switched off, even if a frame type was given, so the line describes
    // what was drawn.
    line["frame_type"] = p.frame_on ? p.frame_type : "";
    print_result_line(line, out);
    return EXIT_OK;
}

// run is a plain function and fits Command::run directly. fixed_options_usage() is called during
// static initialisation, before the command can be dispatched.
const CommandRegistrar reg{{
    "render-fixed",
    "draw one framed icon at a given size (no normalisation)",
    "Usage: elvarin-cli render-fixed INPUT --out FILE.png [--size N] [options]\n\n"
    "INPUT - reads the picture from standard input (its format from its first\n"
    "bytes); the outputs are then named from \"stdin\".\n\n"
    "Draws the fixed icon of INPUT at N × N pixels (16 to 4096, default 128) as the\n"
    "renderer makes it, without the catalogue normalisation, and writes it as PNG.\n"
    "Prints one JSON line: {\"path\", \"width\", \"height\", \"frame_type\"}. With --out -\n"
    "the PNG goes to stdout and the JSON line to stderr.\n\n"
    "Options:\n" +
        fixed_options_usage(),
    run,
}};

}  // namespace
}  // namespace elvarin::cli
