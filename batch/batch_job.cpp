#include "batch/batch_job.h"

namespace elvarin {

std::string_view mode_name(BatchMode m) { return m == BatchMode::fixed ? "fixed" : "anim"; }

std::string_view policy_name(OverwritePolicy p) {
    switch (p) {
        case OverwritePolicy::skip: return "skip";
        case OverwritePolicy::cancel: return "cancel";
        case OverwritePolicy::overwrite: break;
    }
    return "overwrite";
}

std::optional<BatchMode> parse_mode(std::string_view text) {
    if (text == "anim") return BatchMode::anim;
    if (text == "fixed") return BatchMode::fixed;
    return std::nullopt;
}

std::optional<OverwritePolicy> parse_policy(std::string_view text) {
    if (text == "overwrite") return OverwritePolicy::overwrite;
    if (text == "skip") return OverwritePolicy::skip;
    if (text == "cancel") return OverwritePolicy::cancel;
    return std::nullopt;
}

BatchAnimParams batch_anim_from(const AnimParams& p, bool sync, bool rotate, bool variants) {
    BatchAnimParams b;
    b.effect = p.effect;
    b.preset = p.preset;
    b.delay = p.delay;
    b.margin = p.margin;
    b.thickness = p.thickness;
    b.opacity = p.opacity;
    b.tint_icon = p.tint_icon;
    b.sync = sync;
    b.icon_hex = p.icon_hex;
    b.fx_hex = sync ? p.icon_hex : p.fx_hex;
    b.ep1 = p.ep1;
    b.ep2 = p.ep2;
    b.rotate = rotate;
    b.variants = variants;
    b.effect_on = p.effect_on;
    return b;
}

AnimParams run_params(const BatchAnimParams& b) {
    AnimParams p;
    p.effect = b.effect;
    p.effect_on = b.effect_on;
    p.preset = b.preset;
    p.opacity = b.opacity;
    p.ep1 = b.ep1;
    p.ep2 = b.ep2;
    p.margin = b.margin;
    p.fx_hex = b.sync ? b.icon_hex : b.fx_hex;
    p.thickness = b.thickness;
    p.tint_icon = b.tint_icon;
    p.icon_hex = b.icon_hex;
    p.delay = b.delay;
    return p;
}

BatchFixedParams batch_fixed_from(const FixedParams& p) {
    BatchFixedParams b;
    b.frame_type = p.frame_type;
    b.color_hex = p.color_hex;
    b.fp1 = p.fp1;
    b.fp2 = p.fp2;
    b.fp3 = p.fp3;
    b.tint = p.tint;
    b.icon_hex = p.icon_hex;
    b.variants = p.variants;
    b.frame_on = p.frame_on;
    b.rotate = p.rotate;
    return b;
}

}  // namespace elvarin
