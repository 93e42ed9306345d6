/*
 * Looks up effects and styles by name in the header's tables and formats slider values as text. An
 * unknown effect gets the shared fallback row, an unknown style a null pointer. Display names are
 * mapped both ways over the same tables.
 */
#include "animated/effect_catalogue.h"

#include <cmath>

#include "i18n/messages.h"

namespace elvarin {

const Preset* find_preset(std::string_view name) {
    for (const auto& p : PRESETS) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

const EffectRow& effect_row(std::string_view effect) {
    for (const auto& row : EFFECTS) {
        if (row.name == effect) return row;
    }
    return EFFECT_FALLBACK;
}

// The fallback is recognised by its address, so effect_row must return references to the table
// rows and never a copy.
bool is_known_effect(std::string_view effect) { return &effect_row(effect) != &EFFECT_FALLBACK; }

std::string delay_value_label(double delay) {
    const long ms = std::isfinite(delay) ? static_cast<long>(std::trunc(delay)) : 0;
    // Without this exit a delay of 0 would divide by zero below; 80.9 truncates to 80 and gives
    // 12.5 fps.
    if (ms <= 0) return std::to_string(ms) + " ms";
    return std::to_string(ms) + " ms · " + fixed_decimals(1000.0 / static_cast<double>(ms), 1) + " fps";
}

std::string thickness_value_label(double thickness) {
    return std::to_string(static_cast<long>(std::trunc(thickness))) + " px";
}

std::string opacity_value_label(double opacity) {
    return std::to_string(static_cast<long>(std::trunc(opacity))) + "%";
}

std::string effect_display_name(std::string_view canonical) { return display_name_in(EFFECTS, canonical); }
std::string effect_from_display_name(std::string_view display) { return name_from_display_in(EFFECTS, display); }
std::string style_display_name(std::string_view canonical) { return display_name_in(PRESETS, canonical); }
std::string style_from_display_name(std::string_view display) { return name_from_display_in(PRESETS, display); }

}  // namespace elvarin
