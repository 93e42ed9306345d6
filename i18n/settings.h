#pragma once
// The per-user settings file: one JSON object, read and written whole.
#include <filesystem>

#include "i18n/json_format.h"

namespace elvarin {

// <user data folder>/Elvarin/integration_settings.json; creates the folder.
std::filesystem::path _integration_settings_path();
// An empty object when the file is missing, unreadable, not JSON or not an object.
ojson _load_integration_settings();
// Writes the whole object; never throws (failures go to the debug log, level ERR).
void _save_integration_settings(const ojson& settings);

}  // namespace elvarin
