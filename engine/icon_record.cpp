/*
 * Converts an IconRecord to JSON and back. Writing picks the members by `animated`, whereas
 * reading looks for those of both kinds and leaves absent ones empty. A still record with an
 * effect slug set therefore loses it on a round trip.
 */
#include "engine/icon_record.h"

#include <stdexcept>

namespace elvarin {

ojson record_to_json(const IconRecord& r) {
    ojson j;
    j["path"] = r.path;
    j["concept"] = r.concept_name;
    // An absent colour is written as null, so the member is present in either case; optional_text
    // reads null back as no value.
    j["color_fr"] = r.color_fr ? ojson(*r.color_fr) : ojson(nullptr);
    j["animated"] = r.animated;
    if (r.animated) {
        j["effect_slug"] = r.effect_slug;
        j["static_preview_path"] = r.static_preview_path ? ojson(*r.static_preview_path) : ojson(nullptr);
    } else {
        j["frame_variant"] = r.frame_variant;
    }
    return j;
}

namespace {

// Missing and null are treated alike: an empty string, or an exception when `required` is set. A
// value of another type throws either way.
std::string text_member(const ojson& j, const char* key, bool required) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) {
        if (required) throw std::runtime_error(std::string("champ manquant : ") + key);
        return {};
    }
    if (!it->is_string()) throw std::runtime_error(std::string("champ non textuel : ") + key);
    return it->get<std::string>();
}

// Unlike text_member, this keeps "no value" apart from an empty string: null gives nullopt, ""
// gives an empty text.
std::optional<std::string> optional_text(const ojson& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw std::runtime_error(std::string("champ non textuel : ") + key);
    return it->get<std::string>();
}

}  // namespace

IconRecord record_from_json(const ojson& j) {
    if (!j.is_object()) throw std::runtime_error("enregistrement attendu : un objet JSON");
    IconRecord r;
    r.path = text_member(j, "path", false);
    r.concept_name = text_member(j, "concept", false);
    r.color_fr = optional_text(j, "color_fr");
    auto a = j.find("animated");
    // Anything but a JSON true reads as false without an error, so "animated": 1 gives a still
    // record.
    r.animated = a != j.end() && a->is_boolean() && a->get<bool>();
    r.effect_slug = text_member(j, "effect_slug", false);
    r.static_preview_path = optional_text(j, "static_preview_path");
    r.frame_variant = text_member(j, "frame_variant", false);
    return r;
}

}  // namespace elvarin
