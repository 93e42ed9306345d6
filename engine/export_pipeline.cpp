/*
 * Plans the files of an export and writes them one after the other. plan_family crosses directions
 * with colours through family_parts and gives each part its name and paths; run_export walks such
 * a list, turning the picture and calling the caller's ExportSteps to render, save and record. The
 * ExportOutcome is filled as the run goes, so after a failure it still tells what was written.
 * export_outputs wraps the run and turns an exception into text.
 */
#include "engine/export_pipeline.h"

#include <exception>
#include <system_error>

#include "imaging/directions.h"
#include "imaging/icon_rotation.h"
#include "platform/interrupt.h"
#include "platform/path_text.h"

namespace elvarin {

namespace fs = std::filesystem;

// A set not asked for is replaced by one neutral element, so the product is never empty: 1 part
// with neither set, 8 with directions, 3 with variants, 24 with both.
std::vector<FamilyPart> family_parts(bool directions, bool variants, FamilyOrder order) {
    std::vector<Direction> dirs;
    if (directions) dirs.assign(DIRECTIONS_8.begin(), DIRECTIONS_8.end());
    else dirs.push_back({"", 0.0});
    std::vector<ColourVariant> colours;
    if (variants) colours.assign(COLOUR_VARIANTS.begin(), COLOUR_VARIANTS.end());
    else colours.push_back({"", ""});
    std::vector<FamilyPart> parts;
    parts.reserve(dirs.size() * colours.size());
    if (order == FamilyOrder::variants_outside) {
        for (const auto& c : colours)
            for (const auto& d : dirs) parts.push_back({d.code, d.angle, c.hex, c.word});
    } else {
        for (const auto& d : dirs)
            for (const auto& c : colours) parts.push_back({d.code, d.angle, c.hex, c.word});
    }
    return parts;
}

std::vector<ExportOutput> plan_family(bool directions, bool variants, FamilyOrder order, const fs::path& folder,
                                      const std::function<std::string(const FamilyPart&)>& name_of,
                                      const std::function<fs::path(const fs::path&)>& preview_of) {
    std::vector<ExportOutput> outputs;
    for (const FamilyPart& part : family_parts(directions, variants, order)) {
        ExportOutput o;
        o.direction_code = part.direction_code;
        o.angle = part.angle;
        o.colour_hex = part.colour_hex;
        o.colour_word = part.colour_word;
        o.file_name = name_of(part);
        o.path = folder / utf8_to_path(o.file_name);
        // Without preview_of the path stays empty, which output_present reads as an output made of
        // one file.
        if (preview_of) o.preview_path = preview_of(o.path);
        outputs.push_back(std::move(o));
    }
    return outputs;
}

// The extension is added, never swapped: with ".png", "a.b" becomes "a.b.png" and "A.PNG" stays as
// it is.
fs::path with_extension(fs::path path, std::string_view extension) {
    if (!name_ends_with_ci(path, extension)) path += std::string(extension);
    return path;
}

// Names that differ only in non-ASCII letters give the same slug: "Étoile" loses both bytes of its
// first letter and becomes "toile".
std::string file_slug(std::string_view canonical_name) {
    std::string slug;
    for (char c : canonical_name) {
        if (static_cast<unsigned char>(c) >= 0x80) continue;  // non-ASCII dropped, byte by byte of its UTF-8 form
        slug += c == ' ' ? '_' : c;
    }
    return slug;
}

bool output_present(const ExportOutput& output) {
    // The error code keeps exists from throwing: a path that cannot be examined counts as absent.
    std::error_code ec;
    if (!fs::exists(output.path, ec)) return false;
    return output.preview_path.empty() || fs::exists(output.preview_path, ec);
}

void run_export(const Image& picture, const std::vector<ExportOutput>& outputs, const ExportSteps& steps,
                bool skip_existing, ExportOutcome& outcome, const ExportEvents& events) {
    // One turn per direction, kept while the following outputs share it.
    std::optional<double> turned_for;
    Image turned;
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const ExportOutput& o = outputs[k];
        if (!o.refusal.empty()) {
            outcome.refused_any = true;
            if (events.refused) events.refused(o);
            continue;
        }
        std::error_code ec;
        // Decided before any drawing, so a rerun that skips everything costs no rendering.
        const bool exists = fs::exists(o.path, ec);
        // `exists` looks at the main file alone, so it cannot replace output_present: an animation
        // whose preview is missing is drawn again, and then announced as replacing a file.
        if (skip_existing && exists && output_present(o)) {
            if (events.skipped) events.skipped(o);
            continue;
        }
        // Set before the work and cleared once the icon is saved or nothing was drawn. An
        // exception from turning, rendering or saving therefore leaves the name for the caller,
        // while one from the record or the written event does not.
        outcome.failed_output = o.file_name;
        // The optional makes the first output turn even at angle 0. Plan order sets the cost: a
        // full family of 24 needs 8 turns with directions outside, but 24 with variants outside.
        if (!turned_for || *turned_for != o.angle) {
            turned = rotate_icon(picture, o.angle);
            turned_for = o.angle;
        }
        const std::vector<Image> icon = steps.render(turned, o);
        if (icon.empty()) {
            outcome.failed_output.clear();
            if (events.nothing_drawn) events.nothing_drawn(o);
            continue;
        }
        if (events.writing) events.writing(o, exists);
        std::optional<fs::path> preview;
        // From the new preview on, the old animation no longer matches it:
        // until the new one is written and announced, both go at a stop at once.
        std::optional<TemporaryFileMark> preview_mark, icon_mark;
        if (steps.save_preview) {
            // The step lasts to the end of this block, so a stop at once cannot fall between
            // writing the preview and marking both files.
            const UnbrokenStep writing_preview;
            preview = steps.save_preview(icon, o);
            if (preview) {
                preview_mark.emplace(preview->string());
                icon_mark.emplace(o.path.string());
            }
        }
        // A file on its own is replaced by one rename: writing and announcing it is one step.
        std::optional<UnbrokenStep> announcing;
        // Also taken when the preview failed: no marks exist then, so the save itself must be
        // inside the step. With a preview, the marks cover the save and the step begins after it.
        if (!preview) announcing.emplace();
        steps.save(icon, o);
        if (!announcing) announcing.emplace();
        outcome.failed_output.clear();
        IconRecord record = steps.record(o);
        record.path = path_to_utf8(o.path);
        if (preview) record.static_preview_path = path_to_utf8(*preview);
        outcome.file_names.push_back(o.file_name);
        outcome.records.push_back(record);
        // The reference points into the growing vector and may dangle after the next output, so a
        // handler that keeps the record must copy it.
        if (events.written) events.written(o, outcome.records.back());
        // Announced: the output is whole again, before the step ends.
        icon_mark.reset();
        // The explicit resets matter: at the end of the scope `announcing`, declared last, would
        // be destroyed first and the marks would outlive the step.
        preview_mark.reset();
    }
}

ExportOutcome export_outputs(const Image& picture, const std::vector<ExportOutput>& outputs, const ExportSteps& steps,
                             const fs::path& folder, bool name_errors, const ExportEvents& events) {
    ExportOutcome out;
    out.folder = folder;
    try {
        run_export(picture, outputs, steps, false, out, events);
    } catch (const std::exception& e) {
        out.error = e.what();
        // An empty text would make ok() report success, so a failure without a message gets one.
        if (out.error.empty()) out.error = "export failed";
        if (name_errors && !out.failed_output.empty()) out.error = out.failed_output + " : " + out.error;
    }
    return out;
}

}  // namespace elvarin
