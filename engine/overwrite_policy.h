#pragma once
// What to do with a file that already exists, for the batch run's outputs and
// the catalogue's icons alike.
#include <optional>
#include <string_view>

namespace elvarin {

// `overwrite` replaces it, `skip` leaves it untouched, `cancel` stops: the
// user went back.
enum class OverwritePolicy { overwrite, skip, cancel };

std::string_view policy_name(OverwritePolicy p);  // "overwrite" / "skip" / "cancel"
std::optional<OverwritePolicy> parse_policy(std::string_view text);

}  // namespace elvarin
