#pragma once
// Where per-user state lives on this system.
#include <filesystem>

namespace elvarin {

// The per-user application data folder: APPDATA when it is set and not empty,
// otherwise the XDG config folder (XDG_CONFIG_HOME, else ~/.config). Not created here.
std::filesystem::path user_data_dir();

// The user's home folder (HOME, else the password database).
std::filesystem::path home_dir();

}  // namespace elvarin
