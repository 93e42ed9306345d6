#pragma once
// The fixed export without its dialogs.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/export_pipeline.h"
#include "fixed/fixed_params.h"
#include "imaging/image.h"

namespace elvarin {

// The step between the fixed parameter set and the renderer: tint (with the
// icon colour override when given), the frameless composition (a square of
// int(size × 0.52 × 1.4) centred), otherwise render_fixed_icon with the frame
// colour override when given. size 0 means 128.
Image fixed_render(const Image& picture, const FixedParams& p, const std::optional<std::string>& icon_colour = {},
                   const std::optional<std::string>& frame_colour = {}, int size = 0);

// "icone" when the path is empty; else the file name without folder and last extension.
std::string fixed_stem(const std::filesystem::path& picture_path);
// The frame type with spaces as "_" (the "+" stays), or "sans_encadrement".
std::string fixed_frame_slug(const FixedParams& p);
std::string fixed_file_name(const std::string& stem, const std::string& slug, std::string_view direction_code,
                            std::string_view colour_word);

// Variants (forcing the tint on, each in its colour for icon and frame) and/or
// directions into `folder`; stores `last_batch_output_dir`. Stops at the first
// file that fails; what was written stays and is listed.
// The files export_fixed_family (and, with neither rotate nor variants, the
// single export) writes in `folder`, in writing order.
std::vector<ExportOutput> plan_fixed_outputs(const std::filesystem::path& picture_path, const FixedParams& p,
                                             const std::filesystem::path& folder);

ExportOutcome export_fixed_family(const Image& source, const std::filesystem::path& picture_path,
                                  const FixedParams& p, const std::filesystem::path& folder,
                                  const ExportEvents& events = {});

// One icon to `output` (".png" appended when missing, case-insensitive).
ExportOutcome export_fixed_single(const Image& source, std::filesystem::path output,
                                  const std::filesystem::path& picture_path, const FixedParams& p,
                                  const ExportEvents& events = {});

}  // namespace elvarin
