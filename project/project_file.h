#pragma once
// Project files: a whole icon set described once, in TOML.
//
//   pictures = ["icons/*.svg", "extra/logo.png"]   # paths and globs, relative to this file
//   output = "out"                                 # the output folder, inside the project's folder
//   style = "anim.elvarin-style.toml"              # a style file, or an inline table of style keys
//   contact-sheet = true                           # contact_sheet.html and .png beside the outputs
//   prefix = "app_"                                # before each stem (default empty)
//   suffix = "_v2"                                 # after it (default: _Elvarin_ and the effect or frame)
//
//   [[picture]]                                    # for the pictures a path or glob names
//   match = "icons/firefox*.svg"
//   style = { tint = "#e66000" }                   # laid over the project's style (or a style file)
//   concept = "navigateur"                         # the records' concept instead of the file's stem
//   category = "web"                               # the integration category of these icons
//
//   [integrate]                                    # what `build --integrate` does afterwards
//   mode = "user"                                  # or "admin"
//   root = "/opt/castrelle"                        # admin: the catalogue root
//   category = "apps"
//   pack = "Mes icônes"
//   on-duplicate = "overwrite"                     # or "skip", "cancel"
//
// Every error names the file, the line and the key.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/integration_mode.h"
#include "engine/overwrite_policy.h"
#include "project/style_file.h"

namespace elvarin {

struct PicturePattern {
    std::string text;  // as written: a path or a glob, relative to the project's folder
    int line = 0;
};

struct PictureRule {
    PicturePattern match;
    std::optional<Style> style;  // laid over the project's style
    std::optional<std::string> concept_name;
    std::optional<std::string> category;
};

struct ProjectIntegration {
    IntegrationMode mode = IntegrationMode::user;
    std::string root;
    std::string category;
    std::string pack;
    std::optional<OverwritePolicy> on_duplicate;
};

struct Project {
    std::filesystem::path file;
    std::filesystem::path folder;  // the file's folder: every relative path starts there
    std::vector<PicturePattern> pictures;
    std::filesystem::path output;  // absolute, inside `folder`
    Style style;
    bool contact_sheet = false;
    std::string prefix;                 // UTF-8, checked as batch checks it
    std::optional<std::string> suffix;  // nothing: the automatic suffix
    std::vector<PictureRule> rules;  // in the file's order; later rules win
    std::optional<ProjectIntegration> integration;
};

// Throws ProjectFileError.
Project read_project_file(const std::filesystem::path& file);

}  // namespace elvarin
