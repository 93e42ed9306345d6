#pragma once
// Where per-user state lives on this system.
#include <filesystem>

namespace elvarin {

// The per-user application data folder, where the settings live: APPDATA when
// it is set and not empty, otherwise the XDG config folder (XDG_CONFIG_HOME,
// else ~/.config). Not created here.
std::filesystem::path user_data_dir();

// The per-user folder for what the user makes (the personal icon library,
// hundreds of megabytes): APPDATA when it is set and not empty, otherwise the
// XDG data folder (XDG_DATA_HOME, else ~/.local/share). Not created here.
std::filesystem::path user_share_dir();

// The user's home folder (HOME, else the password database).
std::filesystem::path home_dir();

}  // namespace elvarin
