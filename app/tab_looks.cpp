/*
 * Carries a tab's settings into a StyleLook and moves looks to and from style files. Saving
 * converts with style_of_look before writing; loading reads first, then converts with
 * look_of_style for the requested mode.
 */
#include "app/tab_looks.h"

#include "app/version.h"

namespace elvarin {

StyleLook look_of_anim_tab(const AnimTabState& tab, bool keep_white) {
    StyleLook look;
    // The mode says which half of the look is filled: here anim, while fixed keeps its defaults.
    look.mode = BatchMode::anim;
    look.anim = batch_anim_from(tab.params, tab.colour_sync, tab.directions, tab.variants);
    look.castrelle_size = tab.castrelle_size;
    look.keep_white = keep_white;
    return look;
}

StyleLook look_of_fixed_tab(const FixedTabState& tab, bool keep_white) {
    StyleLook look;
    look.mode = BatchMode::fixed;
    look.fixed = tab.params;
    look.keep_white = keep_white;
    return look;
}

void save_look(const std::filesystem::path& file, const StyleLook& look) {
    write_style_file(file, style_of_look(look, APP_VERSION));
}

StyleLook load_look(const std::filesystem::path& file, BatchMode mode) { return look_of_style(read_style_file(file), mode); }

std::string proposed_style_name(std::string_view name) { return std::string(name) + std::string(STYLE_FILE_SUFFIX); }

}  // namespace elvarin
