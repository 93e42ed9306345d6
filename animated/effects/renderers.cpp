#include "animated/effects/effects_p.h"

namespace elvarin::detail {

const std::array<EffectEntry, EFFECTS.size()> EFFECT_RENDERERS{{
    {"Halo", _halo, false},
    {"Etoiles", _stars, false},
    {"Orbite", _orbit, false},
    {"Pulse Sonar", _sonar, false},
    {"Bulles", _bubbles, false},
    {"Etincelles", _sparks, false},
    {"Flash", _flash, false},
    {"Fleche", _arrow, false},
    {"Fireworks", _fireworks, false},
    {"Scan", _scan, true},
}};

const EffectEntry* find_renderer(std::string_view effect) {
    for (const auto& e : EFFECT_RENDERERS) {
        if (e.effect == effect) return &e;
    }
    return nullptr;
}

}  // namespace elvarin::detail
