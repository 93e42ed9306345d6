#pragma once
// The program's look and the fixed measures of the main window. Every window
// takes its colours from here so the whole tool reads as one product.

namespace elvarin {

inline constexpr const char* BG = "#0d0d0f";
inline constexpr const char* SIDE = "#111318";
inline constexpr const char* PANEL = "#161b24";
inline constexpr const char* PANEL2 = "#1c2230";
inline constexpr const char* BORDER = "#2a3545";
inline constexpr const char* CYAN = "#2ab8c8";
inline constexpr const char* ORANGE = "#e8823a";
inline constexpr const char* ORANGE_H = "#d06828";
inline constexpr const char* TEXT = "#d0dde8";
inline constexpr const char* SUBTEXT = "#4a6070";
inline constexpr const char* LABEL = "#8aa0b0";
// The frame around the control that has the keyboard focus.
inline constexpr const char* FOCUS_RING = "#f0f6fa";

// All control changes inside this window share one preview refresh.
inline constexpr int DEBOUNCE_MS = 300;
inline constexpr int TILE_SZ = 10;
inline constexpr int PREVIEW_SZ = 300;
// The fixed preview is rendered larger than shown so its curves stay smooth.
inline constexpr int FIXED_PREVIEW_RENDER_SZ = 512;
inline constexpr int FIXED_PREVIEW_DELAY_MS = 80;
inline constexpr int MAIN_WINDOW_WIDTH = 800;
inline constexpr int UPDATE_CHECK_DELAY_MS = 4000;
// The preview loop never ticks faster than this, whatever the speed slider says.
inline constexpr int MIN_TICK_MS = 20;

inline constexpr const char* WINDOW_TITLE = "Elvarin  ·  Castrelle Bundle";
inline constexpr const char* FONT_FAMILY = "Segoe UI";

}  // namespace elvarin
