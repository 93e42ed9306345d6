/*
 * Translates batch modes to and from their text, and carries settings between the engine's
 * parameter sets and the batch records.
 */
#include "batch/batch_job.h"

namespace elvarin {

std::string_view mode_name(BatchMode m) { return m == BatchMode::fixed ? "fixed" : "anim"; }

// The match is exact, so "Anim" or an empty text gives nothing.
std::optional<BatchMode> parse_mode(std::string_view text) {
    if (text == "anim") return BatchMode::anim;
    if (text == "fixed") return BatchMode::fixed;
    return std::nullopt;
}

BatchAnimParams batch_anim_from(const AnimParams& p, bool sync, bool rotate, bool variants) {
    BatchAnimParams b;
    static_cast<AnimParams&>(b) = p;
    if (sync) b.fx_hex = p.icon_hex;
    b.sync = sync;
    b.rotate = rotate;
    b.variants = variants;
    return b;
}

AnimParams run_params(const BatchAnimParams& b) {
    AnimParams p = b;
    // Resolved again here, so that an icon_hex changed after batch_anim_from still reaches the
    // effect.
    if (b.sync) p.fx_hex = b.icon_hex;
    return p;
}

BatchFixedParams batch_fixed_from(const FixedParams& p) { return BatchFixedParams(p); }

}  // namespace elvarin
