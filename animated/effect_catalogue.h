#pragma once
// The effect catalogue: the ten effects, the three styles, each effect's two
// parameter rows (label, range, default, value format) and the mapping between
// canonical names and the display names of the current language. The
// Animations tab, the batch window and the command line all read these tables,
// so each range and default is declared here once.
#include <array>
#include <string>
#include <string_view>

#include "engine/param_declarations.h"

namespace elvarin {

inline constexpr std::array<std::string_view, 10> EFFECTS{
    "Halo", "Etoiles", "Orbite", "Pulse Sonar", "Bulles", "Etincelles", "Flash", "Fleche", "Fireworks", "Scan",
};


inline constexpr std::array<NameKey, 10> EFFECT_NAME_KEYS{{
    {"Halo", "effect_halo"},
    {"Etoiles", "effect_etoiles"},
    {"Orbite", "effect_orbite"},
    {"Pulse Sonar", "effect_pulse_sonar"},
    {"Bulles", "effect_bulles"},
    {"Etincelles", "effect_etincelles"},
    {"Flash", "effect_flash"},
    {"Fleche", "effect_fleche"},
    {"Fireworks", "effect_fireworks"},
    {"Scan", "effect_scan"},
}};

// Styles: only the Halo reads them.
struct Preset {
    std::string_view name;
    double glow;
    double lw;
};

inline constexpr std::array<Preset, 3> PRESETS{{
    {"Doux", 0.5, 0.8},
    {"Intense", 1.0, 1.2},
    {"Neon", 1.8, 1.6},
}};

// The style of that canonical name, or nullptr.
const Preset* find_preset(std::string_view name);

inline constexpr std::array<NameKey, 3> STYLE_NAME_KEYS{{
    {"Doux", "style_doux"},
    {"Intense", "style_intense"},
    {"Neon", "style_neon"},
}};

struct EffectParamRow {
    std::string_view effect;
    ParamSpec ep1;
    ParamSpec ep2;
    bool has_ep2() const { return ep2.present(); }
};

inline constexpr std::array<EffectParamRow, 10> EFFECT_PARAMS{{
    {"Halo", {"Epaisseur", 2, 50, 14, ValueFormat::px}, NO_PARAM},
    {"Etoiles", {"Nombre", 4, 40, 16, ValueFormat::count}, NO_PARAM},
    {"Orbite", {"Vitesse", 0.3, 3.0, 1.0, ValueFormat::factor}, NO_PARAM},
    {"Pulse Sonar", {"Epaisseur", 1, 8, 2, ValueFormat::px}, {"Vitesse expans.", 0.5, 3.0, 1.5, ValueFormat::factor}},
    {"Bulles", {"Nombre", 4, 30, 14, ValueFormat::count}, {"Largeur champ", 0.1, 2.0, 0.8, ValueFormat::factor}},
    {"Etincelles", {"Nombre jets", 4, 36, 20, ValueFormat::count}, {"Dispersion", 0.1, 1.0, 0.85, ValueFormat::percent}},
    {"Flash", {"Opacite max", 0.2, 1.0, 0.8, ValueFormat::percent}, NO_PARAM},
    {"Fleche", {"Vitesse", 0.3, 3.0, 1.0, ValueFormat::factor}, {"Epaisseur", 2, 12, 4, ValueFormat::px}},
    {"Fireworks", {"Nb fusees", 2, 6, 3, ValueFormat::count}, {"Nb branches", 6, 20, 12, ValueFormat::count}},
    {"Scan", {"Vitesse", 0.3, 3.0, 1.0, ValueFormat::factor}, {"Epais. anneau", 1, 20, 8, ValueFormat::px}},
}};

// The row of an effect outside the table.
inline constexpr EffectParamRow EFFECT_PARAMS_FALLBACK{"", {"Param", 0, 100, 50, ValueFormat::plain}, NO_PARAM};

// The sliders of the Animation card: ranges and start values (the start
// values are AnimParams' defaults).
inline constexpr ParamSpec ANIM_DELAY{"delay", 20, 400, 80, ValueFormat::plain};
// The speed slider's unit, in ms: the arrow keys move it by this.
inline constexpr double DELAY_STEP_MS = 10.0;
inline constexpr ParamSpec ANIM_MARGIN{"margin", 0, 60, 12, ValueFormat::none};
inline constexpr ParamSpec ANIM_THICKNESS{"thickness", 1, 20, 4, ValueFormat::px};
inline constexpr ParamSpec ANIM_OPACITY{"opacity", 10, 100, 100, ValueFormat::percent};

// The effect's row, or the fallback row.
const EffectParamRow& effect_param_row(std::string_view effect);
bool is_known_effect(std::string_view effect);

// The other value labels of the Animations tab: "80 ms · 12.5 fps", "4 px", "100%".
std::string delay_value_label(double delay);
std::string thickness_value_label(double thickness);
std::string opacity_value_label(double opacity);

// Canonical name → display name in the current language, and back. A display
// text that matches no entry is returned unchanged (taken as canonical).
std::string effect_display_name(std::string_view canonical);
std::string effect_from_display_name(std::string_view display);
std::string style_display_name(std::string_view canonical);
std::string style_from_display_name(std::string_view display);

}  // namespace elvarin
