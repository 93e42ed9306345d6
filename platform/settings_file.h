#pragma once
// The per-user settings file: one JSON object, read and written whole.
#include <filesystem>
#include <functional>

#include "platform/json_format.h"

namespace elvarin {

// <user data folder>/Elvarin/integration_settings.json; creates the folder.
std::filesystem::path settings_file_path();
// An empty object when the file is missing, unreadable, not JSON or not an object.
ojson load_settings();
// Writes the whole object; never throws (failures go to the debug log, level ERR).
// A file that was not a settings object is kept as "<name>.bak" first.
void save_settings(const ojson& settings);
// Reads the file, lets `change` modify the object and writes it back, all
// under the settings file's lock, so that what other windows and processes
// stored in the meantime is kept. Never throws, like the save.
void update_settings(const std::function<void(ojson&)>& change);

}  // namespace elvarin
