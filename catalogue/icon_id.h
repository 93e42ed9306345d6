#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace elvarin {

// NFKD, then every character of non-zero combining class dropped.
std::string _strip_accents(std::string_view text);

// (icon id, English colour word or nothing).
std::pair<std::string, std::optional<std::string>> _compute_icon_id(
    std::string_view category, std::string_view concept_name, const std::optional<std::string>& color_fr,
    std::string_view effect_slug = "", const std::optional<std::string>& frame_variant = std::nullopt,
    bool animated = false);

}  // namespace elvarin
