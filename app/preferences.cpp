/*
 * Loads the settings afresh on each call; a write changes one key of the loaded object and saves
 * it whole.
 */
#include "app/preferences.h"

#include "platform/settings_file.h"

namespace elvarin {

bool read_flag_setting(const char* key) {
    const ojson s = load_settings();
    const auto it = s.find(key);
    return it != s.end() && it->is_boolean() && it->get<bool>();
}

void write_flag_setting(const char* key, bool on) {
    ojson s = load_settings();
    s[key] = on;
    save_settings(s);
}

}  // namespace elvarin
