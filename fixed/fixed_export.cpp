#include "fixed/fixed_export.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <vector>

#include "fixed/fixed_save.h"
#include "fixed/renderer.h"
#include "platform/settings_file.h"
#include "imaging/composite.h"
#include "imaging/directions.h"
#include "imaging/resize.h"
#include "imaging/source_image.h"
#include "platform/files.h"

namespace elvarin {

namespace {

// The picture alone, larger than inside a frame (0.52 × 1.4 of the side).
Image frameless(const Image& picture, int size) {
    Image canvas(size, size);
    int side = static_cast<int>(size * ICON_RATIO * 1.4);
    if (side >= 1 && !picture.empty()) {
        int at = (size - side) / 2;
        alpha_composite(canvas, resize_lanczos(picture, side, side), at, at);
    }
    return canvas;
}

IconRecord fixed_record(const std::filesystem::path& path, std::string concept_name,
                        std::optional<std::string> colour_word, const FixedParams& p) {
    IconRecord r;
    r.path = path_to_utf8(path);
    r.concept_name = std::move(concept_name);
    r.color_fr = std::move(colour_word);
    r.animated = false;
    r.frame_variant = p.frame_on ? "encercle" : "sans_cadre";
    return r;
}

bool ends_with_png(const std::filesystem::path& p) {
    std::string s = p.filename().string();
    if (s.size() < 4) return false;
    std::string tail = s.substr(s.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return tail == ".png";
}

void remember_output_folder(const std::filesystem::path& folder) {
    try {
        ojson settings = load_settings();
        settings["last_batch_output_dir"] = path_to_utf8(folder);
        save_settings(settings);
    } catch (const std::exception&) {
        // A preference that cannot be stored must not stop an export.
    }
}

}  // namespace

Image fixed_render(const Image& picture, const FixedParams& p, const std::optional<std::string>& icon_colour,
                   const std::optional<std::string>& frame_colour, int size) {
    if (size < 0 || size > MAX_FIXED_RENDER_SIZE)
        throw std::invalid_argument("fixed icon size out of range: " + std::to_string(size));
    Image shape = p.tint ? tint_picture(picture, true, icon_colour ? *icon_colour : p.icon_hex) : picture;
    int side = size > 0 ? size : FIXED_SZ;
    if (!p.frame_on) return frameless(shape, side);
    return render_fixed_icon(shape, p.frame_type, frame_colour ? *frame_colour : p.color_hex, p.fp1, p.fp2, p.fp3,
                             side);
}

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

ExportOutcome export_fixed_family(const Image& source, const std::filesystem::path& picture_path,
                                  const FixedParams& p, const std::filesystem::path& folder) {
    ExportOutcome out;
    out.folder = folder;
    remember_output_folder(folder);

    std::vector<ColourVariant> variants;
    if (p.variants) variants.assign(COLOUR_VARIANTS.begin(), COLOUR_VARIANTS.end());
    else variants.push_back({"", ""});
    std::vector<Direction> directions;
    if (p.rotate) directions.assign(DIRECTIONS_8.begin(), DIRECTIONS_8.end());
    else directions.push_back({"", 0.0});

    const std::string stem = fixed_stem(picture_path);
    const std::string slug = fixed_frame_slug(p);
    // A variant is a silhouette: the tint is forced on, in the variant's colour
    // for both the picture and the frame. The caller's set stays as it was.
    FixedParams variant_params = p;
    variant_params.tint = true;

    try {
        for (const auto& v : variants) {
            for (const auto& d : directions) {
                Image turned = d.angle == 0.0 ? source : rotate_icon(source, d.angle);
                Image icon;
                if (v.hex.empty()) {
                    icon = fixed_render(turned, p);
                } else {
                    std::string hex(v.hex);
                    icon = fixed_render(turned, variant_params, hex, hex);
                }
                std::string name = fixed_file_name(stem, slug, d.code, v.word);
                std::filesystem::path path = folder / name;
                save_fixed_icon(icon, path);
                out.file_names.push_back(name);
                std::string concept_name = d.code.empty() ? stem : stem + "_" + std::string(d.code);
                std::optional<std::string> word;
                if (!v.word.empty()) word = std::string(v.word);
                out.records.push_back(fixed_record(path, std::move(concept_name), std::move(word), p));
            }
        }
    } catch (const std::exception& e) {
        out.error = e.what();
        if (out.error.empty()) out.error = "export failed";
    }
    return out;
}

ExportOutcome export_fixed_single(const Image& source, std::filesystem::path output,
                                  const std::filesystem::path& picture_path, const FixedParams& p) {
    ExportOutcome out;
    if (!ends_with_png(output)) output += ".png";
    out.folder = output.parent_path();
    try {
        save_fixed_icon(fixed_render(source, p), output);
        out.file_names.push_back(path_to_utf8(output.filename()));
        out.records.push_back(fixed_record(output, fixed_stem(picture_path), std::nullopt, p));
    } catch (const std::exception& e) {
        out.error = e.what();
        if (out.error.empty()) out.error = "export failed";
    }
    return out;
}

}  // namespace elvarin
