#pragma once
// The fixed measures, timers, title and font of the main window and its previews.

namespace elvarin {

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
