/*
 * Renders one picture as framed or frameless icons, singly or as a family of directions and
 * colours, and names and saves the files. Both export functions build a list of outputs and pass
 * it to export_outputs with the callbacks from fixed_steps, which render, save and describe one
 * output. fixed_render tints the picture first, then picks the framed or frameless drawing.
 */
#include "fixed/fixed_export.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "fixed/fixed_save.h"
#include "fixed/renderer.h"
#include "platform/settings_file.h"
#include "imaging/tint.h"
#include "platform/files.h"
#include "platform/path_text.h"

namespace elvarin {

namespace {

void remember_output_folder(const std::filesystem::path& folder) {
    try {
        update_settings([&](ojson& settings) { settings["last_batch_output_dir"] = path_to_utf8(folder); });
    } catch (const std::exception&) {
        // A preference that cannot be stored must not stop an export.
    }
}

// The callbacks hold their own copies of the parameters and the base name, so they do not depend
// on the caller's objects staying alive.
ExportSteps fixed_steps(const FixedParams& p, const std::string& concept_base) {
    ExportSteps steps;
    steps.render = [p](const Image& turned, const ExportOutput& o) {
        if (o.colour_hex.empty()) return std::vector<Image>{fixed_render(turned, p)};
        // A variant is a silhouette: the tint is forced on, in the variant's
        // colour for both the picture and the frame.
        FixedParams variant = p;
        variant.tint = true;
        const std::string hex(o.colour_hex);
        return std::vector<Image>{fixed_render(turned, variant, hex, hex)};
    };
    // front() is valid because both branches of render return exactly one image.
    steps.save = [](const std::vector<Image>& icon, const ExportOutput& o) { save_fixed_icon(icon.front(), o.path); };
    steps.record = [concept_base, frame_on = p.frame_on](const ExportOutput& o) {
        IconRecord r;
        // Only the direction enters the concept name: base "logo" with code "n" gives "logo_n",
        // while the colour goes to color_fr.
        r.concept_name = o.direction_code.empty() ? concept_base : concept_base + "_" + std::string(o.direction_code);
        if (!o.colour_word.empty()) r.color_fr = std::string(o.colour_word);
        r.animated = false;
        r.frame_variant = frame_on ? "encercle" : "sans_cadre";
        return r;
    };
    return steps;
}

}  // namespace

// icon_colour counts only when p.tint is on and frame_colour only when p.frame_on is, so an
// override cannot switch either step on.
Image fixed_render(const Image& picture, const FixedParams& p, const std::optional<std::string>& icon_colour,
                   const std::optional<std::string>& frame_colour, int size) {
    // Tested here because render_frameless_icon has no check of its own, and before the tint so a
    // bad size costs no work.
    if (size < 0 || size > MAX_FIXED_RENDER_SIZE)
        throw std::invalid_argument("fixed icon size out of range: " + std::to_string(size));
    Image shape = p.tint ? tint_picture(picture, true, icon_colour ? *icon_colour : p.icon_hex) : picture;
    // 0 is resolved here because render_frameless_icon takes its size literally.
    int side = size > 0 ? size : FIXED_SZ;
    if (!p.frame_on) return render_frameless_icon(shape, side);
    return render_fixed_icon(shape, p.frame_type, frame_colour ? *frame_colour : p.color_hex, p.fp1, p.fp2, p.fp3,
                             side);
}

// A path ending in a separator has no file name and also gives "icone"; "a/logo.v2.png" gives
// "logo.v2".
std::string fixed_stem(const std::filesystem::path& picture_path) {
    if (picture_path.empty() || picture_path.filename().empty()) return "icone";
    return path_to_utf8(picture_path.filename().stem());
}

std::string fixed_frame_slug(const FixedParams& p) {
    if (!p.frame_on) return "sans_encadrement";
    std::string slug = p.frame_type;
    std::replace(slug.begin(), slug.end(), ' ', '_');
    return slug;
}

std::string fixed_file_name(const std::string& stem, const std::string& slug, std::string_view direction_code,
                            std::string_view colour_word) {
    std::string name = stem + "_" + slug;
    if (!direction_code.empty()) name += "_" + std::string(direction_code);
    if (!colour_word.empty()) name += "_" + std::string(colour_word);
    return name + ".png";
}

std::vector<ExportOutput> plan_fixed_outputs(const std::filesystem::path& picture_path, const FixedParams& p,
                                             const std::filesystem::path& folder) {
    const std::string stem = fixed_stem(picture_path);
    const std::string slug = fixed_frame_slug(p);
    return plan_family(
        p.rotate, p.variants, FamilyOrder::variants_outside, folder,
        [&](const FamilyPart& part) { return fixed_file_name(stem, slug, part.direction_code, part.colour_word); });
}

ExportOutcome export_fixed_family(const Image& source, const std::filesystem::path& picture_path,
                                  const FixedParams& p, const std::filesystem::path& folder,
                                  const ExportEvents& events) {
    // Done before anything is rendered, so the folder is kept even when the export then fails.
    remember_output_folder(folder);
    const std::vector<ExportOutput> outputs = plan_fixed_outputs(picture_path, p, folder);
    return export_outputs(source, outputs, fixed_steps(p, fixed_stem(picture_path)), folder, false, events);
}

ExportOutcome export_fixed_single(const Image& source, std::filesystem::path output,
                                  const std::filesystem::path& picture_path, const FixedParams& p,
                                  const ExportEvents& events) {
    // The extension is settled first so that file_name, path and the parent folder all come from
    // the same final path. p.rotate and p.variants play no part here.
    output = with_extension(std::move(output), ".png");
    ExportOutput o;
    o.file_name = path_to_utf8(output.filename());
    o.path = output;
    return export_outputs(source, {o}, fixed_steps(p, fixed_stem(picture_path)), output.parent_path(), false,
                          events);
}

}  // namespace elvarin
