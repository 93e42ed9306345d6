/*
 * Writes an animation to disk as APNG files, either a whole family of directions and colour
 * variants or one file from frames already made. Both exports describe their files as ExportOutput
 * entries, build the same set of callbacks in animated_steps and pass the two to export_outputs.
 * They differ in the render step: the family generates frames for each output, while the single
 * export hands over the caller's. The callbacks hold their own copies of the parameters, so a
 * later change to the caller's set does not reach them.
 */
#include "animated/animated_export.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "animated/frame_generator.h"
#include "platform/debug_log.h"
#include "platform/settings_file.h"
#include "platform/files.h"
#include "platform/path_text.h"

namespace elvarin {

namespace fs = std::filesystem;

namespace {

// Given to write_static_preview as its log, so a failed preview becomes a warning and does not
// throw.
void log_preview_failure(const std::string& line) { dbg(line, "WARN"); }

ExportSteps animated_steps(const AnimParams& snapshot, const std::string& concept_base, const ApngOptions& options,
                           std::function<std::vector<Image>(const Image&, const AnimParams&)> frames_of) {
    ExportSteps steps;
    steps.render = [snapshot, frames_of](const Image& turned, const ExportOutput& o) {
        return frames_of(turned, in_variant_colour(snapshot, o.colour_hex));
    };
    steps.save_preview = [options](const std::vector<Image>& frames, const ExportOutput& o) {
        return write_static_preview(frames, o.path, options, log_preview_failure);
    };
    // Only the delay is taken from the snapshot here. save_apng truncates it and raises it to at
    // least 20 ms: 33.9 is written as 33, 12.7 as 20.
    steps.save = [delay = snapshot.delay, options](const std::vector<Image>& frames, const ExportOutput& o) {
        save_apng(frames, o.path, delay, options);
    };
    // The slug is worked out once for all outputs. It stays empty with the effect off, although
    // the file name then says "anim".
    steps.record = [concept_base, slug = animated_record_slug(snapshot)](const ExportOutput& o) {
        IconRecord r;
        r.concept_name = concept_base;
        // The direction joins the concept name ("logo" with "NO" gives "logo_NO"), while the
        // colour goes into its own field.
        if (!o.direction_code.empty()) r.concept_name += "_" + std::string(o.direction_code);
        if (!o.colour_word.empty()) r.color_fr = std::string(o.colour_word);
        r.animated = true;
        r.effect_slug = slug;
        return r;
    };
    return steps;
}

}  // namespace

std::string animated_file_slug(const AnimParams& p) { return p.effect_on ? file_slug(p.effect) : "anim"; }

std::string animated_record_slug(const AnimParams& p) { return p.effect_on ? animated_file_slug(p) : std::string(); }

std::string export_base_name(const fs::path& picture_path) { return path_to_utf8(picture_path.filename().stem()); }

// For example "logo", "Halo", "NO" and "noir" give "logo_Elvarin_Halo_NO_noir.apng"; an empty part
// also drops its underscore.
std::string animated_file_name(const std::string& base, const std::string& slug, std::string_view direction_code,
                               std::string_view colour_word) {
    std::string name = base + "_Elvarin_" + slug;
    if (!direction_code.empty()) name += "_" + std::string(direction_code);
    if (!colour_word.empty()) name += "_" + std::string(colour_word);
    return name + ".apng";
}

std::vector<ExportOutput> plan_animated_outputs(const fs::path& picture_path, const AnimParams& params, bool directions,
                                                bool variants, const fs::path& folder) {
    const std::string base = export_base_name(picture_path);
    const std::string slug = animated_file_slug(params);
    // Variant by variant, each with all its directions: noir N … NO, then gris, then blanc.
    return plan_family(
        directions, variants, FamilyOrder::variants_outside, folder,
        [&](const FamilyPart& part) { return animated_file_name(base, slug, part.direction_code, part.colour_word); },
        static_preview_path_for);
}

ExportOutcome export_animated_family(const Image& source, const fs::path& picture_path, const AnimParams& snapshot,
                                     bool directions, bool variants, const fs::path& folder,
                                     const ApngOptions& options, const ExportEvents& events) {
    // Never throws; a failure only goes to the debug log.
    update_settings([&](ojson& settings) { settings["last_batch_output_dir"] = path_to_utf8(folder); });

    const std::string base = export_base_name(picture_path);
    const std::vector<ExportOutput> outputs = plan_animated_outputs(picture_path, snapshot, directions, variants, folder);
    const ExportSteps steps = animated_steps(snapshot, base, options, [](const Image& turned, const AnimParams& p) {
        return generate_frames(turned, p);
    });
    return export_outputs(source, outputs, steps, folder, true, events);
}

ExportOutcome export_animated_single(std::vector<Image> frames, fs::path output, const fs::path& picture_path,
                                     const AnimParams& params, const ApngOptions& options,
                                     const ExportEvents& events) {
    // Must come before the folder, file name and preview path are derived: "out/logo" becomes
    // "out/logo.apng", and its preview "out/logo_static_preview.png".
    output = with_extension(std::move(output), ".apng");
    const fs::path folder = output.has_parent_path() ? output.parent_path() : fs::path(".");
    // Reported as an outcome before any step is built, since encode_apng throws when given no
    // frames.
    if (frames.empty()) {
        ExportOutcome out;
        out.folder = folder;
        out.error = "no frames to write (no picture loaded)";
        return out;
    }
    ExportOutput o;
    o.file_name = path_to_utf8(output.filename());
    o.path = output;
    o.preview_path = static_preview_path_for(output);
    // The frames are already made: the one output's render hands them over
    // without a copy (tens of megabytes for the largest frames).
    auto made = std::make_shared<std::vector<Image>>(std::move(frames));
    // std::function needs a copyable callable, so its copies share one vector through the pointer.
    // The render works once only: the move leaves nothing for a second call.
    const ExportSteps steps = animated_steps(params, export_base_name(picture_path), options,
                                             [made](const Image&, const AnimParams&) { return std::move(*made); });
    // The source is an empty image because this render ignores the picture it receives.
    ExportOutcome out = export_outputs(Image(), {o}, steps, folder, false, events);
    // A failed single export lists no file and no record, even if its preview was already written.
    if (!out.ok()) {
        out.file_names.clear();
        out.records.clear();
    }
    return out;
}

}  // namespace elvarin
