#pragma once
// The program's colours. Every window takes its colours from here so the
// whole tool reads as one product.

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

}  // namespace elvarin
