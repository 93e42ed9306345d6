#pragma once
// Command-line options of the desktop program (see startup_usage()).
//
// --debug (or ELVARIN_DEBUG=1 in the environment) switches the developer
// debug log, the Debug button and F12 on. --screenshot renders the main window
// to a PNG once the first preview is shown, then exits. One picture is loaded;
// two or more open the batch window, as a drop of several pictures does.
#include <string>
#include <vector>

namespace elvarin {

struct StartupOptions {
    bool help = false;     // print startup_usage() and exit 0
    bool version = false;  // print the version and exit 0
    bool debug = false;
    std::string screenshot;            // output PNG; empty: normal interactive run
    std::string tab = "anim";          // "anim" or "fixed"
    std::vector<std::string> pictures;  // given as arguments or with --load, in order
    std::string error;                 // a usage error; empty when the arguments are fine
};

// `args` without the program name; `debug_env` is the value of ELVARIN_DEBUG, if any.
// --help and --version win over anything else on the line, so they answer even
// before the toolkit has taken its own options out.
StartupOptions parse_startup_options(const std::vector<std::string>& args, const char* debug_env);

// The text of `elvarin --help`.
std::string startup_usage();

}  // namespace elvarin
