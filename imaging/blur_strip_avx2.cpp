// The fused vertical passes for processors with AVX2: a strip's pair of
// pixels is one register.
#include "imaging/blur_strip_p.h"

#ifdef ELVARIN_X86

namespace elvarin::detail::blur {

namespace {

// Built without FMA: a fused multiply-add rounds differently.
__attribute__((target("avx2"))) void box_strip_advance_avx2(StripState& st, const StripJob& job, int s, int t_from,
                                                             int t_to) {
    box_strip_advance_body(st, job, s, t_from, t_to);
}

__attribute__((target("avx2"))) void direct_strip_advance_avx2(StripState& st, const StripJob& job, int s, int t_from,
                                                                int t_to) {
    direct_strip_advance_body(st, job, s, t_from, t_to);
}

}  // namespace

const StripPasses avx2_strip_passes{box_strip_advance_avx2, direct_strip_advance_avx2};

}  // namespace elvarin::detail::blur

#endif
