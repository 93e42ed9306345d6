#pragma once
// One RGBA pixel as four floats in one SIMD register (GCC/Clang vector
// extension), with conversions from and to 8-bit pixels. Private to imaging.
#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace elvarin::detail {

typedef float px4 __attribute__((vector_size(16)));

#if defined(__SSE2__)
inline px4 load_pixel(const std::uint8_t* p) {
    std::int32_t word;
    std::memcpy(&word, p, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
    return reinterpret_cast<px4>(_mm_cvtepi32_ps(v));
}

// Rounds to nearest; the saturating packs clamp to 0…255.
inline void store_pixel(std::uint8_t* d, px4 v) {
    const __m128i i = _mm_cvtps_epi32(reinterpret_cast<__m128>(v));
    const __m128i b = _mm_packus_epi16(_mm_packs_epi32(i, i), _mm_setzero_si128());
    const std::int32_t word = _mm_cvtsi128_si32(b);
    std::memcpy(d, &word, 4);
}

// Four pixels at a time, with exactly the results of the one-pixel forms.
inline void load_pixels4(const std::uint8_t* p, px4* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lo = _mm_unpacklo_epi8(bytes, zero), hi = _mm_unpackhi_epi8(bytes, zero);
    out[0] = reinterpret_cast<px4>(_mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)));
    out[1] = reinterpret_cast<px4>(_mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)));
    out[2] = reinterpret_cast<px4>(_mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)));
    out[3] = reinterpret_cast<px4>(_mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)));
}

inline void store_pixels4(std::uint8_t* d, const px4* v) {
    const __m128i a = _mm_packs_epi32(_mm_cvtps_epi32(reinterpret_cast<__m128>(v[0])), _mm_cvtps_epi32(reinterpret_cast<__m128>(v[1])));
    const __m128i b = _mm_packs_epi32(_mm_cvtps_epi32(reinterpret_cast<__m128>(v[2])), _mm_cvtps_epi32(reinterpret_cast<__m128>(v[3])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(a, b));
}
#else
inline px4 load_pixel(const std::uint8_t* p) { return px4{float(p[0]), float(p[1]), float(p[2]), float(p[3])}; }

inline void store_pixel(std::uint8_t* d, px4 v) {
    for (int c = 0; c < 4; ++c) d[c] = static_cast<std::uint8_t>(std::clamp(v[c], 0.0f, 255.0f) + 0.5f);
}

inline void load_pixels4(const std::uint8_t* p, px4* out) {
    for (int i = 0; i < 4; ++i) out[i] = load_pixel(p + 4 * i);
}

inline void store_pixels4(std::uint8_t* d, const px4* v) {
    for (int i = 0; i < 4; ++i) store_pixel(d + 4 * i, v[i]);
}
#endif

// Straight → premultiplied (colour × alpha / 255; alpha kept in 0…255).
inline px4 premultiply(px4 v) {
    const float a = v[3] * (1.0f / 255.0f);
    px4 m = {a, a, a, 1.0f};
    return v * m;
}

// Premultiplied → straight 8-bit; a pixel whose alpha rounds to 0 becomes (0, 0, 0, 0).
inline void store_unpremultiplied(std::uint8_t* d, px4 v) {
    if (v[3] < 0.5f) {
        std::memset(d, 0, 4);
        return;
    }
    // Divide by the alpha before it is capped: where a filter overshoots at an
    // opaque edge, colour and alpha overshoot together, and dividing by the
    // capped value would brighten the colour (a grey silhouette turning light).
    const float a = std::min(v[3], 255.0f);
    const float inv = 255.0f / v[3];
    const px4 m = {inv, inv, inv, 0.0f};
    px4 out = v * m;
    out[3] = a;
    store_pixel(d, out);
}

}  // namespace elvarin::detail
