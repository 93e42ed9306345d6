#include "cli/fixed_options.h"

#include <cctype>
#include <cmath>
#include <sstream>

#include "fixed/frame_catalogue.h"

namespace elvarin::cli {

const char* const FIXED_OPTIONS_USAGE =
    "  --frame NAME      frame type, canonical name (default \"Halo classique\"):\n"
    "                    \"Masque circulaire + badge\", \"Halo classique\", \"Pin localisation\",\n"
    "                    \"Double cercle\", \"Carre arrondi\", \"Hexagone\", \"Carre arrondi + badge\"\n"
    "  --color #RRGGBB   frame colour (default #2ab8c8)\n"
    "  --fp1 X, --fp2 X  the frame's two parameters, within the type's ranges\n"
    "                    (default: the type's defaults)\n"
    "  --fp3 X           gap between picture and frame, 0 to 20 (default 4)\n"
    "  --tint #RRGGBB    draw the picture as a silhouette in this colour\n"
    "  --no-frame        the picture alone, larger, without a frame";

void add_fixed_options(std::set<std::string>& value_options, std::set<std::string>& flags) {
    value_options.insert({"frame", "color", "fp1", "fp2", "fp3", "tint"});
    flags.insert("no-frame");
}

std::string parse_colour_option(const std::string& text, const std::string& option) {
    std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    bool ok = digits.size() == 6;
    for (char c : digits) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    if (!ok) throw UsageError("--" + option + " needs a colour #RRGGBB, not '" + text + "'");
    std::string out = "#";
    for (char c : digits) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

namespace {

std::string number_text(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

double ranged(const Args& args, const std::string& option, const ParamSpec& spec) {
    double v = args.number(option).value_or(spec.def);
    if (v < spec.min || v > spec.max)
        throw UsageError("--" + option + " must be between " + number_text(spec.min) + " and " +
                         number_text(spec.max) + ", not " + number_text(v));
    return v;
}

}  // namespace

FixedParams fixed_params_from_args(const Args& args) {
    FixedParams p;
    if (auto frame = args.get("frame")) {
        if (!is_frame_type(*frame)) {
            std::string known;
            for (auto name : FRAMES_TYPES) known += (known.empty() ? "\"" : ", \"") + std::string(name) + "\"";
            throw UsageError("unknown frame type '" + *frame + "'; known types: " + known);
        }
        p.frame_type = *frame;
    }
    const FrameParamRow* row = frame_param_row(p.frame_type);
    p.fp1 = ranged(args, "fp1", row->fp1);
    p.fp2 = ranged(args, "fp2", row->fp2);
    p.fp3 = ranged(args, "fp3", FRAME_FP3);
    if (auto c = args.get("color")) p.color_hex = parse_colour_option(*c, "color");
    if (auto c = args.get("tint")) {
        p.tint = true;
        p.icon_hex = parse_colour_option(*c, "tint");
    }
    p.frame_on = !args.flag("no-frame");
    return p;
}

}  // namespace elvarin::cli
