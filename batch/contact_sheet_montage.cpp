// The contact sheet's still montage: one box per output, in run order.
#include <algorithm>
#include <cmath>

#include "batch/contact_sheet.h"
#include "imaging/codec.h"
#include "platform/path_text.h"
#include "imaging/composite.h"
#include "imaging/glyphs.h"
#include "imaging/resize.h"

namespace elvarin {

namespace {

// Wide enough for a 400-tile sheet to stay square (20 × 20), narrow enough
// for a handful of icons to sit in one row.
constexpr int MAX_COLUMNS = 20;
constexpr Rgba MORE_COLOUR{0x2a, 0xb8, 0xc8, 255};

// The picture a tile shows: a fixed icon itself, an animation's static
// preview, or (when that is missing) the animation's first frame, which is
// what a plain PNG reader sees of an APNG.
Image tile_picture(const ContactSheet& sheet, const SheetOutput& o) {
    const std::string& name = (o.animated && !o.still_name.empty()) ? o.still_name : o.file_name;
    try {
        return decode_image_file(sheet.folder / utf8_to_path(name));
    } catch (const std::exception&) {
        return {};
    }
}

Image fit_box(const Image& icon) {
    const int box = MontageLayout::BOX;
    if (icon.width() <= box && icon.height() <= box) return icon;
    const double k = std::min(static_cast<double>(box) / icon.width(), static_cast<double>(box) / icon.height());
    return resize_lanczos(icon, std::max(1, static_cast<int>(icon.width() * k)),
                          std::max(1, static_cast<int>(icon.height() * k)));
}

}  // namespace

MontageLayout montage_layout(std::size_t outputs) {
    MontageLayout l;
    const std::size_t tiles = std::min(outputs, MONTAGE_MAX_TILES);
    if (outputs > MONTAGE_MAX_TILES) {
        l.icon_tiles = MONTAGE_MAX_TILES - 1;
        l.more = outputs - l.icon_tiles;
    } else {
        l.icon_tiles = outputs;
    }
    const int n = static_cast<int>(std::max<std::size_t>(tiles, 1));
    l.columns = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))), 1, MAX_COLUMNS);
    l.rows = (n + l.columns - 1) / l.columns;
    return l;
}

Point MontageLayout::box_origin(std::size_t index) const {
    const int i = static_cast<int>(index);
    return {(i % columns) * CELL + MARGIN, (i / columns) * CELL + MARGIN};
}

Image contact_sheet_montage(const ContactSheet& sheet) {
    const MontageLayout layout = montage_layout(sheet.outputs.size());
    Image montage(layout.width(), layout.height(), MONTAGE_BACKGROUND);
    const std::size_t boxes = layout.icon_tiles + (layout.more > 0 ? 1 : 0);
    for (std::size_t i = 0; i < boxes; ++i) {
        const Point o = layout.box_origin(i);
        for (int y = o.y; y < o.y + MontageLayout::BOX; ++y)
            for (int x = o.x; x < o.x + MontageLayout::BOX; ++x) montage.set_pixel(x, y, MONTAGE_BOX);
    }
    for (std::size_t i = 0; i < layout.icon_tiles; ++i) {
        const Image icon = fit_box(tile_picture(sheet, sheet.outputs[i]));
        if (icon.empty()) continue;
        const Point o = layout.box_origin(i);
        alpha_composite(montage, icon, o.x + (MontageLayout::BOX - icon.width()) / 2,
                        o.y + (MontageLayout::BOX - icon.height()) / 2);
    }
    if (layout.more > 0) {
        const Point o = layout.box_origin(layout.icon_tiles);
        draw_glyph_text(montage, "+" + std::to_string(layout.more),
                        {o.x + 8, o.y + 8, o.x + MontageLayout::BOX - 8, o.y + MontageLayout::BOX - 8}, MORE_COLOUR, 6);
    }
    return montage;
}

}  // namespace elvarin
