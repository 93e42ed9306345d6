/*
 * Turns command-line options into the parameters of a framed icon and writes the matching help
 * text. The frame type is settled first, because the ranges and defaults of fp1 and fp2 come from
 * its catalogue row. The remaining options do not depend on the type.
 */
#include "cli/fixed_options.h"

#include <vector>

#include "engine/name_match.h"
#include "cli/numeric_options.h"
#include "cli/picture_input.h"
#include "fixed/frame_catalogue.h"

namespace elvarin::cli {

namespace {

// The names are views into FRAME_DESIGNS, in its order.
std::vector<std::string_view> frame_names() {
    std::vector<std::string_view> names;
    for (const auto& design : FRAME_DESIGNS) names.push_back(design.name);
    return names;
}

}  // namespace

std::string fixed_options_usage() {
    // A default-constructed set supplies the defaults shown, so the help follows FixedParams.
    const FixedParams start;
    return "  --frame NAME      frame type (default \"" + start.frame_type + "\"): " + quoted_list(frame_names()) +
           "\n"
           "                    (any case, with or without accents, as a slug: carre_arrondi_badge,\n"
           "                    or as the window shows it in any language: \"Double circle\")\n"
           "  --color #RRGGBB   frame colour (default " + start.color_hex + ")\n"
           "  --fp1 X, --fp2 X  the frame's two parameters, within the type's ranges\n"
           "                    (default: the type's defaults; elvarin-cli list frames lists them)\n" +
           numeric_option_help(FP3_OPTION) +
           "  --tint #RRGGBB    draw the picture as a silhouette in this colour\n"
           "  --no-frame        the picture alone, larger, without a frame\n" +
           picture_options_usage();
}

FixedParams fixed_params_from_args(const Args& args) {
    FixedParams p;
    if (auto frame = args.get("frame")) {
        const auto name = match_name_in_any_language(*frame, name_keys_of(FRAME_DESIGNS));
        if (!name) throw UsageError("unknown frame type '" + *frame + "'; known types: " + quoted_list(frame_names()));
        // The matched name is stored, not the text typed, since frame_row looks the row up by it.
        p.frame_type = *name;
    }
    const FrameRow* row = frame_row(p.frame_type);
    // Whether a value passes depends on --frame; without that option the row of the default type
    // decides.
    p.fp1 = args.number_within("fp1", row->fp1.def, row->fp1.min, row->fp1.max);
    p.fp2 = args.number_within("fp2", row->fp2.def, row->fp2.min, row->fp2.max);
    // Unlike fp1 and fp2, this one has a single range for all frame types.
    p.fp3 = numeric_option_value(args, FP3_OPTION);
    if (auto c = args.get("color")) p.color_hex = colour_option(*c, "color");
    if (auto c = args.get("tint")) {
        // Giving a colour is what switches the silhouette on; without --tint both fields keep
        // their defaults.
        p.tint = true;
        p.icon_hex = colour_option(*c, "tint");
    }
    p.frame_on = !args.flag("no-frame");
    return p;
}

}  // namespace elvarin::cli
