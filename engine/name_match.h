#pragma once
// Names of effects, styles and frame designs as users type them: case,
// accents and punctuation do not matter, so "Pulse Sonar", "pulse sonar",
// "PULSE_SONAR" and the file-name slug "Pulse_Sonar" all name one effect, and
// "carre_arrondi_badge" names "Carre arrondi + badge".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace elvarin {

// Lower case without accents, each run of other characters than letters and
// digits as one "_", none at the ends: "Carre arrondi + badge" → "carre_arrondi_badge".
std::string name_key(std::string_view name);

// The canonical name among `names` that `given` denotes, if any.
std::optional<std::string> match_name(std::string_view given, const std::vector<std::string_view>& names);

}  // namespace elvarin
