#pragma once
// The effect catalogue: the ten effects, one row each, the three styles and
// the mapping between canonical names and the display names of the current
// language. The
// Animations tab, the batch window and the command line all read these tables,
// so each range and default is declared here once.
#include <array>
#include <string>
#include <string_view>

#include "engine/param_declarations.h"

namespace elvarin {

namespace detail {
class Canvas;
struct EffectInputs;
struct ParticleSets;
using EffectRenderer = void (*)(Canvas&, int cx, int cy, const EffectInputs&);
// Draws the effect's seeded particles for its two parameters, once per animation.
using ParticleMaker = void (*)(ParticleSets&, double ep1, double ep2);

// Each effect's own file under animated/effects/ defines its drawing and,
// where it has particles, their maker.
void draw_halo(Canvas&, int cx, int cy, const EffectInputs&);
void draw_stars(Canvas&, int cx, int cy, const EffectInputs&);
void draw_orbit(Canvas&, int cx, int cy, const EffectInputs&);
void draw_sonar(Canvas&, int cx, int cy, const EffectInputs&);
void draw_bubbles(Canvas&, int cx, int cy, const EffectInputs&);
void draw_sparks(Canvas&, int cx, int cy, const EffectInputs&);
void draw_flash(Canvas&, int cx, int cy, const EffectInputs&);
void draw_arrow(Canvas&, int cx, int cy, const EffectInputs&);
void draw_fireworks(Canvas&, int cx, int cy, const EffectInputs&);
void draw_scan(Canvas&, int cx, int cy, const EffectInputs&);
void make_star_particles(ParticleSets&, double ep1, double ep2);
void make_bubble_particles(ParticleSets&, double ep1, double ep2);
void make_spark_particles(ParticleSets&, double ep1, double ep2);
void make_firework_particles(ParticleSets&, double ep1, double ep2);
}  // namespace detail

// Everything one effect is: its canonical name, the message key of its
// display name, its two parameter rows (label, range, default, value format),
// its renderer and its particles. An effect is added by adding its row here,
// its own file under animated/effects/ and its texts.
struct EffectRow {
    std::string_view name;
    std::string_view key;
    ParamSpec ep1;
    ParamSpec ep2;
    detail::EffectRenderer render = nullptr;
    detail::ParticleMaker particles = nullptr;  // none: no seeded particles
    bool places_picture = false;                // Scan draws the picture between its own layers
    bool has_ep2() const { return ep2.present(); }
};

// In the order of every list that shows them.
inline constexpr std::array<EffectRow, 10> EFFECTS{{
    {"Halo", "effect_halo", {"Epaisseur", 2, 50, 14, ValueFormat::px}, NO_PARAM, detail::draw_halo},
    {"Etoiles", "effect_etoiles", {"Nombre", 4, 40, 16, ValueFormat::count}, NO_PARAM, detail::draw_stars,
     detail::make_star_particles},
    {"Orbite", "effect_orbite", {"Vitesse", 0.3, 3.0, 1.0, ValueFormat::factor}, NO_PARAM, detail::draw_orbit},
    {"Pulse Sonar", "effect_pulse_sonar", {"Epaisseur", 1, 8, 2, ValueFormat::px},
     {"Vitesse expans.", 0.5, 3.0, 1.5, ValueFormat::factor}, detail::draw_sonar},
    {"Bulles", "effect_bulles", {"Nombre", 4, 30, 14, ValueFormat::count},
     {"Largeur champ", 0.1, 2.0, 0.8, ValueFormat::factor}, detail::draw_bubbles, detail::make_bubble_particles},
    {"Etincelles", "effect_etincelles", {"Nombre jets", 4, 36, 20, ValueFormat::count},
     {"Dispersion", 0.1, 1.0, 0.85, ValueFormat::percent}, detail::draw_sparks, detail::make_spark_particles},
    {"Flash", "effect_flash", {"Opacite max", 0.2, 1.0, 0.8, ValueFormat::percent}, NO_PARAM, detail::draw_flash},
    {"Fleche", "effect_fleche", {"Vitesse", 0.3, 3.0, 1.0, ValueFormat::factor},
     {"Epaisseur", 2, 12, 4, ValueFormat::px}, detail::draw_arrow},
    {"Fireworks", "effect_fireworks", {"Nb fusees", 2, 6, 3, ValueFormat::count},
     {"Nb branches", 6, 20, 12, ValueFormat::count}, detail::draw_fireworks, detail::make_firework_particles},
    {"Scan", "effect_scan", {"Vitesse", 0.3, 3.0, 1.0, ValueFormat::factor},
     {"Epais. anneau", 1, 20, 8, ValueFormat::px}, detail::draw_scan, nullptr, true},
}};

// The row of an effect outside the table: two sliders' worth of parameters,
// and nothing drawn.
inline constexpr EffectRow EFFECT_FALLBACK{"", "", {"Param", 0, 100, 50, ValueFormat::plain}, NO_PARAM};

// Styles, one row each: canonical name, message key of the display name, and
// the glow and line-width factors (only the Halo reads them).
struct Preset {
    std::string_view name;
    std::string_view key;
    double glow;
    double lw;
};

inline constexpr std::array<Preset, 3> PRESETS{{
    {"Doux", "style_doux", 0.5, 0.8},
    {"Intense", "style_intense", 1.0, 1.2},
    {"Neon", "style_neon", 1.8, 1.6},
}};

// The style of that canonical name, or nullptr.
const Preset* find_preset(std::string_view name);

// The sliders of the Animation card: ranges and start values (the start
// values are AnimParams' defaults).
inline constexpr ParamSpec ANIM_DELAY{"delay", 20, 400, 80, ValueFormat::plain};
// The speed slider's unit, in ms: the arrow keys move it by this.
inline constexpr double DELAY_STEP_MS = 10.0;
inline constexpr ParamSpec ANIM_MARGIN{"margin", 0, 60, 12, ValueFormat::none};
inline constexpr ParamSpec ANIM_THICKNESS{"thickness", 1, 20, 4, ValueFormat::px};
inline constexpr ParamSpec ANIM_OPACITY{"opacity", 10, 100, 100, ValueFormat::percent};

// The effect's row, or the fallback row.
const EffectRow& effect_row(std::string_view effect);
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
