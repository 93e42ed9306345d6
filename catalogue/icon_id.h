#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "i18n/strip_accents.h"

namespace elvarin {


// (icon id, English colour word or nothing).
std::pair<std::string, std::optional<std::string>> compute_icon_id(
    std::string_view category, std::string_view concept_name, const std::optional<std::string>& color_fr,
    std::string_view effect_slug = "", const std::optional<std::string>& frame_variant = std::nullopt,
    bool animated = false);

// One colour variant word with its English id word and its labels in the
// five interface languages, in the order fr, en, es, it, de.
struct ColorWord {
    std::string_view fr;
    std::string_view en;
    std::array<std::string_view, 5> labels;
};

// COLOR_FR_TO_EN and COLOR_I18N in one table, in alphabetical order of the French word.
inline constexpr std::array<ColorWord, 3> COLOR_WORDS{{
    {"blanc", "white", {"Blanc", "White", "Blanco", "Bianco", "Weiß"}},
    {"gris", "gray", {"Gris", "Gray", "Gris", "Grigio", "Grau"}},
    {"noir", "black", {"Noir", "Black", "Negro", "Nero", "Schwarz"}},
}};

// The English word of a French colour word; nothing for a word outside the table.
std::optional<std::string_view> color_fr_to_en(std::string_view color_fr);
// The label of a French colour word in a language (fr, en, es, it, de); nothing when either is unknown.
std::optional<std::string_view> color_label(std::string_view color_fr, std::string_view lang);

// Refuses (std::runtime_error with a user-readable French text) id parts that
// could turn the icon's file name into a path: a separator, "..", a control
// character, or a category or concept that is empty or blank. An empty colour
// or effect slug is simply no part.
void check_icon_id_parts(std::string_view category, std::string_view concept_name,
                          const std::optional<std::string>& color_en, std::string_view effect_slug);

}  // namespace elvarin
