#pragma once
// The catalogue of frame designs, one row each: canonical names, message
// keys, the range, default and label of each frame parameter, the drawing. The tab's sliders, the CLI and
// the batch window all read their ranges from here.
#include <array>
#include <string>
#include <string_view>

#include "engine/param_declarations.h"
#include "fixed/frame_layout.h"
#include "imaging/image.h"

namespace elvarin {

namespace detail {
struct FrameColours;
using FrameDraw = void (*)(Image& canvas, const Image& picture, const FrameSetup& f, const FrameColours& c);

// Each design's own file under fixed/frames/ defines its drawing.
void draw_masque_badge(Image& canvas, const Image& picture, const FrameSetup& f, const FrameColours& c);
void draw_halo_classique(Image& canvas, const Image& picture, const FrameSetup& f, const FrameColours& c);
void draw_pin(Image& canvas, const Image& picture, const FrameSetup& f, const FrameColours& c);
void draw_double_cercle(Image& canvas, const Image& picture, const FrameSetup& f, const FrameColours& c);
void draw_carre_arrondi(Image& canvas, const Image& picture, const FrameSetup& f, const FrameColours& c);
void draw_hexagone(Image& canvas, const Image& picture, const FrameSetup& f, const FrameColours& c);
void draw_carre_badge(Image& canvas, const Image& picture, const FrameSetup& f, const FrameColours& c);
}  // namespace detail

// Everything one frame design is: its canonical name, the message key of its
// display name, its two parameters (declared as the effect parameters are:
// raw label, range, default, value format; an empty label means no control)
// and its drawing. A design is added by adding its row here, its own file
// under fixed/frames/ and its texts.
struct FrameRow {
    std::string_view name;
    std::string_view key;
    ParamSpec fp1;
    ParamSpec fp2;
    bool badge = false;  // the picture shows only inside a badge
    detail::FrameDraw draw = nullptr;
    bool has_fp2() const { return fp2.present(); }
};

// In the order of every list that shows them.
inline constexpr std::array<FrameRow, 7> FRAME_DESIGNS{{
    {"Masque circulaire + badge", "frame_masque_badge", {"Epaisseur anneau", 1, 8, 3, ValueFormat::px},
     {"Rayon badge", 6, 18, 11, ValueFormat::px}, true, detail::draw_masque_badge},
    {"Halo classique", "frame_halo_classique", {"Epaisseur halo", 1, 12, 3, ValueFormat::px},
     {"Flou halo", 1, 10, 4, ValueFormat::px}, false, detail::draw_halo_classique},
    // The pin has no second control; its row still carries a range and a default.
    {"Pin localisation", "frame_pin", {"Taille pin", 8, 28, 18, ValueFormat::px}, {"", 1, 6, 2, ValueFormat::px},
     false, detail::draw_pin},
    {"Double cercle", "frame_double_cercle", {"Ecart anneaux", 4, 20, 8, ValueFormat::px},
     {"Epaisseur", 1, 6, 2, ValueFormat::px}, false, detail::draw_double_cercle},
    {"Carre arrondi", "frame_carre_arrondi", {"Rayon coins", 4, 32, 14, ValueFormat::px},
     {"Epaisseur", 1, 6, 2, ValueFormat::px}, false, detail::draw_carre_arrondi},
    {"Hexagone", "frame_hexagone", {"Taille pad", 4, 20, 10, ValueFormat::px}, {"Epaisseur", 1, 6, 2, ValueFormat::px},
     false, detail::draw_hexagone},
    {"Carre arrondi + badge", "frame_carre_arrondi_badge", {"Rayon coins", 4, 32, 14, ValueFormat::px},
     {"Rayon badge", 6, 18, 11, ValueFormat::px}, true, detail::draw_carre_badge},
}};

// The gap between the picture and the frame, common to every type. Its row
// carries the fixed text FRAME_FP3_LABEL and its value label shows the integer
// part (fp3_value_label), where fp1 and fp2 show the rounded value.
inline constexpr ParamSpec FRAME_FP3{"", 0, 20, 4, ValueFormat::px};
inline constexpr std::string_view FRAME_FP3_LABEL = "Marge icone";

// The row of a canonical frame type, or nullptr outside the table.
const FrameRow* frame_row(std::string_view frame_type);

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
