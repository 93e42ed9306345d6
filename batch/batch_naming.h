#pragma once
// How the batch names what it writes. All texts are UTF-8.
//
//   prefix + stem + suffix [+ "_" + direction code] [+ "_" + colour word] + ".apng" | ".png"
//
// The stem is the picture's file name without folder and last extension. The
// automatic suffix names the effect or frame type, so that runs with different
// settings do not replace each other's files.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "batch/batch_job.h"

namespace elvarin {

// The file-name slug of the single exports (file_slug):
// "Pulse Sonar" → "Pulse_Sonar", "Masque circulaire + badge" → "Masque_circulaire_+_badge".
std::string batch_slug(std::string_view name);

// "_Elvarin_" + slug of the effect, or "_Elvarin_anim" with the effect off.
std::string automatic_suffix_anim(const BatchAnimParams& p);
// "_Elvarin_" + slug of the frame type, or "_Elvarin_sans_encadrement" with the frame off.
std::string automatic_suffix_fixed(const BatchFixedParams& p);
std::string automatic_suffix(const BatchJob& job);

// The records' effect slug: the canonical name trimmed, accents removed and
// lower-cased ("Pulse Sonar" → "pulse sonar", space kept). Unlike the single
// export's slug it is not made from the file-name slug.
std::string batch_effect_slug(std::string_view effect);

// The picture's file name without folder and without its last extension.
std::string picture_stem(const std::filesystem::path& picture);
// The file name without folder, as text for logs and lists.
std::string picture_file_name(const std::filesystem::path& picture);

std::string_view output_extension(BatchMode mode);  // ".apng" / ".png"

// One output file name; an empty direction code or colour word adds no part.
std::string output_file_name(BatchMode mode, std::string_view prefix, std::string_view stem, std::string_view suffix,
                             std::string_view direction_code = {}, std::string_view colour_word = {});

// The folder a picture's outputs go to: the job's output folder, or the picture's own folder.
std::filesystem::path output_folder_for(const BatchJob& job, const std::filesystem::path& picture);

// The base output name of a picture, without direction or variant part (the
// batch window's name preview and the confirmation's debug lines).
std::string plain_output_name(const BatchJob& job, const std::filesystem::path& picture);

// The batch window's name preview: "  → " + the first picture's plain output name.
std::string output_name_preview(BatchMode mode, std::string_view prefix, const std::filesystem::path& first_picture,
                                std::string_view suffix);

// Prefix and suffix become part of file names: a path separator ("/", "\\",
// or ":" which names a drive or a stream on Windows), ".." or a NUL character
// could write outside the output folder, and control characters or invalid
// UTF-8 make names nobody can type. Returns the reason to refuse them, or
// nothing when both are acceptable. The other characters Windows forbids are
// made portable in the output names (see portable_file_name).
std::optional<std::string> affix_fault(std::string_view prefix, std::string_view suffix);

}  // namespace elvarin
