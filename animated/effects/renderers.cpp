/*
 * Maps effect names to drawing functions by exact match; the flag is true for the renderer that
 * composites the picture itself, so render_frame() must not add it again. An unknown name gives
 * nullptr.
 */
#include "animated/effects/effects_p.h"

namespace elvarin::detail {

const std::array<EffectEntry, EFFECTS.size()> EFFECT_RENDERERS{{
    {"Halo", draw_halo, false},
    {"Etoiles", draw_stars, false},
    {"Orbite", draw_orbit, false},
    {"Pulse Sonar", draw_sonar, false},
    {"Bulles", draw_bubbles, false},
    {"Etincelles", draw_sparks, false},
    {"Flash", draw_flash, false},
    {"Fleche", draw_arrow, false},
    {"Fireworks", draw_fireworks, false},
    {"Scan", draw_scan, true},
}};

const EffectEntry* find_renderer(std::string_view effect) {
    for (const auto& e : EFFECT_RENDERERS) {
        if (e.effect == effect) return &e;
    }
    return nullptr;
}

}  // namespace elvarin::detail
