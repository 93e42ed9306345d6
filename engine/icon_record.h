#pragma once
// The generated icon record: one per file written by an export or a batch,
// handed to catalogue integration.
#include <optional>
#include <string>

#include "platform/json_format.h"

namespace elvarin {

struct IconRecord {
    std::string path;                        // full path of the APNG or PNG written
    std::string concept_name;  // "concept" (a C++ keyword): stem (batch: prefix + stem), plus "_" + direction code
    std::optional<std::string> color_fr;     // "noir", "gris", "blanc"; nothing when no variant
    bool animated = false;
    std::string effect_slug;                 // animated only; empty when the effect was off
    std::optional<std::string> static_preview_path;  // animated only; nothing when it failed
    std::string frame_variant;               // fixed only: "encercle" or "sans_cadre"
    friend bool operator==(const IconRecord&, const IconRecord&) = default;
};

// JSON form, members in this order: path, concept, color_fr, animated, then
// effect_slug and static_preview_path (animated) or frame_variant (fixed).
ojson record_to_json(const IconRecord& r);
// Reads that form back; throws std::runtime_error naming a mistyped member.
// A missing path or concept reads as empty: the writer reports such a record.
IconRecord record_from_json(const ojson& j);

}  // namespace elvarin
