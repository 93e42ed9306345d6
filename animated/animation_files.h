#pragma once
// The files of one animation: its APNG, written whole after the catalogue
// normalisation, the kept frames and the static preview beside it.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imaging/image.h"

namespace elvarin {

// The two export options of the Animations tab that every writer reads.
struct ApngOptions {
    bool castrelle_size = true;  // normalise the frames to 128 × 128
    bool keep_frames = false;    // also write frames_temp/frame_NNN.png
    bool optimize = false;       // smaller APNG, same pixels (see ApngWriteOptions)
};

// Writes the APNG (each frame shown max(20, trunc(delay_ms)) ms), whole or not
// at all. Throws on file-system or encoder errors.
void save_apng(const std::vector<Image>& frames, const std::filesystem::path& output, double delay_ms,
                const ApngOptions& options);

// The preview path for an APNG path: its last five characters dropped,
// "_static_preview.png" appended.
std::filesystem::path static_preview_path_for(const std::filesystem::path& apng_path);

// Writes the middle frame (normalised when castrelle_size) beside the APNG and
// returns its path; never throws: on failure calls log (when given) with
// "  ⚠ Frame statique non générée : " + the error and returns nothing.
std::optional<std::filesystem::path> write_static_preview(
    const std::vector<Image>& frames, const std::filesystem::path& apng_path, const ApngOptions& options,
    const std::function<void(const std::string&)>& log = {});

}  // namespace elvarin
