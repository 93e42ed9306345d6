#pragma once
// Where the catalogue lives: the administrator machine check, the personal
// library folder, the catalogue root rule and the search for a root.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/root_trust.h"
#include "i18n/messages.h"

namespace elvarin {

// Default folder name of a Castrelle installation.
inline constexpr std::string_view CASTRELLE_FOLDER_NAME = "01-Castrelle";
// Extra administrator machine identifiers, comma or space separated.
inline constexpr const char* ADMIN_MACHINES_ENV = "ELVARIN_ADMIN_MACHINES";

// <user data folder>/Elvarin/admin_machines.txt: one identifier a line, "#" starts a comment.
std::filesystem::path admin_machines_path();
// Every listed identifier, trimmed and upper-cased (file first, then the environment).
std::vector<std::string> admin_machine_ids();
// This machine's identifier is in the list. False on any failure.
bool is_admin_machine();

// <user share folder>/Castrelle/user_icons, or a library that already exists
// in its former place (see personal_library_place.cpp). Not created here.
std::filesystem::path user_icons_root();

// Not empty and holds icons/index.json. False on any error.
bool is_valid_castrelle_root(std::string_view path);

// The mount roots a user would mean by "a drive": the file-system root, the
// home folder, then the mounted volumes, in a stable order.
std::vector<std::string> list_drive_roots();

// "/" separators, "." and ".." resolved, no trailing separator.
std::string normalize_root_path(std::string_view path);

// A catalogue root the search found but did not take, and why.
struct PassedOverRoot {
    std::string path;
    RootProblem problem;
};

struct RootSearch {
    std::string root;                         // what resolve_castrelle_root returns
    std::vector<PassedOverRoot> passed_over;  // in the order the search met them
    std::optional<RootProblem> saved_root_problem;  // the saved root is kept though it fails the trust check
    // One line per note above, in the interface language (t) or in French
    // for the command line (french_text).
    std::vector<std::string> notes(MessageLookup say = t) const;
};

// The saved root when valid (kept as the user chose it, with a warning when
// it fails the trust check of root_trust.h), else the same path on another
// root, else an installation folder at a root or one level below; a folder
// found by the search is taken only when it passes the trust check.
// Otherwise the trimmed saved root (possibly empty).
RootSearch search_castrelle_root(const std::optional<std::string>& saved_root);
// The same search over the given roots instead of list_drive_roots().
// `volume_folders` hold the mounted volumes (/media/<user> …): a saved path
// inside one keeps that volume as its drive even once it is unmounted, so the
// same path is still tried on the volumes that are there now.
RootSearch search_castrelle_root(const std::optional<std::string>& saved_root, const std::vector<std::string>& roots,
                                 const std::vector<std::string>& volume_folders = {});
// The root of the search alone.
std::string resolve_castrelle_root(const std::optional<std::string>& saved_root);
std::string resolve_castrelle_root(const std::optional<std::string>& saved_root, const std::vector<std::string>& roots,
                                    const std::vector<std::string>& volume_folders = {});

// The warning for a root the user gave (--root, the dialog's folder chooser)
// that fails the trust check; nothing when it passes. The root is used anyway.
std::optional<std::string> given_root_warning(std::string_view root, MessageLookup say = t);

}  // namespace elvarin
