#pragma once
// Whether this build and this processor carry the x86 vector forms of the
// pixel kernels. Private to imaging.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ELVARIN_X86 1
#endif

namespace elvarin::detail {

// True where the AVX2 forms can run: an x86 build on a processor that has AVX2.
inline bool cpu_has_avx2() {
#ifdef ELVARIN_X86
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

}  // namespace elvarin::detail
