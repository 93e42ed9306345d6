#pragma once
// The one road every icon file takes: the outputs are planned first (names,
// turns, colours, the static preview beside an animation), then each output
// is rendered, saved and announced as a record, in plan order. The single
// exports, the direction and variant families and the batch all go through
// run_export; the engine-specific drawing and writing come in as functions,
// so this layer knows neither frames nor frame designs.
//
// A stop asked by the user (see platform/interrupt.h) does not cut an export:
// the caller stops between pictures. A stop at once finds every output either
// whole and announced or removed: an animation's preview and the animation it
// is replacing are marked for removal until the new animation is written and
// announced, and a single file is written and announced as one unbroken step.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/export_outcome.h"
#include "engine/icon_record.h"
#include "imaging/image.h"

namespace elvarin {

// One file of an export.
struct ExportOutput {
    std::string_view direction_code;  // empty: the picture unturned
    double angle = 0.0;               // clockwise degrees
    std::string_view colour_hex;      // empty: no colour variant
    std::string_view colour_word;     // "noir", "gris", "blanc" or empty
    std::string file_name;            // without folder
    std::filesystem::path path;
    // An animation and its static preview are one output: the preview is
    // written first and the animation last, and an existing output counts as
    // present only when both files are. Empty for a still icon.
    std::filesystem::path preview_path;
    std::string refusal;  // not empty: never written, for this reason
};

// Which of the two sets is the outer loop of a family.
enum class FamilyOrder { variants_outside, directions_outside };

struct FamilyPart {
    std::string_view direction_code;
    double angle = 0.0;
    std::string_view colour_hex;
    std::string_view colour_word;
};

// The eight directions and/or the three colour variants (one unturned,
// uncoloured part for a set not asked for), in the given order.
std::vector<FamilyPart> family_parts(bool directions, bool variants, FamilyOrder order);

// A family's outputs in `folder`, named by name_of; with_preview gives each
// the static preview path preview_of(path).
std::vector<ExportOutput> plan_family(
    bool directions, bool variants, FamilyOrder order, const std::filesystem::path& folder,
    const std::function<std::string(const FamilyPart&)>& name_of,
    const std::function<std::filesystem::path(const std::filesystem::path&)>& preview_of = {});

// The path with `extension` (".apng", ".png") appended unless its name
// already ends with it, compared without regard to case.
std::filesystem::path with_extension(std::filesystem::path path, std::string_view extension);

// Spaces become "_" and every byte outside ASCII is dropped, case kept:
// "Pulse Sonar" → "Pulse_Sonar" (file names of effects and frame designs).
std::string file_slug(std::string_view canonical_name);

// What the engine does for one output.
struct ExportSteps {
    // The icon drawn from the picture turned by the output's angle: its frames,
    // or one image for a still icon. No frame: nothing to write for this output.
    std::function<std::vector<Image>(const Image& turned, const ExportOutput& output)> render;
    // Writes the static preview of an animation and returns its path, or
    // nothing when it could not be written (the export goes on without it).
    // Unset for a still icon. Called before save.
    std::function<std::optional<std::filesystem::path>(const std::vector<Image>& icon, const ExportOutput& output)>
        save_preview;
    // Writes the icon file. Throws when it cannot be written.
    std::function<void(const std::vector<Image>& icon, const ExportOutput& output)> save;
    // The record of a written output; path and static preview are filled in here.
    std::function<IconRecord(const ExportOutput& output)> record;
};

// What happened, for callers that log or print as the run goes.
struct ExportEvents {
    std::function<void(const ExportOutput&)> refused;
    std::function<void(const ExportOutput&)> skipped;        // present, and skipping was asked
    std::function<void(const ExportOutput&)> nothing_drawn;  // the render gave no frame
    std::function<void(const ExportOutput&, bool replacing)> writing;
    std::function<void(const ExportOutput&, const IconRecord&)> written;
};

// An output counts as present when its file and its static preview (if it has
// one) both exist.
bool output_present(const ExportOutput& output);

// Writes the outputs in order into `outcome` (names and records appended as
// each is written). skip_existing leaves present outputs alone. A failure
// stops the run: the exception goes to the caller and what was written
// before stays in `outcome`.
void run_export(const Image& picture, const std::vector<ExportOutput>& outputs, const ExportSteps& steps,
                bool skip_existing, ExportOutcome& outcome, const ExportEvents& events = {});

// run_export for a single export or a family: the failure's text lands in
// outcome.error (prefixed with the output's name when name_errors) instead of
// being thrown.
ExportOutcome export_outputs(const Image& picture, const std::vector<ExportOutput>& outputs,
                             const ExportSteps& steps, const std::filesystem::path& folder, bool name_errors,
                             const ExportEvents& events = {});

}  // namespace elvarin
