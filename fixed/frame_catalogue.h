#pragma once
// The catalogue of frame types: canonical names, message keys, and the range,
// default and label of each frame parameter. The tab's sliders, the CLI and
// the batch window all read their ranges from here.
#include <array>
#include <string>
#include <string_view>

#include "engine/param_declarations.h"

namespace elvarin {

inline constexpr std::array<std::string_view, 7> FRAMES_TYPES{
    "Masque circulaire + badge", "Halo classique", "Pin localisation", "Double cercle",
    "Carre arrondi",             "Hexagone",       "Carre arrondi + badge",
};

inline constexpr std::array<NameKey, 7> FRAME_TYPE_NAME_KEYS{{
    {"Masque circulaire + badge", "frame_masque_badge"},
    {"Halo classique", "frame_halo_classique"},
    {"Pin localisation", "frame_pin"},
    {"Double cercle", "frame_double_cercle"},
    {"Carre arrondi", "frame_carre_arrondi"},
    {"Hexagone", "frame_hexagone"},
    {"Carre arrondi + badge", "frame_carre_arrondi_badge"},
}};

// Each frame parameter is a slider declared as the effect parameters are
// (raw label, range, default, value format; an empty label means no control).
struct FrameParamRow {
    std::string_view frame_type;
    ParamSpec fp1;
    ParamSpec fp2;
    bool badge = false;  // the picture shows only inside a badge
    bool has_fp2() const { return fp2.present(); }
};

inline constexpr std::array<FrameParamRow, 7> FRAME_PARAMS{{
    {"Masque circulaire + badge", {"Epaisseur anneau", 1, 8, 3, ValueFormat::px}, {"Rayon badge", 6, 18, 11, ValueFormat::px}, true},
    {"Halo classique", {"Epaisseur halo", 1, 12, 3, ValueFormat::px}, {"Flou halo", 1, 10, 4, ValueFormat::px}, false},
    // The pin has no second control; its row still carries a range and a default.
    {"Pin localisation", {"Taille pin", 8, 28, 18, ValueFormat::px}, {"", 1, 6, 2, ValueFormat::px}, false},
    {"Double cercle", {"Ecart anneaux", 4, 20, 8, ValueFormat::px}, {"Epaisseur", 1, 6, 2, ValueFormat::px}, false},
    {"Carre arrondi", {"Rayon coins", 4, 32, 14, ValueFormat::px}, {"Epaisseur", 1, 6, 2, ValueFormat::px}, false},
    {"Hexagone", {"Taille pad", 4, 20, 10, ValueFormat::px}, {"Epaisseur", 1, 6, 2, ValueFormat::px}, false},
    {"Carre arrondi + badge", {"Rayon coins", 4, 32, 14, ValueFormat::px}, {"Rayon badge", 6, 18, 11, ValueFormat::px}, true},
}};

// The gap between the picture and the frame, common to every type. Its row
// carries the fixed text FRAME_FP3_LABEL and its value label shows the integer
// part (fp3_value_label), where fp1 and fp2 show the rounded value.
inline constexpr ParamSpec FRAME_FP3{"", 0, 20, 4, ValueFormat::px};
inline constexpr std::string_view FRAME_FP3_LABEL = "Marge icone";

// The row of a canonical frame type, or nullptr outside the table.
const FrameParamRow* frame_param_row(std::string_view frame_type);

bool is_frame_type(std::string_view frame_type);

// "4 px": the integer part of the gap, a space, "px".
std::string fp3_value_label(double fp3);

// Canonical name → display name in the current language (a name without a key
// is passed to the lookup as it is, which returns it unchanged).
std::string frame_type_display_name(std::string_view frame_type);
// Display text → canonical name: the first entry, in table order, whose
// current-language text equals the text; the text itself when none does.
std::string frame_type_from_display_name(std::string_view display);

}  // namespace elvarin
