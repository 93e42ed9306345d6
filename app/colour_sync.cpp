/*
 * Applies the colour rules directly through the pair's pointers, which must not be null.
 */
#include "app/colour_sync.h"

namespace elvarin {

void toggle_colour_sync(const ColourPair& pair) {
    *pair.sync = !*pair.sync;
    if (*pair.sync) *pair.second_hex = *pair.icon_hex;
}

void take_picked_colour(const ColourPair& pair, ColourTarget target, const std::string& hex) {
    if (target == ColourTarget::icon) {
        *pair.icon_hex = hex;
        // With sync off, the second colour stays as it was.
        if (*pair.sync) *pair.second_hex = hex;
    } else {
        *pair.sync = false;
        *pair.second_hex = hex;
    }
}

}  // namespace elvarin
