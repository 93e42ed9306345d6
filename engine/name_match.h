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

// A registry row's canonical name and the message key of its display name.
struct NameKey {
    std::string_view name;
    std::string_view key;
};

// Lower case without accents, each run of other characters than letters and
// digits as one "_", none at the ends: "Carre arrondi + badge" → "carre_arrondi_badge".
std::string name_key(std::string_view name);

// The canonical name among `names` that `given` denotes, if any.
std::optional<std::string> match_name(std::string_view given, const std::vector<std::string_view>& names);

// The canonical name that `given` denotes, read as a canonical name first and
// then as the entry's text in any interface language ("Stars", "Estrellas",
// "Double circle"), as the windows show them; in table order.
std::optional<std::string> match_name_in_any_language(std::string_view given, const std::vector<NameKey>& entries);

// The name and message key of every row of a registry (effects, styles, frame designs).
template <typename Rows>
std::vector<NameKey> name_keys_of(const Rows& rows) {
    std::vector<NameKey> out;
    for (const auto& row : rows) out.push_back({row.name, row.key});
    return out;
}

}  // namespace elvarin
