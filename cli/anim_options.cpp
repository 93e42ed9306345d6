/*
 * Turns the animation options into one AnimParams and writes the help for the same options. Both
 * start from a default-built AnimParams and take the accepted names from EFFECTS and PRESETS, so
 * help, error messages and parsing agree. The names are settled first, since the effect decides
 * the ranges its two parameters are checked against.
 */
#include "cli/anim_options.h"

#include <vector>

#include "animated/effect_catalogue.h"
#include "cli/args.h"
#include "cli/numeric_options.h"
#include "engine/name_match.h"
#include "cli/picture_input.h"

namespace elvarin::cli {

namespace {

std::vector<std::string_view> effect_names() {
    std::vector<std::string_view> names;
    for (const auto& effect : EFFECTS) names.push_back(effect.name);
    return names;
}

std::vector<std::string_view> style_names() {
    std::vector<std::string_view> names;
    for (const auto& preset : PRESETS) names.push_back(preset.name);
    return names;
}

}  // namespace

std::string anim_options_usage() {
    const AnimParams start;
    std::string numbers;
    for (const NumericOption* option : ANIM_NUMERIC_OPTIONS) numbers += numeric_option_help(*option);
    return "  --effect NAME     effect (default \"" + start.effect + "\"): " + quoted_list(effect_names()) +
           "\n"
           "                    (any case, with or without accents, as in file names: pulse_sonar,\n"
           "                    or as the window shows it in any language: Stars, Estrellas)\n"
           "  --effect-off      the pulsing picture alone, without the effect\n"
           "  --preset NAME     style (default \"" + start.preset + "\"): " +
           quoted_list(style_names()) +
           "\n"
           "  --ep1 X, --ep2 X  the effect's two parameters, within its ranges\n"
           "                    (default: the effect's defaults; elvarin-cli effects lists them)\n" +
           numbers +
           "  --fx-color #RRGGBB  effect colour (default " + start.fx_hex + ")\n"
           "  --tint #RRGGBB    draw the picture in this one colour\n" +
           picture_options_usage();
}

AnimParams anim_params_from_args(const Args& args) {
    AnimParams p;
    if (auto e = args.get("effect")) {
        // The matched name replaces what was typed, so effect_row() below is asked for the name
        // the match gave, not for the user's spelling.
        const auto name = match_name_in_any_language(*e, name_keys_of(EFFECTS));
        if (!name) throw UsageError("unknown effect '" + *e + "'; known effects: " + quoted_list(effect_names()));
        p.effect = *name;
    }
    if (auto s = args.get("preset")) {
        const auto name = match_name_in_any_language(*s, name_keys_of(PRESETS));
        // The generator's own error for an unknown style, so it fails the work (exit 1).
        if (!name) throw std::runtime_error("unknown style '" + *s + "'; known styles: " + quoted_list(style_names()));
        p.preset = *name;
    }
    const EffectRow& row = effect_row(p.effect);
    // With --effect alone, number_within() falls back on that effect's default; with --ep1 alone,
    // the range is that of the start effect. With neither, the start value in AnimParams stays.
    if (args.has("effect") || args.has("ep1")) p.ep1 = args.number_within("ep1", row.ep1.def, row.ep1.min, row.ep1.max);
    if (row.has_ep2()) {
        if (args.has("effect") || args.has("ep2")) p.ep2 = args.number_within("ep2", row.ep2.def, row.ep2.min, row.ep2.max);
    } else if (args.has("ep2")) {
        throw UsageError("the effect " + p.effect + " has no second parameter (--ep2)");
    } else {
        // Replaces the start value, so a second parameter meant for another effect is not carried
        // along.
        p.ep2 = row.ep2.def;
    }
    p.opacity = numeric_option_value(args, OPACITY_OPTION);
    p.margin = numeric_option_value(args, MARGIN_OPTION);
    p.thickness = numeric_option_value(args, THICKNESS_OPTION);
    p.delay = numeric_option_value(args, DELAY_OPTION);
    if (auto c = args.get("fx-color")) p.fx_hex = colour_option(*c, "fx-color");
    if (auto c = args.get("tint")) {
        // The switch and the colour are set together; without --tint both keep their start values.
        p.tint_icon = true;
        p.icon_hex = colour_option(*c, "tint");
    }
    p.effect_on = !args.flag("effect-off");
    return p;
}

}  // namespace elvarin::cli
