/*
 * Answers which options a command accepts, as one set of names that take a value and one of
 * switches. Small helpers add the groups several commands share, command_options combines them per
 * command, and style_options builds the narrower set for style files from the same helpers.
 * Because the results are sets, a name that arrives from two groups, such as tint or keep-white in
 * batch, counts once.
 */
#include "cli/option_table.h"

#include <initializer_list>

namespace elvarin::cli {

namespace {

using Names = std::initializer_list<const char*>;

void add(OptionSet& set, Names values, Names flags) {
    for (const char* v : values) set.values.insert(v);
    for (const char* f : flags) set.flags.insert(f);
}

// Every command that reads a picture.
void picture_options(OptionSet& set) { add(set, {}, {"keep-white"}); }

// Brings the picture options along, so callers need not add them.
void animation_options(OptionSet& set) {
    picture_options(set);
    add(set, {"effect", "preset", "opacity", "ep1", "ep2", "margin", "fx-color", "thickness", "tint", "delay"},
        {"effect-off"});
}

// Also includes the picture options; tint is an option here as well as in the animation group.
void fixed_icon_options(OptionSet& set) {
    picture_options(set);
    add(set, {"frame", "color", "fp1", "fp2", "fp3", "tint"}, {"no-frame"});
}

}  // namespace

// A lone "-" and anything starting with two dashes are no short forms. Only the letter after the
// dash is looked at, so "-oDIR" gives "out" just as "-o" does.
std::string_view long_name_of_short(std::string_view argument) {
    if (argument.size() < 2 || argument[0] != '-' || argument[1] == '-') return {};
    for (const ShortOption& s : SHORT_OPTIONS)
        if (s.letter == argument[1]) return s.name;
    return {};
}

// An unknown command gets an empty set, not an error. batch_mode has an effect for batch alone.
OptionSet command_options(std::string_view command, std::string_view batch_mode) {
    OptionSet set;
    if (command == "animate") {
        animation_options(set);
        add(set, {"out", "style"}, {"directions", "variants", "no-castrelle-size", "keep-frames", "optimize", "verbose", "dry-run"});
    } else if (command == "fixed") {
        fixed_icon_options(set);
        add(set, {"out", "style"}, {"directions", "variants", "verbose", "dry-run"});
    } else if (command == "frames") {
        animation_options(set);
        add(set, {"out"}, {});
    } else if (command == "render-fixed") {
        fixed_icon_options(set);
        add(set, {"out", "size"}, {});
    } else if (command == "prepare") {
        picture_options(set);
        add(set, {"out"}, {});
    } else if (command == "batch") {
        add(set, {"mode", "out", "prefix", "suffix", "existing", "jobs", "style", "files-from"},
            {"directions", "variants", "quiet", "verbose", "null", "dry-run", "no-castrelle-size", "keep-frames", "contact-sheet"});
        // Each test excludes the other mode, so an empty mode takes both groups: "anim" leaves out
        // frame and color, "fixed" leaves out effect and sync.
        if (batch_mode != "fixed") {
            animation_options(set);
            add(set, {}, {"sync", "optimize"});
        }
        if (batch_mode != "anim") fixed_icon_options(set);
    } else if (command == "integrate") {
        add(set,
            {"records", "mode", "root", "pack", "category", "on-duplicate", "concept-fr", "concept-en", "concept-es",
             "concept-it", "concept-de"},
            {"quiet", "verbose", "machine-id", "undo", "dry-run"});
    } else if (command == "build") {
        add(set, {"shard", "jobs"}, {"integrate", "quiet"});
    } else if (command == "completion") {
        add(set, {"out"}, {});
    } else if (command == "list" || command == "effects" || command == "presets") {
        add(set, {}, {});
    } else if (command == "messages") {
        add(set, {"lang"}, {});
    } else if (command == "check-update") {
        add(set, {"url", "timeout"}, {});
    }
    return set;
}

OptionSet style_options(std::string_view command, std::string_view batch_mode) {
    OptionSet set;
    // For batch with an empty mode both are true and the groups merge. For a command such as
    // frames or prepare both are false and the result is empty.
    const bool anim = command == "animate" || (command == "batch" && batch_mode != "fixed");
    const bool fixed = command == "fixed" || (command == "batch" && batch_mode != "anim");
    if (anim) {
        animation_options(set);
        add(set, {}, {"directions", "variants", "no-castrelle-size", "optimize"});
        if (command == "batch") add(set, {}, {"sync"});
    }
    if (fixed) {
        fixed_icon_options(set);
        add(set, {}, {"directions", "variants"});
    }
    return set;
}

}  // namespace elvarin::cli
