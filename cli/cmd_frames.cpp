// elvarin-cli frames: the 24 raw frames of one animation, full frame size,
// not normalised, as frame_000.png … frame_023.png.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "animated/frame_generator.h"
#include "cli/anim_options.h"
#include "cli/args.h"
#include "cli/command.h"
#include "cli/picture_input.h"
#include "imaging/codec.h"
#include "platform/files.h"
#include "platform/path_text.h"

namespace elvarin::cli {

namespace {

namespace fs = std::filesystem;

// Creates the folder if needed and returns it as an absolute path, so the paths printed for the
// frames do not depend on the caller's working directory. The error_code only supplies the reason:
// the test is whether a directory exists afterwards.
fs::path output_folder(const Args& args) {
    const fs::path folder = args.require("out");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder)) {
        throw std::runtime_error("cannot create the output folder " + path_to_utf8(folder) +
                                 (ec ? ": " + ec.message() : std::string()));
    }
    return fs::absolute(folder);
}

int run(const std::vector<std::string>& argv) {
    const Args args(argv, command_options("frames"));
    if (args.positional().size() != 1) throw UsageError("one INPUT picture is required");
    const fs::path input = args.positional().front();
    // The value is dropped on purpose: a missing --out is reported before the picture is decoded
    // and animated, while output_folder() reads the option again once there are frames to write.
    args.require("out");
    const AnimParams params = anim_params_from_args(args);

    const Image picture = load_picture(args, input).image;
    const std::vector<Image> frames = generate_frames(picture, params);
    if (frames.empty()) throw std::runtime_error("the picture " + path_to_utf8(input) + " gave no frames");
    // Created only after the frames exist, so a picture that cannot be loaded or animated leaves
    // no empty folder.
    const fs::path folder = output_folder(args);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        char name[32];
        // Index 7 gives frame_007.png. Three digits is a minimum width, not a limit, and the
        // buffer holds even a 20-digit index: 6 + 20 + 4 characters and the final zero make 31 of
        // 32 bytes.
        std::snprintf(name, sizeof name, "frame_%03zu.png", i);
        const fs::path path = folder / name;
        write_png_file(frames[i], path);
        ojson line;
        line["frame"] = i;
        line["path"] = path_to_utf8(path);
        line["width"] = frames[i].width();
        line["height"] = frames[i].height();
        // Printed after the write, so a line stands for a file that exists. If writing frame 5
        // throws, the lines for 0 to 4 are already out and their files stay.
        print_json_line(line);
    }
    return EXIT_OK;
}

const CommandRegistrar reg{{
    "frames",
    "write the 24 raw frames of an animation as PNG files",
    "Usage: elvarin-cli frames INPUT --out DIR [options]\n\n"
    "Generates the animation of INPUT and writes its 24 frames into DIR (created\n"
    "when missing) as frame_000.png … frame_023.png, at the generator's full frame\n"
    "size, not normalised. Prints one JSON line per frame written.\n\n"
    "Options:\n" +
        anim_options_usage(),
    run,
}};

}  // namespace
}  // namespace elvarin::cli
