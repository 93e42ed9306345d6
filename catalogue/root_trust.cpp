/*
 * Judges a folder by the owner and mode bits of each component on its path, first as written, then
 * at its resolved location when that differs. root_trust_problem() prepares the path,
 * chain_problem() walks it upwards and returns at the first failure, and root_problem_text() words
 * the result. Nothing is cached, so an answer describes the moment of the call.
 */
#include "catalogue/root_trust.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/path_text.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

// Walks from `path` up to "/", each component as it is (a link is judged by
// its owner; the folder holding it, by its own rights, next).
std::optional<RootProblem> chain_problem(const fs::path& path) {
    const uid_t self = ::geteuid();
    for (fs::path p = path;; p = p.parent_path()) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) return RootProblem{RootDistrust::unexaminable, p};
        if (st.st_uid != 0 && st.st_uid != self) return RootProblem{RootDistrust::foreign_owner, p};
        // A link's own mode bits are commonly 0777 and mean nothing, so links are left out of this
        // test.
        if (!S_ISLNK(st.st_mode) && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return RootProblem{RootDistrust::writable_by_others, p};
        // "/" is its own parent, so without this stop the loop would not end.
        if (p == p.root_path() || !p.has_relative_path()) return std::nullopt;
    }
}

}  // namespace

std::optional<RootProblem> root_trust_problem(const fs::path& root) {
    std::error_code ec;
    const fs::path written = fs::absolute(root, ec).lexically_normal();
    if (ec) return RootProblem{RootDistrust::unexaminable, root};
    // "/srv/icons/" has an empty last part and becomes "/srv/icons"; with the slash kept, lstat()
    // would follow a link there instead of judging it.
    fs::path trimmed = written;
    while (!trimmed.has_filename() && trimmed.has_relative_path()) trimmed = trimmed.parent_path();
    if (auto problem = chain_problem(trimmed)) return problem;
    const fs::path real = fs::canonical(trimmed, ec);
    if (ec) return RootProblem{RootDistrust::unexaminable, trimmed};
    return real == trimmed ? std::nullopt : chain_problem(real);
}

std::string root_problem_text(const RootProblem& problem, MessageLookup say) {
    struct Row {
        RootDistrust why;
        const char* key;
    };
    static constexpr Row KEYS[] = {
        {RootDistrust::writable_by_others, "integ_root_why_writable"},
        {RootDistrust::foreign_owner, "integ_root_why_owner"},
        {RootDistrust::unexaminable, "integ_root_why_unexaminable"},
    };
    for (const Row& row : KEYS)
        if (row.why == problem.why) return say(row.key, {{"folder", path_to_utf8(problem.folder)}});
    return path_to_utf8(problem.folder);
}

}  // namespace elvarin
