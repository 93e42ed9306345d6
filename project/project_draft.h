#pragma once
// The batch window's list and settings as a project file, and a project file
// opened in the batch window: its pictures, output folder and style (a
// project with per-picture tables is for `elvarin-cli build` only).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/style_look.h"

namespace elvarin {

struct ProjectDraft {
    std::vector<std::filesystem::path> pictures;
    std::filesystem::path output_folder;
    StyleLook look;
    std::string prefix;
    std::optional<std::string> suffix;  // nothing: the automatic suffix
};

// The project file's text for `file`: pictures relative to its folder when
// they are inside it, the output folder (which must be inside it: throws
// ProjectFileError otherwise), the style inline.
std::string project_file_text(const std::filesystem::path& file, const ProjectDraft& draft, std::string_view version);
void write_project_file(const std::filesystem::path& file, const ProjectDraft& draft, std::string_view version);

// Reads a project for a batch window of `mode`; throws ProjectFileError.
ProjectDraft open_project_draft(const std::filesystem::path& file, BatchMode mode);

}  // namespace elvarin
