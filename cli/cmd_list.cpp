// elvarin-cli list (effects, frames, presets): every effect, style and frame
// design with its parameters and its names in every interface language, as
// JSON lines, read from the same registries and declarations as the parser.
#include <algorithm>
#include <string>

#include "animated/effect_catalogue.h"
#include "cli/args.h"
#include "cli/command.h"
#include "cli/numeric_options.h"
#include "engine/name_match.h"
#include "fixed/frame_catalogue.h"
#include "i18n/lang.h"
#include "i18n/translations.h"

namespace elvarin::cli {

namespace {

// Selects one of the four listings. The word presets has no value of its own because it maps to
// styles.
enum class Listed { effects, styles, frames, options };

// Tells the reader of a line how to take its numbers; none and plain share the empty unit. There
// is no default label, so a compiler that warns about unhandled enum values points here when a
// format is added. Until it is handled, such a format gets the empty text after the switch.
std::string_view unit_of(ValueFormat format) {
    switch (format) {
        case ValueFormat::px: return "px";
        case ValueFormat::count: return "count";
        case ValueFormat::factor: return "factor";
        case ValueFormat::percent: return "fraction";  // 0.85 is shown as 85 %
        case ValueFormat::none:
        case ValueFormat::plain: break;
    }
    return "";
}

// The key's text in every language; the raw text where the catalogue has none.
ojson texts_in_every_language(std::string_view key, std::string_view raw) {
    ojson names = ojson::object();
    // A language without a translation still gets its key, filled with the raw text, so a consumer
    // can index by language without testing for absence.
    for (std::string_view lang : SUPPORTED_LANGS)
        names[std::string(lang)] = std::string(translation_text(lang, key).value_or(raw));
    return names;
}

// Shared by slider parameters and number options, so both spell their limits with the same keys.
// The values keep the declaration's own scale: a percent parameter declared up to 1 shows max 1,
// not 100.
ojson range_object(const ParamSpec& declared) {
    ojson out = ojson::object();
    out["min"] = declared.min;
    out["max"] = declared.max;
    out["default"] = declared.def;
    return out;
}

// A slider parameter of an effect or frame design. A parameter without a
// control (the pin's second) is still listed: the option takes it.
ojson parameter(std::string_view option, const ParamSpec& declared) {
    ojson out = ojson::object();
    out["option"] = "--" + std::string(option);
    // A null label, rather than an object of texts, marks a parameter without a control. present()
    // is tested first, so no translation is looked up for it.
    out["label"] = declared.present() ? texts_in_every_language(param_label_key(declared.label), declared.label) : ojson(nullptr);
    // update() merges min, max and default into this object instead of nesting them. It would
    // overwrite a key of the same name, so the names must stay distinct.
    out.update(range_object(declared));
    out["unit"] = std::string(unit_of(declared.format));
    return out;
}

// Builds the common head of effect, style and frame lines; callers add parameters to the returned
// object where there are some. key finds the translations, while name is both the fallback text
// and the source of the slug. Shell completion makes its words with the same name_key(), so its
// suggestions match these slugs.
ojson named(std::string_view kind, std::string_view name, std::string_view key) {
    ojson out = ojson::object();
    out["kind"] = std::string(kind);
    out["name"] = std::string(name);
    out["slug"] = name_key(name);
    out["names"] = texts_in_every_language(key, name);
    return out;
}

void list_effects() {
    for (const EffectRow& e : EFFECTS) {
        ojson line = named("effect", e.name, e.key);
        ojson params = ojson::array();
        params.push_back(parameter("ep1", e.ep1));
        // The array has one entry or two depending on the effect, so readers should go by the
        // option field and not by a fixed length.
        if (e.has_ep2()) params.push_back(parameter("ep2", e.ep2));
        line["parameters"] = params;
        print_json_line(line);
    }
}

void list_styles() {
    for (const Preset& p : PRESETS) print_json_line(named("style", p.name, p.key));
}

void list_frames() {
    for (const FrameRow& f : FRAME_DESIGNS) {
        ojson line = named("frame", f.name, f.key);
        line["parameters"] = ojson::array({parameter("fp1", f.fp1), parameter("fp2", f.fp2)});
        print_json_line(line);
    }
}

// An option present in both tables gives two lines that differ in "for". The description is a
// single text, not an object per language, and the unit comes from the option itself rather than
// from unit_of(). Table entries and their declared ranges are reached through pointers, which must
// not be null.
void list_options() {
    const auto print_group = [](std::string_view used_by, const auto& options) {
        for (const NumericOption* o : options) {
            ojson line = ojson::object();
            line["kind"] = "option";
            line["option"] = "--" + std::string(o->name);
            line["for"] = std::string(used_by);
            line["description"] = std::string(o->what);
            line.update(range_object(*o->declared));
            line["unit"] = std::string(o->unit);
            print_json_line(line);
        }
    };
    print_group("animation", ANIM_NUMERIC_OPTIONS);
    print_group("fixed", FIXED_NUMERIC_OPTIONS);
}

// Pairs an accepted word with its listing; several words may share one. Matching is exact, so
// "Effects" is not found. A new word also has to be added to the error text in run_listing() and
// to the usage text, which spell the words out by hand.
struct ListedName {
    std::string_view word;
    Listed what;
};

// "presets" is the style's other name, as the option --preset says.
constexpr ListedName LISTED_NAMES[] = {
    {"effects", Listed::effects}, {"styles", Listed::styles},   {"presets", Listed::styles},
    {"frames", Listed::frames},   {"options", Listed::options},
};

// Starts from the kinds in what and appends those named on the command line, then prints them in
// that order: "list frames effects" gives frames first. Repeats are kept, so "list styles presets"
// prints the styles twice.
int run_listing(const std::vector<std::string>& argv, std::vector<Listed> what) {
    // The effects and presets commands come through here too, so they are parsed with the option
    // set of list.
    const Args args(argv, command_options("list"));
    for (const std::string& word : args.positional()) {
        const auto* found = std::find_if(std::begin(LISTED_NAMES), std::end(LISTED_NAMES),
                                         [&](const ListedName& n) { return n.word == word; });
        // The words are all resolved before the first listing runs, so an unknown one ends in a
        // usage error with no partial output.
        if (found == std::end(LISTED_NAMES))
            throw UsageError("unknown list '" + word + "' (effects, styles, presets, frames, options)");
        what.push_back(found->what);
    }
    // Applies only to a bare list: the effects and presets commands arrive with one kind already
    // in what. This line, not the enum, fixes the order of the full listing.
    if (what.empty()) what = {Listed::effects, Listed::styles, Listed::frames, Listed::options};
    for (Listed l : what) {
        switch (l) {
            case Listed::effects: list_effects(); break;
            case Listed::styles: list_styles(); break;
            case Listed::frames: list_frames(); break;
            case Listed::options: list_options(); break;
        }
    }
    return EXIT_OK;
}

// Appended to the usage of three commands. It is written by hand, so a key changed in named(),
// parameter() or list_options() has to be changed here as well.
constexpr const char* LINES_HELP =
    "One JSON line each:\n"
    "  {\"kind\": \"effect\", \"name\", \"slug\", \"names\": {fr, en, es, it, de},\n"
    "   \"parameters\": [{\"option\": \"--ep1\", \"label\": {fr...}, \"min\", \"max\", \"default\", \"unit\"}]}\n"
    "  {\"kind\": \"style\", \"name\", \"slug\", \"names\"}\n"
    "  {\"kind\": \"frame\", \"name\", \"slug\", \"names\", \"parameters\": [--fp1, --fp2]}\n"
    "  {\"kind\": \"option\", \"option\", \"for\": \"animation\"|\"fixed\", \"description\", \"min\",\n"
    "   \"max\", \"default\", \"unit\"}\n"
    "Units: px, count, factor (x1.0), fraction (0.85 shown as 85%), or empty.\n"
    "Any name, slug or text of \"names\" is accepted by --effect, --preset and --frame.";

// The lambda captures nothing, which lets it convert to the plain function pointer that
// Command::run holds. The empty list it passes means all kinds unless words are given.
const CommandRegistrar list_registrar{{
    "list",
    "list effects, styles, frame designs and number options as JSON lines",
    std::string("Usage: elvarin-cli list [effects|styles|presets|frames|options]...\n\n"
                "Every effect, style and frame design with its parameters (range, default, unit)\n"
                "and its names in every interface language, then the number options; only\n"
                "the kinds named when some are. elvarin-cli effects and elvarin-cli presets\n"
                "are list effects and list presets.\n\n") +
        LINES_HELP,
    [](const std::vector<std::string>& argv) { return run_listing(argv, {}); },
}};

// Seeds the listing with effects, so words added after the command extend the output instead of
// replacing it.
const CommandRegistrar effects_registrar{{
    "effects",
    "list the effects as JSON lines (elvarin-cli list effects)",
    std::string("Usage: elvarin-cli effects\n\nThe effect lines of elvarin-cli list.\n\n") + LINES_HELP,
    [](const std::vector<std::string>& argv) { return run_listing(argv, {Listed::effects}); },
}};

const CommandRegistrar presets_registrar{{
    "presets",
    "list the styles as JSON lines (elvarin-cli list presets)",
    std::string("Usage: elvarin-cli presets\n\nThe style lines of elvarin-cli list.\n\n") + LINES_HELP,
    [](const std::vector<std::string>& argv) { return run_listing(argv, {Listed::styles}); },
}};

}  // namespace

}  // namespace elvarin::cli
