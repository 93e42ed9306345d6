#pragma once
// The per-user settings file: one JSON object, read and written whole.
#include <filesystem>

#include "platform/json_format.h"

namespace elvarin {

// <user data folder>/Elvarin/integration_settings.json; creates the folder.
std::filesystem::path settings_file_path();
// An empty object when the file is missing, unreadable, not JSON or not an object.
ojson load_settings();
// Writes the whole object; never throws (failures go to the debug log, level ERR).
void save_settings(const ojson& settings);

}  // namespace elvarin
