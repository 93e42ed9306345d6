#pragma once
// The on/off preferences of the settings file that the windows remember
// between runs. Each read and write goes to the file itself, so keys owned by
// other parts survive.
namespace elvarin {

// Keep the pictures' opaque near-white detail instead of cleaning it.
inline constexpr const char* KEEP_WHITE_KEY = "keep_white_details";

// false when the key is absent or not a boolean.
bool read_flag_setting(const char* key);
// Writes the key into the whole file (failures go to the debug log).
void write_flag_setting(const char* key, bool on);

}  // namespace elvarin
