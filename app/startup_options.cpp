/*
 * Turns the argument list and one environment value into a StartupOptions, without printing or
 * exiting, which is left to the caller. Help and version are searched for in the whole list first;
 * then one pass from left to right handles the rest and stops at the first mistake. A caller has
 * to look at the error text before using the other fields, since they may be only partly filled.
 */
#include "app/startup_options.h"

#include <algorithm>
#include <string_view>

namespace elvarin {

// Written by hand, so an option, default or exit code that changes elsewhere has to be changed
// here too.
std::string startup_usage() {
    return "Usage: elvarin [--debug] [PICTURE...]\n"
           "       elvarin --screenshot FILE [--tab anim|fixed] [--load PICTURE]\n"
           "       elvarin --help | --version\n"
           "\n"
           "Opens the Elvarin window. One PICTURE (PNG, JPEG, WebP or SVG) is loaded into\n"
           "both tabs; two or more open the batch window with them, as a drop of several\n"
           "pictures does.\n"
           "\n"
           "  --debug            developer log on standard output, the Debug button and\n"
           "                     the F12 key (also ELVARIN_DEBUG=1)\n"
           "  --screenshot FILE  render the window offscreen to a PNG once the first\n"
           "                     preview is shown, then exit\n"
           "  --tab anim|fixed   the tab shown by --screenshot (default anim)\n"
           "  --load PICTURE     the picture to load, as a PICTURE argument\n"
           "  --help             this help\n"
           "  --version          the version\n"
           "\n"
           "Exit codes: 0 ok, 1 no display or the screenshot failed, 2 bad usage.\n"
           "Without a display, elvarin-cli does the same work (elvarin-cli --help).\n";
}

StartupOptions parse_startup_options(const std::vector<std::string>& args, const char* debug_env) {
    StartupOptions o;
    if (debug_env) {
        const std::string_view v(debug_env);
        // An exact match: "TRUE", "0" or an empty value leaves debug off. --debug can still switch
        // it on below, and nothing switches it off again.
        o.debug = v == "1" || v == "true" || v == "yes" || v == "on";
    }
    // Looks at every argument, whatever its place, so "--load --help" asks for help. The test for
    // an empty second name keeps an empty argument from matching when only one name is given.
    auto given = [&](std::string_view a, std::string_view b = {}) {
        return std::any_of(args.begin(), args.end(), [&](const std::string& s) { return s == a || (!b.empty() && s == b); });
    };
    if (given("--help", "-h")) {
        o.help = true;
        return o;
    }
    if (given("--version")) {
        o.version = true;
        return o;
    }
    bool only_pictures = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves the index past it, so the loop does not
        // read it again as an option or picture. At the end of the list it sets the error and
        // leaves the target as it was.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                o.error = a + " needs a value";
                return;
            }
            into = args[++i];
        };
        // The order of these tests matters: after "--" no word is read as an option. A lone "-" is
        // too short for the unknown-option test and counts as a picture.
        if (only_pictures) {
            o.pictures.push_back(a);
        } else if (a == "--") {
            // Everything after is a picture, even a name starting with "-".
            only_pictures = true;
        } else if (a == "--debug") {
            o.debug = true;
        } else if (a == "--screenshot") {
            value(o.screenshot);
        } else if (a == "--tab") {
            value(o.tab);
            if (o.error.empty() && o.tab != "anim" && o.tab != "fixed") o.error = "--tab takes anim or fixed";
        } else if (a == "--load") {
            // A local string, so that a missing value does not put an empty name among the
            // pictures.
            std::string picture;
            value(picture);
            if (o.error.empty()) o.pictures.push_back(picture);
        } else if (a.size() > 1 && a.front() == '-') {
            // Qt's own options (-style, -platform …) are consumed by QApplication
            // before we see the list; anything left is a mistake.
            o.error = "unknown option " + a;
        } else {
            // Pictures given as plain arguments, as file managers do with "Open with".
            o.pictures.push_back(a);
        }
        if (!o.error.empty()) return o;
    }
    // Can only be checked after the loop, because pictures may stand on either side of
    // --screenshot. "--screenshot out.png a.png b.png" gives two pictures and fails; none at all
    // is accepted.
    if (!o.screenshot.empty() && o.pictures.size() > 1) o.error = "--screenshot takes one picture";
    return o;
}

}  // namespace elvarin
