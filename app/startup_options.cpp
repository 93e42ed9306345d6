#include "app/startup_options.h"

#include <string_view>

namespace elvarin {

StartupOptions parse_startup_options(const std::vector<std::string>& args, const char* debug_env) {
    StartupOptions o;
    if (debug_env) {
        const std::string_view v(debug_env);
        o.debug = v == "1" || v == "true" || v == "yes" || v == "on";
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                o.error = a + " needs a value";
                return;
            }
            into = args[++i];
        };
        if (a == "--debug") {
            o.debug = true;
        } else if (a == "--screenshot") {
            value(o.screenshot);
        } else if (a == "--tab") {
            value(o.tab);
            if (o.error.empty() && o.tab != "anim" && o.tab != "fixed") o.error = "--tab takes anim or fixed";
        } else if (a == "--load") {
            value(o.load);
        } else if (a.rfind("-", 0) == 0) {
            // Qt's own options (-style, -platform …) are consumed by QApplication
            // before we see the list; anything left is a mistake.
            o.error = "unknown option " + a;
        } else if (o.load.empty()) {
            // A picture given as a plain argument, as file managers do with "Open with".
            o.load = a;
        } else {
            o.error = "unexpected argument " + a;
        }
        if (!o.error.empty()) break;
    }
    return o;
}

}  // namespace elvarin
