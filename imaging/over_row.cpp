#include "imaging/over_row.h"

#include <cstring>

#include "imaging/x86_p.h"

namespace elvarin::detail {

// Straight-alpha "over" of one pixel, rounded to nearest:
//   ra = sa + da (1 − sa),  c = (sc sa + dc da (1 − sa)) / ra
// computed on whole numbers scaled by 255 so no channel drifts.
void over_row_plain(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i, d += 4, s += 4) {
        const std::uint32_t sa = s[3];
        if (sa == 0) continue;
        const std::uint32_t da = d[3];
        if (sa == 255 || da == 0) {
            std::memcpy(d, s, 4);
            continue;
        }
        const std::uint32_t dw = da * (255 - sa);  // destination weight × 255
        const std::uint32_t sw = sa * 255;         // source weight × 255
        const std::uint32_t ra255 = sw + dw;       // result alpha × 255, > 0
        for (int k = 0; k < 3; ++k) d[k] = static_cast<std::uint8_t>((s[k] * sw + d[k] * dw + ra255 / 2) / ra255);
        d[3] = static_cast<std::uint8_t>((ra255 + 127) / 255);
    }
}

#ifdef ELVARIN_X86

namespace {

// The same quotients without integer division: each numerator is below 2^24
// and each divisor at most 65025, so both are exact in float, and the
// correctly rounded float quotient (below 256, so within 2^-17 of the true
// one) never crosses a whole number the true quotient does not reach (a
// fraction is 0 or at least 1 / divisor apart from one). Truncating it is
// therefore the integer division. The shortcuts of the plain form are the
// formula's own values (sa = 255 or da = 0 give the source, sa = 0 the
// destination), except sa = da = 0, where the divisor is 0 and the
// destination is kept.
__attribute__((target("avx2"))) inline __m256i over_pair(__m256i s, __m256i d) {
    const __m256i c255 = _mm256_set1_epi32(255);
    const __m256i sa = _mm256_shuffle_epi32(s, 0xFF);
    const __m256i da = _mm256_shuffle_epi32(d, 0xFF);
    const __m256i sw = _mm256_mullo_epi32(sa, c255);
    const __m256i dw = _mm256_mullo_epi32(da, _mm256_sub_epi32(c255, sa));
    const __m256i ra = _mm256_add_epi32(sw, dw);
    const __m256i colour = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(s, sw), _mm256_mullo_epi32(d, dw)),
                                            _mm256_srli_epi32(ra, 1));
    const __m256i alpha = _mm256_add_epi32(ra, _mm256_set1_epi32(127));
    const __m256i num = _mm256_blend_epi32(colour, alpha, 0x88);
    const __m256i den = _mm256_blend_epi32(ra, c255, 0x88);
    const __m256i q = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(num), _mm256_cvtepi32_ps(den)));
    return _mm256_blendv_epi8(q, d, _mm256_cmpeq_epi32(ra, _mm256_setzero_si256()));
}

__attribute__((target("avx2"))) inline __m256i widen_pair(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

__attribute__((target("avx2"))) void over_row_avx2(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
    const __m256i alpha_bytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8, d += 32, s += 32) {
        // Layers are mostly transparent: runs of them are passed sixteen pixels at a time.
        while (i + 24 <= n) {
            const __m256i pair = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)),
                                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32)));
            if (!_mm256_testz_si256(pair, alpha_bytes)) break;
            i += 16;
            d += 64;
            s += 64;
        }
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i sa = _mm256_and_si256(src, alpha_bytes);
        if (_mm256_testz_si256(sa, sa)) continue;  // nothing to lay over
        if (_mm256_testc_si256(sa, alpha_bytes)) {  // all opaque
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), src);
            continue;
        }
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        const __m256i da = _mm256_and_si256(dst, alpha_bytes);
        if (_mm256_testz_si256(da, da)) {  // onto transparency: the source where it shows
            const __m256i hidden = _mm256_cmpeq_epi32(sa, _mm256_setzero_si256());
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(src, dst, hidden));
            continue;
        }
        const __m256i p01 = over_pair(widen_pair(s), widen_pair(d));
        const __m256i p23 = over_pair(widen_pair(s + 8), widen_pair(d + 8));
        const __m256i p45 = over_pair(widen_pair(s + 16), widen_pair(d + 16));
        const __m256i p67 = over_pair(widen_pair(s + 24), widen_pair(d + 24));
        // The packs work within 128-bit halves: pixels come out as 0 2 4 6 | 1 3 5 7.
        const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(p01, p23), _mm256_packus_epi32(p45, p67));
        const __m256i ordered = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), ordered);
    }
    over_row_plain(d, s, n - i);
}

}  // namespace

#endif

std::vector<OverRowKernel> over_row_kernels() {
    std::vector<OverRowKernel> k{{"plain", over_row_plain}};
#ifdef ELVARIN_X86
    if (cpu_has_avx2()) k.push_back({"avx2", over_row_avx2});
#endif
    return k;
}

OverRow over_row() {
    static const OverRow best = over_row_kernels().back().run;
    return best;
}

}  // namespace elvarin::detail
