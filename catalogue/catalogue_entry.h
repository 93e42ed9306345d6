#pragma once
// The French catalogue name and the index entry of one icon.
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/integration_mode.h"
#include "engine/icon_record.h"
#include "platform/json_format.h"

namespace elvarin {

// Pack names of the personal library.
inline constexpr std::string_view USER_PACK_FIXED = "Mes icônes";
inline constexpr std::string_view USER_PACK_ANIMATED = "Mes icônes animées";

// The French name the catalogue shows. `concept_fr` is the French concept
// name typed by the user (accents are removed here); when it is absent or
// blank the name comes from the record's concept.
std::string catalogue_name(const IconRecord& record, const std::optional<std::string>& concept_fr = std::nullopt);

// The index entry: id, file, name, pack, category, color, frame, fill, in
// that order, for the official (admin) or personal (user) library.
ojson make_catalogue_entry(const IconRecord& record, IntegrationMode mode, std::string_view icon_id,
                       std::string_view file_name, std::string_view name, std::string_view pack_name_fr,
                       std::string_view category, const std::optional<std::string>& color_en);

// The icon's file name in a library: the id with ".apng" or ".png".
std::string icon_file_name(std::string_view icon_id, bool animated);

}  // namespace elvarin
