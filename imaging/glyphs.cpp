/*
 * Paints short texts as blocky pixels from a constant table of bitmaps. One whole scale and one
 * centred origin are worked out for the entire text, then each character is looked up and its set
 * bits become scale × scale squares. Nothing is kept between calls.
 */
#include "imaging/glyphs.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace elvarin {

namespace {

constexpr int GLYPH_W = 5;
constexpr int GLYPH_H = 7;
constexpr int GLYPH_GAP = 1;  // columns between two characters

// One row per byte, the leftmost pixel in bit 4.
struct Glyph {
    char c;
    std::array<std::uint8_t, GLYPH_H> rows;
};

constexpr Glyph GLYPHS[] = {
    {'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
    {'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
    {'3', {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110}},
    {'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
    {'5', {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}},
    {'6', {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
    {'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
    {'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
    {'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}},
    {'+', {0b00000, 0b00100, 0b00100, 0b11111, 0b00100, 0b00100, 0b00000}},
};

// Gives null for a character outside the table, which the caller must test for.
const Glyph* glyph_of(char c) {
    for (const auto& g : GLYPHS)
        if (g.c == c) return &g;
    return nullptr;
}

}  // namespace

void draw_glyph_text(Image& img, std::string_view text, Rect box, Rgba colour, int max_scale) {
    if (text.empty() || box.empty()) return;
    const int n = static_cast<int>(text.size());
    // Gaps lie only between characters, so "+12" takes 3 × 5 + 2 = 17 cells. In a 100 × 40 box
    // with max_scale 8 the scale is min(8, 5, 5) = 5, and the text starts 7 pixels in and 2 down.
    const int cells_w = n * GLYPH_W + (n - 1) * GLYPH_GAP;
    const int scale = std::min({max_scale, box.width() / cells_w, box.height() / GLYPH_H});
    // The divisions give 0 when the box cannot hold the text even at scale 1; nothing is drawn
    // then.
    if (scale < 1) return;
    const int left = box.left + (box.width() - cells_w * scale) / 2;
    const int top = box.top + (box.height() - GLYPH_H * scale) / 2;
    for (int k = 0; k < n; ++k) {
        const Glyph* g = glyph_of(text[static_cast<std::size_t>(k)]);
        if (!g) continue;
        const int gx = left + k * (GLYPH_W + GLYPH_GAP) * scale;
        for (int row = 0; row < GLYPH_H; ++row)
            for (int col = 0; col < GLYPH_W; ++col) {
                if (!(g->rows[static_cast<std::size_t>(row)] & (1u << (GLYPH_W - 1 - col)))) continue;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) {
                        const int x = gx + col * scale + dx, y = top + row * scale + dy;
                        // set_pixel checks no bounds, so a box reaching past the image is clipped
                        // here.
                        if (img.contains(x, y)) img.set_pixel(x, y, colour);
                    }
            }
    }
}

}  // namespace elvarin
