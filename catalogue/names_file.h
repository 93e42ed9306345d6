#pragma once
// The catalogue's translated names, js/icon-names-i18n.js: Elvarin only
// inserts lines right after the marker and never changes an existing name.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace elvarin {

inline constexpr std::string_view NAMES_FILE_MARKER = "const ICON_NAME_I18N = {";

// js/icon-names-i18n.js of a catalogue root.
std::filesystem::path names_file_path(const std::filesystem::path& castrelle_root);

// Concept name typed by the user, by language code (fr, en, es, it, de).
using ConceptNames = std::map<std::string, std::string>;

// What a run inserts into the names file: the new text (CR LF throughout) and
// the lines inserted, none when every key is there already.
struct NamesFileChange {
    std::string text;
    std::vector<std::string> lines;
    bool was_rebuildable = false;  // the file was CR LF throughout: removing the lines gives it back to the byte
};
// Throws std::runtime_error (missing marker, empty French name, text not UTF-8).
NamesFileChange names_file_change(std::string_view raw, const ConceptNames& concept_i18n,
                                  const std::set<std::string>& colors_fr, std::string_view effect_slug,
                                  std::string_view frame_variant);
// The names file's text before `lines` were inserted, from its text after.
// Throws std::runtime_error when they are not where the run put them.
std::string names_text_before(std::string_view text_after, const std::vector<std::string>& lines);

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
