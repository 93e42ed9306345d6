#pragma once
// Where a top-level window goes on a screen: never larger than the area the
// desktop leaves free (task bars, docks) less the window manager's frame, and
// with a minimum size that fits there at any scale factor. All sizes are in
// the toolkit's logical pixels, which already include the scale factor.
namespace elvarin {

struct ScreenBox {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const ScreenBox&, const ScreenBox&) = default;
};

struct FrameMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The frame assumed until the window manager has told the real one: a title
// bar and thin borders, as most desktops draw them.
inline constexpr FrameMargins TYPICAL_FRAME{4, 32, 4, 4};

struct WindowFit {
    ScreenBox client;  // the window's own area, without its frame
    int min_width = 0, min_height = 0;
    bool squeezed = false;  // the natural minimum did not fit: the content must scroll
};

// `want_*`: the size the window asks for; `min_*`: the size below which its
// content no longer shows whole. The window is centred horizontally; with
// `at_top` its frame touches the top of the area, otherwise it is centred.
WindowFit fit_window(const ScreenBox& available, const FrameMargins& frame, int want_width, int want_height,
                     int min_width, int min_height, bool at_top);

// Where a window goes after its size changed (a dialog showing more rows):
// `client` at its new size is put back inside the area less the frame —
// centred again when it was centred, otherwise moved no more than needed.
// `fits` is false when the new size itself exceeds the room: the window must
// be fitted again (its content then scrolls).
struct KeptBox {
    ScreenBox client;
    bool fits = true;
};
KeptBox keep_in_area(const ScreenBox& available, const FrameMargins& frame, const ScreenBox& client, bool centred,
                     bool at_top);

// The main window's measures, roomy or compact: on a screen too low for the
// picture part under the title and the tabs, the chrome gives up its spare
// room first, so the preview keeps its full size in view.
struct ChromeMeasures {
    int header_height;
    int tab_padding, selected_tab_padding;  // vertical, px
    int body_top;                           // above the columns
    int panel_spacing, panel_bottom;        // between the panel's parts, below them
};
inline constexpr ChromeMeasures ROOMY_CHROME{44, 8, 12, 8, 8, 12};
inline constexpr ChromeMeasures COMPACT_CHROME{30, 4, 4, 0, 2, 4};

// Where a scrolled column stands so that a part of it is whole in view: at
// the top when the part fits there, otherwise with the part at the top of the
// view (less `margin`), never past the end of the content.
int scroll_to_show(int view_height, int content_height, int part_top, int part_height, int margin);

}  // namespace elvarin
