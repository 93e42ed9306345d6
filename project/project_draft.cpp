/*
 * Converts between the batch window's draft and the text of a project file. Saving goes through
 * project_file_text, which checks the output folder, writes paths relative to the project where it
 * can and puts the style last; write_project_file stores the result. Opening reads the project,
 * refuses one with per-picture rules, and expands its patterns into plain paths.
 */
#include "project/project_draft.h"

#include "platform/files.h"
#include "platform/path_text.h"
#include "project/project_build.h"

namespace elvarin {

namespace fs = std::filesystem;

namespace {

// The path as the project writes it: relative when it is inside the folder.
std::string written_path(const fs::path& path, const fs::path& folder) {
    // `folder` must be absolute and normalized too, as the comparison is by text alone. With
    // folder "/p", "/p/icons/a.svg" becomes "icons/a.svg", while "/q/a.svg" would start with ".."
    // and is written in full.
    const fs::path absolute = fs::absolute(path).lexically_normal();
    const fs::path relative = absolute.lexically_relative(folder);
    if (!relative.empty() && *relative.begin() != "..") return path_to_utf8(relative.generic_string());
    return path_to_utf8(absolute);
}

}  // namespace

std::string project_file_text(const fs::path& file, const ProjectDraft& draft, std::string_view version) {
    const fs::path folder = fs::absolute(file).parent_path().lexically_normal();
    if (draft.output_folder.empty())
        throw ProjectFileError(path_to_utf8(file) + ": output: a project needs an output folder inside its own folder");
    const fs::path output = fs::absolute(draft.output_folder).lexically_normal();
    const fs::path inside = output.lexically_relative(folder);
    // Empty means the two paths have no common root, "." is the project folder itself, and a
    // leading ".." lies outside it.
    if (inside.empty() || inside == "." || *inside.begin() == "..")
        throw ProjectFileError(path_to_utf8(file) + ": output: the output folder " + path_to_utf8(output) +
                               " must be inside the project's folder " + path_to_utf8(folder));
    std::string text = "# Elvarin project: elvarin-cli build " + path_to_utf8(file.filename()) + "\n";
    text += "pictures = [\n";
    for (const auto& p : draft.pictures) text += "  " + toml_quoted(written_path(p, folder)) + ",\n";
    text += "]\n";
    text += "output = " + toml_quoted(path_to_utf8(inside.generic_string())) + "\n";
    if (!draft.prefix.empty()) text += "prefix = " + toml_quoted(draft.prefix) + "\n";
    // Written even when empty: an empty suffix means none, a missing key means the automatic one.
    if (draft.suffix) text += "suffix = " + toml_quoted(*draft.suffix) + "\n";
    // Must follow all top-level keys, because in TOML every key after a table header belongs to
    // that table.
    text += "\n[style]\n";
    // The style's own text, without its comment line.
    const std::string style = style_file_text(style_of_look(draft.look, version));
    // Without a newline, find gives npos, and npos + 1 wraps to 0, which keeps the whole text.
    text += style.substr(style.find('\n') + 1);
    return text;
}

void write_project_file(const fs::path& file, const ProjectDraft& draft, std::string_view version) {
    // The text is complete before the write begins, so a draft that is refused leaves an existing
    // file as it was.
    write_file_atomic(file, project_file_text(file, draft, version));
}

ProjectDraft open_project_draft(const fs::path& file, BatchMode mode) {
    const Project project = read_project_file(file);
    if (!project.rules.empty())
        throw ProjectFileError(file_error_text(project.file, project.rules.front().match.line, "picture",
                                               "per-picture settings are for elvarin-cli build; the batch window "
                                               "shows one setting for all"));
    ProjectDraft draft;
    // Globs are expanded here, so a draft saved again lists the single pictures found now instead
    // of the pattern.
    for (const auto& p : project_pictures(project)) draft.pictures.push_back(p.path);
    draft.output_folder = project.output;
    draft.look = look_of_style(project.style, mode);
    draft.prefix = project.prefix;
    draft.suffix = project.suffix;
    return draft;
}

}  // namespace elvarin
