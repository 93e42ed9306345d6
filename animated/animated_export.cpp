#include "animated/animated_export.h"

#include <cctype>
#include <exception>
#include <stdexcept>
#include <vector>

#include "animated/frame_generator.h"
#include "platform/debug_log.h"
#include "platform/settings_file.h"
#include "imaging/directions.h"
#include "imaging/source_image.h"
#include "platform/files.h"

namespace elvarin {

namespace fs = std::filesystem;

namespace {

bool ends_with_apng_ci(const std::string& s) {
    if (s.size() < 5) return false;
    std::string tail = s.substr(s.size() - 5);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".apng";
}

void log_preview_failure(const std::string& line) { dbg(line, "WARN"); }

IconRecord make_record(const fs::path& path, const std::string& concept_name, std::string_view colour_word,
                       const AnimParams& p, const std::optional<fs::path>& preview) {
    IconRecord r;
    r.path = path_to_utf8(path);
    r.concept_name = concept_name;
    if (!colour_word.empty()) r.color_fr = std::string(colour_word);
    r.animated = true;
    r.effect_slug = animated_record_slug(p);
    if (preview) r.static_preview_path = path_to_utf8(*preview);
    return r;
}

}  // namespace

std::string animated_file_slug(const AnimParams& p) {
    if (!p.effect_on) return "anim";
    std::string slug;
    for (char c : p.effect) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) continue;  // non-ASCII dropped, byte by byte of its UTF-8 form
        slug += c == ' ' ? '_' : c;
    }
    return slug;
}

std::string animated_record_slug(const AnimParams& p) { return p.effect_on ? animated_file_slug(p) : std::string(); }

std::string export_base_name(const fs::path& picture_path) { return path_to_utf8(picture_path.filename().stem()); }

std::string animated_file_name(const std::string& base, const std::string& slug, std::string_view direction_code,
                               std::string_view colour_word) {
    std::string name = base + "_Elvarin_" + slug;
    if (!direction_code.empty()) name += "_" + std::string(direction_code);
    if (!colour_word.empty()) name += "_" + std::string(colour_word);
    return name + ".apng";
}

ExportOutcome export_animated_family(const Image& source, const fs::path& picture_path, const AnimParams& snapshot,
                                     bool directions, bool variants, const fs::path& folder,
                                     const ApngOptions& options) {
    ExportOutcome out;
    out.folder = folder;

    ojson settings = load_settings();
    settings["last_batch_output_dir"] = path_to_utf8(folder);
    save_settings(settings);  // never throws; a failure only goes to the debug log

    const std::string base = export_base_name(picture_path);
    const std::string slug = animated_file_slug(snapshot);
    std::vector<Direction> dirs;
    if (directions) {
        dirs.assign(DIRECTIONS_8.begin(), DIRECTIONS_8.end());
    } else {
        dirs.push_back({"", 0});
    }
    std::vector<ColourVariant> colours;
    if (variants) {
        colours.assign(COLOUR_VARIANTS.begin(), COLOUR_VARIANTS.end());
    } else {
        colours.push_back({"", ""});
    }

    // Variant by variant, each with all its directions: noir N … NO, then gris, then blanc.
    for (const ColourVariant& colour : colours) {
        for (const Direction& dir : dirs) {
            const std::string name = animated_file_name(base, slug, dir.code, colour.word);
            try {
                AnimParams p = snapshot;
                if (!colour.hex.empty()) {
                    p.tint_icon = true;
                    p.icon_hex = std::string(colour.hex);
                    p.fx_hex = std::string(colour.hex);
                }
                const Image rotated = rotate_icon(source, dir.angle);
                const std::vector<Image> frames = generate_frames(rotated, p);
                if (frames.empty()) continue;
                const fs::path path = folder / fs::path(name);
                save_apng(frames, path, p.delay, options);
                out.file_names.push_back(name);
                std::string concept_name = base;
                if (!dir.code.empty()) concept_name += "_" + std::string(dir.code);
                out.records.push_back(make_record(path, concept_name, colour.word, p,
                                                  write_static_preview(frames, path, options, log_preview_failure)));
            } catch (const std::exception& e) {
                out.error = name + " : " + e.what();
                return out;
            }
        }
    }
    return out;
}

ExportOutcome export_animated_single(const std::vector<Image>& frames, fs::path output, const fs::path& picture_path,
                                     const AnimParams& params, const ApngOptions& options) {
    ExportOutcome out;
    if (!ends_with_apng_ci(path_to_utf8(output.filename()))) output += ".apng";
    out.folder = output.has_parent_path() ? output.parent_path() : fs::path(".");
    try {
        if (frames.empty()) throw std::runtime_error("no frames to write (no picture loaded)");
        save_apng(frames, output, params.delay, options);
        out.file_names.push_back(path_to_utf8(output.filename()));
        out.records.push_back(make_record(output, export_base_name(picture_path), {}, params,
                                          write_static_preview(frames, output, options, log_preview_failure)));
    } catch (const std::exception& e) {
        out.error = e.what();
        out.file_names.clear();
        out.records.clear();
    }
    return out;
}

}  // namespace elvarin
