#pragma once
// The catalogue's translated names, js/icon-names-i18n.js: Elvarin only
// inserts lines right after the marker and never changes an existing name.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace elvarin {

inline constexpr std::string_view NAMES_FILE_MARKER = "const ICON_NAME_I18N = {";

// js/icon-names-i18n.js of a catalogue root.
std::filesystem::path names_file_path(const std::filesystem::path& castrelle_root);

// Concept name typed by the user, by language code (fr, en, es, it, de).
using ConceptNames = std::map<std::string, std::string>;

// Inserts one line per colour word (alphabetical order) whose French key is
// not yet in the file; returns the number of lines inserted. Backs the file
// up as icon-names-i18n.js.bak first, and only when a line is inserted.
// Throws std::runtime_error (missing file, missing marker, empty French
// name, read or write error).
int write_icon_names_file(const std::filesystem::path& castrelle_root, const ConceptNames& concept_i18n,
                           const std::set<std::string>& colors_fr, std::string_view effect_slug = "",
                           std::string_view frame_variant = "");

// One names line without its line end: `  "key": { en: "…", es: "…", it: "…", de: "…" },`.
std::string names_file_line(std::string_view key, std::string_view en, std::string_view es, std::string_view it,
                        std::string_view de);

}  // namespace elvarin
