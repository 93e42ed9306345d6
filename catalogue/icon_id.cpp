#include "catalogue/icon_id.h"

#include <stdexcept>

#include "catalogue/catalogue_text.h"
#include "platform/json_format.h"
#include "i18n/lang.h"
#include "platform/path_text.h"
#include "platform/portable_name.h"

namespace elvarin {

namespace {

// The match is exact: "Noir" with a capital is not found.
const ColorWord* find_color(std::string_view color_fr) {
    for (const auto& c : COLOR_WORDS)
        if (c.fr == color_fr) return &c;
    return nullptr;
}

// The part as a JSON string, so that control characters show as escapes.
std::string quoted(std::string_view part) {
    // The replace handler matters: by default dump throws on invalid UTF-8, and the refusal text
    // would be lost.
    return ojson(std::string(part)).dump(-1, ' ', false, ojson::error_handler_t::replace);
}

void check_part(const char* what, std::string_view part, bool must_have_text) {
    // Throws every time, so the first rule broken is the one reported.
    auto refuse = [&](const char* why) {
        throw std::runtime_error(std::string("Nom d'icône refusé : ") + what + " " + quoted(part) + " " + why);
    };
    if (must_have_text && trim_text(part).empty()) refuse("est vide");
    if (part.empty()) return;
    // Reached only by a part that is not empty: an optional part may be left out, but one made of
    // spaces is refused.
    if (trim_text(part).empty()) refuse("est vide");
    // Comparing bytes is enough, since in UTF-8 a multi-byte character holds no byte below 0x80.
    for (unsigned char c : part)
        if (c == '/' || c == '\\') refuse("contient un séparateur de chemin");
    if (has_control_character(part)) refuse("contient un caractère de contrôle");
    if (part.find("..") != std::string_view::npos) refuse("contient « .. »");
}

}  // namespace

std::optional<std::string_view> color_fr_to_en(std::string_view color_fr) {
    if (const auto* c = find_color(color_fr)) return c->en;
    return std::nullopt;
}

std::optional<std::string_view> color_label(std::string_view color_fr, std::string_view lang) {
    const auto* c = find_color(color_fr);
    if (!c) return std::nullopt;
    // labels is read at the language's position in SUPPORTED_LANGS, so both must keep the same
    // order.
    for (std::size_t i = 0; i < SUPPORTED_LANGS.size(); ++i)
        if (SUPPORTED_LANGS[i] == lang) return c->labels[i];
    return std::nullopt;
}

std::pair<std::string, std::optional<std::string>> compute_icon_id(
    std::string_view category, std::string_view concept_name, const std::optional<std::string>& color_fr,
    std::string_view effect_slug, const std::optional<std::string>& frame_variant, bool animated) {
    std::string id = "classic_";
    id += category.empty() ? std::string_view("custom") : category;
    id += '_';
    id += concept_name;
    std::optional<std::string> color_en;
    if (color_fr && !color_fr->empty()) {
        // A word outside the table (never written by Elvarin itself) is kept as it is.
        const auto en = color_fr_to_en(*color_fr);
        color_en = en ? std::string(*en) : *color_fr;
        id += '_';
        id += *color_en;
    }
    if (!effect_slug.empty()) {
        id += '_';
        id += effect_slug;
    }
    if (frame_variant && *frame_variant == "encercle" && lower_text(concept_name).find("cercle") == std::string::npos)
        id += "_encercle";
    // Always on animated icons: the catalogue merges a fixed and an animated icon of one id.
    if (animated) id += "_anim";
    // The id names the icon's file and is index text: valid UTF-8, the same
    // on every system, whatever bytes the picture's name had.
    if (color_en) color_en = name_text(*color_en);
    return {portable_name_characters(name_text(id)), color_en};
}

void check_icon_id_parts(std::string_view category, std::string_view concept_name,
                          const std::optional<std::string>& color_en, std::string_view effect_slug) {
    check_part("la catégorie", category.empty() ? std::string("custom") : name_text(category), true);
    check_part("le concept", name_text(concept_name), true);
    if (color_en) check_part("la couleur", name_text(*color_en), false);
    check_part("l'effet", name_text(effect_slug), false);
}

}  // namespace elvarin
