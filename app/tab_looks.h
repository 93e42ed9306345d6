#pragma once
// The look of a tab as a style, and a loaded style's look for a tab: what
// "Enregistrer le style…" writes and "Charger un style…" reads.
#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "project/style_look.h"

namespace elvarin {

StyleLook look_of_anim_tab(const AnimTabState& tab, bool keep_white);
StyleLook look_of_fixed_tab(const FixedTabState& tab, bool keep_white);

// Writes the look as a style file of this program's version.
void save_look(const std::filesystem::path& file, const StyleLook& look);
// Reads a style file for a tab of `mode`; throws ProjectFileError.
StyleLook load_look(const std::filesystem::path& file, BatchMode mode);

// "name.elvarin-style.toml": the file name the save dialog proposes.
std::string proposed_style_name(std::string_view name);

}  // namespace elvarin
