#pragma once
// Whether this build and this processor carry the x86 vector forms of the
// pixel kernels, and the forms a kernel with one vector form comes in.
// Private to imaging and its tests.
#include <string_view>
#include <vector>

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

// One form of a kernel that has a plain form and an AVX2 one.
struct KernelForm {
    std::string_view name;
    bool avx2 = false;
};

// Every form this processor can run: "plain" first, then "avx2" where it can run.
inline std::vector<KernelForm> plain_and_avx2_forms() {
    std::vector<KernelForm> forms{{"plain", false}};
    if (cpu_has_avx2()) forms.push_back({"avx2", true});
    return forms;
}

}  // namespace elvarin::detail
