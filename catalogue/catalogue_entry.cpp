/*
 * Turns one icon record into what a library stores about it: a French display name, a file name
 * made from the id, and the JSON entry of the index. The functions share no state. The entry
 * builder takes the id, file name and display name as arguments, so they must be ready before it
 * is called.
 */
#include "catalogue/catalogue_entry.h"

#include "catalogue/catalogue_text.h"
#include "catalogue/icon_id.h"
#include "platform/path_text.h"
#include "platform/portable_name.h"

namespace elvarin {

// Concept "bloc_note", frame "encercle", colour "noir", not animated and without effect gives
// "Bloc note - Cercle (Noir)".
std::string catalogue_name(const IconRecord& record, const std::optional<std::string>& concept_fr) {
    std::string name;
    // A typed name keeps its own capitals; only the name made from the record's concept goes
    // through capitalize.
    if (concept_fr) name = trim_text(strip_accents(*concept_fr));
    if (name.empty()) {
        std::string spaced = record.concept_name;
        for (char& c : spaced)
            if (c == '_') c = ' ';
        name = capitalize(trim_text(spaced));
    }
    // Whatever the concept holds: the name tells the framed icon apart even when the id cannot.
    if (record.frame_variant == "encercle") name += " - Cercle";
    if (record.color_fr && !record.color_fr->empty()) {
        const auto label = color_label(*record.color_fr, "fr");
        name += " (";
        // A colour word outside the table has no label, so the word itself is shown.
        name += label ? std::string(*label) : capitalize(*record.color_fr);
        name += ")";
    }
    // The effect name takes the place of the "(Animée)" mark, so the two do not appear together.
    if (!record.effect_slug.empty())
        name += " - " + capitalize(record.effect_slug);
    else if (record.animated)
        name += " (Animée)";
    return name_text(name);
}

std::string icon_file_name(std::string_view icon_id, bool animated) {
    return portable_file_name(std::string(icon_id) + (animated ? ".apng" : ".png"));
}

ojson make_catalogue_entry(const IconRecord& record, IntegrationMode mode, std::string_view icon_id,
                       std::string_view file_name, std::string_view name, std::string_view pack_name_fr,
                       std::string_view category, const std::optional<std::string>& color_en) {
    const bool official = mode == IntegrationMode::admin;
    ojson e = ojson::object();
    e["id"] = std::string(icon_id);
    // Only the official library sorts its files into subfolders; a personal entry holds the bare
    // file name.
    if (official)
        e["file"] = std::string(record.animated ? "animated/" : "navigation/") + std::string(file_name);
    else
        e["file"] = std::string(file_name);
    e["name"] = std::string(name);
    if (official)
        e["pack"] = std::string(pack_name_fr) + (record.animated ? " animes" : "");
    else
        e["pack"] = std::string(record.animated ? USER_PACK_ANIMATED : USER_PACK_FIXED);
    if (official) e["pack"] = name_text(e["pack"].get<std::string>());
    e["category"] = official ? ojson(name_text(category)) : ojson(nullptr);
    e["color"] = color_en ? ojson(name_text(*color_en)) : ojson(nullptr);
    // An animated icon gets a null frame even when its record has a frame variant.
    e["frame"] = (record.animated || record.frame_variant.empty()) ? ojson(nullptr) : ojson(name_text(record.frame_variant));
    e["fill"] = nullptr;
    return e;
}

}  // namespace elvarin
