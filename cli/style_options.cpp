/*
 * Turns style files into command-line arguments and puts them ahead of the typed ones. with_style
 * scans the arguments for --style and --mode and reads each file; check_style then settles the
 * mode, checks the kind of every key and lets the command's own parser judge the values.
 * Precedence rests on argument order alone, so styles must stay in the order given and the typed
 * arguments must come last. Refusals carry the style's file, and the line and key of the entry at
 * fault when there is one.
 */
#include "cli/style_options.h"

#include <algorithm>

#include "app/version.h"
#include "cli/anim_options.h"
#include "cli/args.h"
#include "cli/fixed_options.h"
#include "cli/option_table.h"
#include "cli/picture_input.h"
#include "platform/path_text.h"

namespace elvarin::cli {

namespace {

UsageError style_error(const Style& style, const StyleEntry& entry, std::string_view reason) {
    return UsageError(file_error_text(style.file, entry.line, entry.key, reason));
}

// Stops at the first "mode" entry. A value that is not a string, such as true, ends in the same
// refusal as an unknown word. No entry at all is no error here: check_style decides whether the
// mode can come from elsewhere.
std::optional<BatchMode> style_mode(const Style& style) {
    for (const auto& e : style.entries) {
        if (e.key != "mode") continue;
        const auto* text = std::get_if<std::string>(&e.value);
        const auto mode = text ? parse_mode(*text) : std::nullopt;
        if (!mode) throw style_error(style, e, "must be \"anim\" or \"fixed\"");
        return mode;
    }
    return std::nullopt;
}

// The command-line form of a style entry, or why there is none.
void check_kind(const Style& style, const StyleEntry& e, const OptionSet& allowed) {
    const bool is_switch = std::holds_alternative<bool>(e.value);
    if (allowed.flags.count(e.key)) {
        if (!is_switch) throw style_error(style, e, "is a switch: true or false");
        return;
    }
    if (allowed.values.count(e.key)) {
        if (is_switch) throw style_error(style, e, "needs a value, not true or false");
        return;
    }
    // The key is in neither set. "mode" is added to the list by hand because check_style takes
    // that key out before calling this.
    std::vector<std::string> known(allowed.values.begin(), allowed.values.end());
    known.insert(known.end(), allowed.flags.begin(), allowed.flags.end());
    std::sort(known.begin(), known.end());
    std::string reason = "unknown key; known keys: mode, " + quoted_list(known);
    if (!style.written_by.empty() && style.written_by != APP_VERSION)
        reason += " (this style was written by Elvarin " + style.written_by + ", this is Elvarin " + APP_VERSION + ")";
    throw style_error(style, e, reason);
}

// The effect or frame type decides the ranges of the other keys: read first.
int reading_rank(const StyleEntry& e) { return e.key == "effect" || e.key == "frame" ? 0 : 1; }

}  // namespace

CheckedStyle check_style(const Style& style, std::string_view command, std::optional<BatchMode> mode) {
    CheckedStyle out;
    out.mode = style_mode(style);
    // animate and fixed imply their mode, whatever `mode` says; other commands rely on `mode`, and
    // when it is empty there is nothing for the style to conflict with.
    const std::optional<BatchMode> command_mode =
        command == "animate" ? std::optional(BatchMode::anim)
                             : command == "fixed" ? std::optional(BatchMode::fixed) : mode;
    if (out.mode && command_mode && *out.mode != *command_mode) {
        // The search cannot fail: out.mode is set only when style_mode found such an entry, and
        // this finds the same first one.
        const auto it = std::find_if(style.entries.begin(), style.entries.end(),
                                     [](const StyleEntry& e) { return e.key == "mode"; });
        throw style_error(style, *it,
                          "this style is for mode " + std::string(mode_name(*out.mode)) + ", not " +
                              std::string(mode_name(*command_mode)));
    }
    const std::optional<BatchMode> run_mode = command_mode ? command_mode : out.mode;
    if (!run_mode)
        throw UsageError(file_error_text(style.file, 0, "mode", "the style does not say its mode; give --mode anim or fixed"));
    const std::string mode_text(mode_name(*run_mode));
    const OptionSet allowed = style_options(command, mode_text);

    // Kinds are checked over the whole file before any value is parsed, so an unknown key on the
    // last line is reported ahead of a bad value on the first.
    std::vector<StyleEntry> ordered;
    for (const auto& e : style.entries) {
        if (e.key == "mode") continue;
        check_kind(style, e, allowed);
        ordered.push_back(e);
    }
    // The sort must be stable: apart from effect and frame moving to the front, keys keep their
    // file order. Keys a, effect, b are read as effect, a, b.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const StyleEntry& a, const StyleEntry& b) { return reading_rank(a) < reading_rank(b); });

    // Each key is read with those before it, so a refusal names the key that caused it.
    const OptionSet options = command_options(command, mode_text);
    Style so_far;
    for (const auto& e : ordered) {
        so_far.entries.push_back(e);
        try {
            // The parsed parameters are thrown away; what counts is whether parsing throws. Three
            // keys mean three parses, of one, two and then three entries, and the last one covers
            // the complete style.
            const Args args(style_arguments(so_far), options);
            if (*run_mode == BatchMode::anim) anim_params_from_args(args);
            else fixed_params_from_args(args);
        } catch (const std::exception& err) {
            throw style_error(style, e, err.what());
        }
    }
    out.arguments = style_arguments(so_far);
    return out;
}

std::vector<std::string> with_style(const std::vector<std::string>& argv, std::string_view command) {
    std::vector<std::string> files;
    std::optional<std::string> mode_text;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        // After "--" nothing is an option, so a later "--style" is left as a plain argument.
        if (a == "--") break;
        // Takes both "--style FILE" and "--style=FILE". The first form moves `i` past the value,
        // while `a` still refers to the option itself. An option that ends the list without a
        // value gives nothing.
        const auto value_of = [&](std::string_view name) -> std::optional<std::string> {
            const std::string option = "--" + std::string(name);
            if (a == option && i + 1 < argv.size()) return argv[++i];
            if (a.rfind(option + "=", 0) == 0) return a.substr(option.size() + 1);
            return std::nullopt;
        };
        if (auto f = value_of("style")) files.push_back(*f);
        else if (auto m = value_of("mode")) mode_text = *m;
        // The values of other options are skipped as the parser would.
        else if (a.rfind("--", 0) == 0 && a.find('=') == std::string::npos &&
                 command_options(command).values.count(a.substr(2)))
            ++i;
    }
    if (files.empty()) return argv;

    // A --mode word that does not parse leaves `mode` empty, but the word stays in the arguments
    // as typed, and mode_text keeps a second --mode from being added below.
    std::optional<BatchMode> mode = mode_text ? parse_mode(*mode_text) : std::nullopt;
    std::vector<std::string> style_args;
    for (const auto& f : files) {
        Style style;
        try {
            style = read_style_file(utf8_to_path(f));
        } catch (const ProjectFileError& e) {
            throw UsageError(e.what());
        }
        CheckedStyle checked = check_style(style, command, mode);
        // The first style that states a mode binds the ones after it: in batch without --mode, an
        // anim style followed by a fixed one is refused. A style without a mode is refused if it
        // comes before the one that states it.
        if (!mode) mode = checked.mode;
        style_args.insert(style_args.end(), checked.arguments.begin(), checked.arguments.end());
    }
    std::vector<std::string> out;
    if (command == "batch" && !mode_text && mode) out.push_back("--mode=" + std::string(mode_name(*mode)));
    out.insert(out.end(), style_args.begin(), style_args.end());
    // The typed arguments are copied whole, --style included, so the command's parser must accept
    // that option too.
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

std::string style_option_usage() {
    return "  --style FILE      read settings from a style file (FILE.elvarin-style.toml, its\n"
           "                    keys being these options' names); options given here win";
}

}  // namespace elvarin::cli
