#pragma once
// The application state of one run: the current picture, the preview and
// every setting of both tabs with its start value. Owned by the main window,
// read and written on the interface thread only.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "animated/anim_params.h"
#include "animated/animation_files.h"
#include "fixed/fixed_params.h"
#include "imaging/image.h"
#include "imaging/picture_intake.h"

namespace elvarin {

// The Animations tab: the animation parameter set plus the tab's own options.
struct AnimTabState {
    AnimParams params;            // effect "Halo", style "Intense", ep1 14, delay 80 …
    bool colour_sync = false;     // the effect colour follows the icon colour
    bool keep_frames = false;
    bool castrelle_size = true;
    bool directions = false;      // eight rotated directions
    bool variants = false;        // three monochrome variants

    ApngOptions apng_options() const { return {castrelle_size, keep_frames}; }
};

// The Fixed icons tab: the fixed parameter set plus the colour sync.
struct FixedTabState {
    FixedParams params;           // "Halo classique", fp1 3, fp2 4, fp3 4 …
    bool colour_sync = false;
};

// The two tabs of the main window.
enum class Tab { animations, fixed };

struct AppState {
    std::filesystem::path picture_path;         // last picture loaded with success
    Image source;                                // its prepared RGBA picture
    std::vector<std::string> last_batch_list;    // written by the batch window
    std::vector<Image> preview_frames;
    std::size_t frame_index = 0;
    bool preview_running = false;
    bool refresh_pending = false;
    bool fixed_refresh_pending = false;

    AnimTabState anim;
    FixedTabState fixed;
    // Both tabs share the picture, so they share how its white detail is taken.
    bool keep_white = false;

    WhiteDetail white_detail() const { return keep_white ? WhiteDetail::keep : WhiteDetail::clean; }

    bool has_picture() const { return !picture_path.empty() && !source.empty(); }
};

// The frame delay of the preview loop: the whole part of delay, never under 20 ms.
int preview_tick_ms(double delay);

// "logo.png" and "256×200px" on two lines.
std::string file_info_text(const std::filesystem::path& picture, int width, int height);

}  // namespace elvarin
