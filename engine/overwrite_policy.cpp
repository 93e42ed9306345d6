/*
 * Converts an overwrite policy to its text and back with the same three spellings, so parse_policy
 * returns the policy that policy_name was given.
 */
#include "engine/overwrite_policy.h"

namespace elvarin {

std::string_view policy_name(OverwritePolicy p) {
    switch (p) {
        case OverwritePolicy::skip: return "skip";
        case OverwritePolicy::cancel: return "cancel";
        case OverwritePolicy::overwrite: break;
    }
    return "overwrite";
}

// The match is exact: "Skip" or an empty text gives nullopt, and the caller decides what that
// means.
std::optional<OverwritePolicy> parse_policy(std::string_view text) {
    if (text == "overwrite") return OverwritePolicy::overwrite;
    if (text == "skip") return OverwritePolicy::skip;
    if (text == "cancel") return OverwritePolicy::cancel;
    return std::nullopt;
}

}  // namespace elvarin
