#pragma once
// Whether a folder may be trusted as a catalogue root, the way ssh trusts the
// files it reads keys from: the folder and every folder above it belong to
// root or to the running user and no one else may write to them. Otherwise
// another local user could put a catalogue there (or swap one in) and have
// an administrator's integration write into it.
#include <filesystem>
#include <optional>
#include <string>

#include "i18n/messages.h"

namespace elvarin {

enum class RootDistrust {
    writable_by_others,  // group or others may write to `folder` (/tmp among them)
    foreign_owner,       // `folder` belongs to another user
    unexaminable,        // `folder` cannot be examined
};

struct RootProblem {
    RootDistrust why = RootDistrust::unexaminable;
    std::filesystem::path folder;  // the first folder on the way that fails
};

// Nothing when `root` can be trusted. The path is checked as written (every
// component, links included) and by its real location.
std::optional<RootProblem> root_trust_problem(const std::filesystem::path& root);

// The reason, e.g. "/tmp can be written by other users", in the interface
// language (t) or in French for logs and the command line (french_text).
std::string root_problem_text(const RootProblem& problem, MessageLookup say = t);

}  // namespace elvarin
