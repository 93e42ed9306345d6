#pragma once
// Command-line options of the desktop program.
//
//   elvarin [--debug] [--screenshot FILE [--tab anim|fixed] [--load PICTURE]]
//
// --debug (or ELVARIN_DEBUG=1 in the environment) switches the developer
// debug log, the Debug button and F12 on. --screenshot renders the main window
// to a PNG once the first preview is shown, then exits.
#include <optional>
#include <string>
#include <vector>

namespace elvarin {

struct StartupOptions {
    bool debug = false;
    std::string screenshot;   // output PNG; empty: normal interactive run
    std::string tab = "anim";  // "anim" or "fixed"
    std::string load;          // picture to load at start
    std::string error;         // a usage error; empty when the arguments are fine
};

// `args` without the program name; `debug_env` is the value of ELVARIN_DEBUG, if any.
StartupOptions parse_startup_options(const std::vector<std::string>& args, const char* debug_env);

}  // namespace elvarin
