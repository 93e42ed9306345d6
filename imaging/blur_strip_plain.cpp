// The fused vertical passes at the build's baseline (SSE2 on x86-64).
#include "imaging/blur_strip_p.h"

namespace elvarin::detail::blur {

namespace {

void box_strip_advance_plain(StripState& st, const StripJob& job, int s, int t_from, int t_to) {
    box_strip_advance_body(st, job, s, t_from, t_to);
}

void direct_strip_advance_plain(StripState& st, const StripJob& job, int s, int t_from, int t_to) {
    direct_strip_advance_body(st, job, s, t_from, t_to);
}

}  // namespace

const StripPasses plain_strip_passes{box_strip_advance_plain, direct_strip_advance_plain};

}  // namespace elvarin::detail::blur
