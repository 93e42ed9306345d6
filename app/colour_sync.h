#pragma once
// The rules of the colour pair shared by both tabs and the batch window: the
// icon colour, a second colour (the effect's or the frame's) and the sync
// that makes the second follow the icon's.
#include <string>

namespace elvarin {

// Which of the pair a colour chooser sets: the second is the effect's colour
// in animated mode and the frame's in fixed mode.
enum class ColourTarget { icon, second };

struct ColourPair {
    std::string* icon_hex;
    std::string* second_hex;
    bool* sync;
};

// Turning sync on gives the second colour the icon's; off leaves both.
void toggle_colour_sync(const ColourPair& pair);

// A colour chosen in the picker: the icon's keeps a synced second colour with
// it; a second colour of its own ends the sync.
void take_picked_colour(const ColourPair& pair, ColourTarget target, const std::string& hex);

}  // namespace elvarin
