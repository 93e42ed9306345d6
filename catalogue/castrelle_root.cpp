/*
 * Tells whether this machine is on the administrator list, and finds the folder that holds the
 * catalogue. The search keeps a valid saved root, else tries the tail of the saved path on the
 * other roots, then the default folder name at each root and one level below, and stops at the
 * first candidate that is valid and passes the trust check. Candidates refused for trust stay in
 * the RootSearch, which notes() turns into lines for the user. Roots are compared as text, so they
 * go through normalize_root_path before any prefix test.
 */
#include "catalogue/castrelle_root.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "catalogue/catalogue_text.h"
#include "platform/debug_log.h"
#include "platform/files.h"
#include "platform/machine_id.h"
#include "platform/mounts.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

// A list of machine identifiers (32 characters a line) is never near this.
constexpr std::uintmax_t MAX_ADMIN_LIST_BYTES = 1u << 20;

// Identifiers are separated by commas, white space or line ends; "#" starts a comment.
void add_ids(std::string_view text, std::vector<std::string>& out) {
    // Collects one identifier at a time and stores it at each separator. "ab12, cd #x" gives AB12
    // and CD: the space after the comma flushes an empty id, which is dropped, and the rest of the
    // line is a comment.
    std::string id;
    bool comment = false;
    auto flush = [&] {
        if (!id.empty()) out.push_back(id);
        id.clear();
    };
    for (char c : text) {
        // Tested before the comment flag, since a line end is the one thing that closes a comment.
        if (c == '\n' || c == '\r') {
            comment = false;
            flush();
        } else if (comment) {
            continue;
        } else if (c == '#') {
            comment = true;
            flush();
        } else if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            flush();
        } else {
            id += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    // The last identifier may have no separator after it.
    flush();
}

// The character after the root must be a slash, so "/media/usb" does not hold "/media/usb2". "/"
// needs its own case because it already ends in that slash.
bool lies_under(const std::string& path, const std::string& root) {
    if (root == "/") return !path.empty() && path.front() == '/';
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

std::string join(const std::string& root, std::string_view rest) {
    return normalize_root_path(root + "/" + std::string(rest));
}

}  // namespace

fs::path admin_machines_path() { return user_data_dir() / "Elvarin" / "admin_machines.txt"; }

std::vector<std::string> admin_machine_ids() {
    std::vector<std::string> ids;
    std::error_code ec;
    const fs::path file = admin_machines_path();
    if (fs::is_regular_file(file, ec)) {
        // An unreadable file costs only its own identifiers: after the warning, those of the
        // environment are still added.
        try {
            add_ids(read_file_bytes(file, MAX_ADMIN_LIST_BYTES), ids);
        } catch (const std::exception& e) {
            dbg(std::string("Liste des machines administrateur illisible : ") + e.what(), "WARN");
        }
    }
    // Read by the same rules as the file, so a "#" in the variable hides everything up to the next
    // line end.
    if (const char* env = std::getenv(ADMIN_MACHINES_ENV)) add_ids(env, ids);
    return ids;
}

bool is_admin_machine() {
    try {
        const auto id = machine_id();
        if (!id) return false;
        const auto ids = admin_machine_ids();
        // An exact comparison against upper-cased text, so machine_id() has to give upper case
        // too.
        return std::find(ids.begin(), ids.end(), *id) != ids.end();
    } catch (...) {
        return false;  // fails safe: no official library
    }
}

bool is_valid_castrelle_root(std::string_view path) {
    // An empty path would turn into the relative "icons/index.json" and be looked up in the
    // current directory.
    if (path.empty()) return false;
    try {
        std::error_code ec;
        return fs::is_regular_file(utf8_to_path(path) / "icons" / "index.json", ec);
    } catch (...) {
        return false;
    }
}

std::vector<std::string> list_drive_roots() {
    std::vector<std::string> out;
    for (const auto& p : list_mount_roots()) out.push_back(path_to_utf8(p));
    return out;
}

std::string normalize_root_path(std::string_view path) {
    if (path.empty()) return {};
    // Works on the text alone: the disk is not read and links are not resolved. "/a/./b/../c/"
    // becomes "/a/c/", then "/a/c" once the end is trimmed; a lone "/" is kept.
    std::string s = path_to_utf8(utf8_to_path(path).lexically_normal());
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

namespace {

std::string untrusted_text(const std::string& root, const RootProblem& problem, MessageLookup say) {
    return say("integ_root_untrusted", {{"path", root}, {"why", root_problem_text(problem, say)}});
}

}  // namespace

std::vector<std::string> RootSearch::notes(MessageLookup say) const {
    std::vector<std::string> lines;
    if (saved_root_problem) lines.push_back(untrusted_text(root, *saved_root_problem, say));
    for (const PassedOverRoot& p : passed_over)
        lines.push_back(say("integ_root_passed_over", {{"path", p.path}, {"why", root_problem_text(p.problem, say)}}));
    return lines;
}

std::optional<std::string> given_root_warning(std::string_view root, MessageLookup say) {
    const std::string norm = normalize_root_path(trim_text(root));
    if (norm.empty()) return std::nullopt;
    const auto problem = root_trust_problem(utf8_to_path(norm));
    if (!problem) return std::nullopt;
    return untrusted_text(norm, *problem, say);
}

RootSearch search_castrelle_root(const std::optional<std::string>& saved_root) {
    std::vector<std::string> volume_folders;
    for (const auto& f : system_mount_layout().volume_folders) volume_folders.push_back(path_to_utf8(f));
    return search_castrelle_root(saved_root, list_drive_roots(), volume_folders);
}

std::string resolve_castrelle_root(const std::optional<std::string>& saved_root) { return search_castrelle_root(saved_root).root; }

std::string resolve_castrelle_root(const std::optional<std::string>& saved_root, const std::vector<std::string>& listed,
                                    const std::vector<std::string>& volume_folders) {
    return search_castrelle_root(saved_root, listed, volume_folders).root;
}

RootSearch search_castrelle_root(const std::optional<std::string>& saved_root, const std::vector<std::string>& listed,
                                 const std::vector<std::string>& volume_folders) {
    RootSearch search;
    const std::string saved = trim_text(saved_root.value_or(""));
    if (is_valid_castrelle_root(saved)) {
        search.root = normalize_root_path(saved);
        search.saved_root_problem = root_trust_problem(utf8_to_path(search.root));
        return search;
    }
    // A folder the search turns up is the catalogue only when no other user
    // could have put it there.
    auto take = [&](const std::string& cand, const std::string& found_line) {
        // Validity comes first, so a folder without an index is dropped silently and only real
        // catalogues are reported as passed over.
        if (!is_valid_castrelle_root(cand)) return false;
        if (const auto problem = root_trust_problem(utf8_to_path(cand))) {
            search.passed_over.push_back({cand, *problem});
            dbg(french_text("integ_root_passed_over", {{"path", cand}, {"why", root_problem_text(*problem, french_text)}}), "INTEGRATION");
            return false;
        }
        dbg(found_line + cand, "INTEGRATION");
        search.root = cand;
        return true;
    };

    std::vector<std::string> roots;
    // Empty entries must go: lies_under would find every absolute path under an empty root, and
    // join would build candidates from "/".
    for (const auto& r : listed)
        if (!r.empty()) roots.push_back(normalize_root_path(r));

    if (!saved.empty()) {
        // The "drive" of a saved path is the most specific listed root holding
        // it, or the volume it names under a volume folder: a drive letter
        // stays in a path after its drive is gone, and so does a volume.
        const std::string norm = normalize_root_path(saved);
        std::string drive;
        // The longest match wins: with "/" and "/home/u" both listed, "/home/u/x" belongs to
        // "/home/u".
        for (const auto& r : roots)
            if (lies_under(norm, r) && r.size() > drive.size()) drive = r;
        for (const auto& v : volume_folders) {
            const std::string folder = normalize_root_path(v);
            if (folder.empty() || norm.size() <= folder.size() || !lies_under(norm, folder)) continue;
            // With the folder "/media/u" and the saved path "/media/u/OLD/Lib", inside is
            // "OLD/Lib" and the volume is the first 16 - 7 + 3 = 12 characters, "/media/u/OLD".
            // Being longer than "/", it becomes the drive even when it is no longer listed.
            const std::string_view inside = std::string_view(norm).substr(folder == "/" ? 1 : folder.size() + 1);
            const std::string volume = norm.substr(0, norm.size() - inside.size() + inside.substr(0, inside.find('/')).size());
            if (volume.size() > drive.size()) drive = volume;
        }
        std::string_view rest = std::string_view(norm).substr(drive.size());
        while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
        // An empty rest means the saved path was the drive itself, so there is no tail to look for
        // elsewhere.
        if (!drive.empty() && !rest.empty()) {
            for (const auto& r : roots) {
                // The saved path on its own drive has already failed the validity test above.
                if (r == drive) continue;
                if (take(join(r, rest), "Racine Castrelle retrouvée sur un autre lecteur : ")) return search;
            }
        }
    }

    for (const auto& r : roots)
        if (take(join(r, CASTRELLE_FOLDER_NAME), "Racine Castrelle détectée : ")) return search;

    for (const auto& r : roots) {
        std::error_code ec;
        std::vector<fs::path> subs;
        // Errors of the listing go to ec and those of a single entry to sec, so one unreadable
        // entry does not end the walk.
        for (fs::directory_iterator it(r, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code sec;
            // is_directory follows links, so links are ruled out separately; the search does not
            // leave a root through one.
            if (it->is_symlink(sec) || !it->is_directory(sec)) continue;
            subs.push_back(it->path());
        }
        if (ec) continue;  // a root that cannot be listed is skipped
        // Name order, as the file manager shows them, so the same tree always gives the same root.
        std::sort(subs.begin(), subs.end());
        for (const auto& sub : subs)
            if (take(normalize_root_path(path_to_utf8(sub / std::string(CASTRELLE_FOLDER_NAME))), "Racine Castrelle détectée : "))
                return search;
    }
    // Nothing was taken: the caller gets the trimmed saved text, neither normalised nor valid, and
    // possibly empty.
    search.root = saved;
    return search;
}

}  // namespace elvarin
