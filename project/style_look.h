#pragma once
// The look a style gives the desktop program (a tab or the batch window), and
// the style the desktop program saves from its settings. The keys are the
// command line's option names, the ranges and names those of the engines'
// declarations (effect and frame rows, the Animation card's sliders), as the
// command line reads them.
#include <optional>
#include <string_view>

#include "batch/batch_job.h"
#include "project/style_file.h"

namespace elvarin {

struct StyleLook {
    BatchMode mode = BatchMode::anim;
    BatchAnimParams anim;    // mode anim: the parameter set, sync, directions, variants
    FixedParams fixed;       // mode fixed: the parameter set with its rotate and variants
    bool optimize = false;       // anim
    bool castrelle_size = true;  // anim
    bool keep_white = false;
    friend bool operator==(const StyleLook&, const StyleLook&) = default;
};

// Every setting of the look, in the order the tabs show them.
Style style_of_look(const StyleLook& look, std::string_view version);

// The look a style describes, from the start values for what it leaves out. A
// style without "mode" takes `mode`. Throws ProjectFileError "FILE:LINE: key:
// reason" for an unknown key, a value of the wrong kind or out of range, or a
// style of the other mode.
StyleLook look_of_style(const Style& style, BatchMode mode);

}  // namespace elvarin
