#pragma once
// The animated export without its dialogs: names, the direction and variant
// loops, the parameter snapshot, the records and the summary's data.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "animated/anim_params.h"
#include "animated/animation_files.h"
#include "engine/export_pipeline.h"
#include "imaging/image.h"

namespace elvarin {

// The canonical effect name with spaces as "_" and non-ASCII dropped; "anim"
// when the effect is off (file names). The record's slug is empty then.
std::string animated_file_slug(const AnimParams& p);
std::string animated_record_slug(const AnimParams& p);

// The picture's file name without folder and last extension.
std::string export_base_name(const std::filesystem::path& picture_path);

// base_Elvarin_slug[_DIR][_colour].apng
std::string animated_file_name(const std::string& base, const std::string& slug, std::string_view direction_code,
                               std::string_view colour_word);

// The multi-file export (eight directions and/or three variants) into `folder`:
// stores `last_batch_output_dir`, then writes variant by variant, each with its
// directions, each static preview before its APNG. Stops at the first file
// that fails and reports it, or between two files when a stop is asked; what
// was written before stays and is listed.
// The files export_animated_family (and, with neither set, the single export)
// writes in `folder`, in writing order, each with its static preview.
std::vector<ExportOutput> plan_animated_outputs(const std::filesystem::path& picture_path, const AnimParams& params,
                                                bool directions, bool variants, const std::filesystem::path& folder);

ExportOutcome export_animated_family(const Image& source, const std::filesystem::path& picture_path,
                                     const AnimParams& snapshot, bool directions, bool variants,
                                     const std::filesystem::path& folder, const ApngOptions& options,
                                     const ExportEvents& events = {});

// The single-file export of already generated frames to `output` (".apng"
// appended when missing, case-insensitive), with its record and static preview.
// The frames are taken over: a caller that keeps its own passes a copy.
ExportOutcome export_animated_single(std::vector<Image> frames, std::filesystem::path output,
                                     const std::filesystem::path& picture_path, const AnimParams& params,
                                     const ApngOptions& options, const ExportEvents& events = {});

}  // namespace elvarin
