#pragma once
// The catalogue of frame types: canonical names, message keys, and the range,
// default and label of each frame parameter. The tab's sliders, the CLI and
// the batch window all read their ranges from here.
#include <array>
#include <string>
#include <string_view>

namespace elvarin {

inline constexpr std::array<std::string_view, 7> FRAMES_TYPES{
    "Masque circulaire + badge", "Halo classique", "Pin localisation", "Double cercle",
    "Carre arrondi",             "Hexagone",       "Carre arrondi + badge",
};

struct FrameTypeKey {
    std::string_view frame_type;  // canonical
    std::string_view key;         // message key of its display name
};

inline constexpr std::array<FrameTypeKey, 7> _FRAME_TYPE_I18N_KEY{{
    {"Masque circulaire + badge", "frame_masque_badge"},
    {"Halo classique", "frame_halo_classique"},
    {"Pin localisation", "frame_pin"},
    {"Double cercle", "frame_double_cercle"},
    {"Carre arrondi", "frame_carre_arrondi"},
    {"Hexagone", "frame_hexagone"},
    {"Carre arrondi + badge", "frame_carre_arrondi_badge"},
}};

// One slider: raw label (shown through the parameter-label lookup; empty when
// the parameter has no control), range, default and value format.
struct FrameParamSpec {
    std::string_view label;
    double min = 0;
    double max = 0;
    double def = 0;
    std::string_view format = "px";
};

struct FrameParamRow {
    std::string_view frame_type;
    FrameParamSpec fp1;
    FrameParamSpec fp2;
    bool badge = false;  // the picture shows only inside a badge
};

inline constexpr std::array<FrameParamRow, 7> FRAME_PARAMS{{
    {"Masque circulaire + badge", {"Epaisseur anneau", 1, 8, 3}, {"Rayon badge", 6, 18, 11}, true},
    {"Halo classique", {"Epaisseur halo", 1, 12, 3}, {"Flou halo", 1, 10, 4}, false},
    // The pin has no second control; its row still carries a range and a default.
    {"Pin localisation", {"Taille pin", 8, 28, 18}, {"", 1, 6, 2}, false},
    {"Double cercle", {"Ecart anneaux", 4, 20, 8}, {"Epaisseur", 1, 6, 2}, false},
    {"Carre arrondi", {"Rayon coins", 4, 32, 14}, {"Epaisseur", 1, 6, 2}, false},
    {"Hexagone", {"Taille pad", 4, 20, 10}, {"Epaisseur", 1, 6, 2}, false},
    {"Carre arrondi + badge", {"Rayon coins", 4, 32, 14}, {"Rayon badge", 6, 18, 11}, true},
}};

// The gap between the picture and the frame, common to every type.
inline constexpr FrameParamSpec FRAME_FP3{"", 0, 20, 4};

// The row of a canonical frame type, or nullptr outside the table.
const FrameParamRow* frame_param_row(std::string_view frame_type);

bool is_frame_type(std::string_view frame_type);

// Canonical name → display name in the current language (a name without a key
// is passed to the lookup as it is, which returns it unchanged).
std::string _frame_type_disp(std::string_view frame_type);
// Display text → canonical name: the first entry, in table order, whose
// current-language text equals the text; the text itself when none does.
std::string _frame_type_canon_from_disp(std::string_view display);

}  // namespace elvarin
