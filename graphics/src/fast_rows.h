// The library's own rows for the hot conversions. Each gives exactly the bytes of the AGG
// row functor it stands for: AGG's functors handle one byte at a time, these handle 8 to 32
// pixels per step, with SSE2 (the baseline of every x86 tree) and, chosen at run time where
// the processor has them, SSSE3 byte shuffles and, for the RGB565 and grey rows, AVX2 steps.
// Rows that are not listed here, and rows whose source and destination bytes overlap, stay
// with AGG's functor.
//
// `Accelerated<AggFunctor>::type` is the row ConvertRows runs for an AGG functor: AGG's own
// unless a specialisation below names a row of the library's. Each of those rows has
//   Portable(dst, src, width)  a plain loop, the channel rule of the AGG functor;
//   Sse2(dst, src, width)      SSE2 steps, then Portable for the last pixels;
//   Ssse3(dst, src, width)     SSSE3 steps, then Portable;
//   Avx2(dst, src, width)      AVX2 steps, then Ssse3 (or Ssse3 alone where it is enough);
// and every one of them writes nothing for a width of 0 and nothing outside its row.
#pragma once

#include <cstdint>
#include <cstring>

#include <util/agg_color_conv.h>
#include <util/agg_color_conv_rgb8.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>
#define PIXWORK_ROWS_SSE2 1
#if defined(__GNUC__)
#define PIXWORK_ROWS_SSSE3 1
#define PIXWORK_TARGET_SSSE3 __attribute__((target("ssse3")))
#define PIXWORK_TARGET_AVX2 __attribute__((target("avx2")))
#endif
#endif

namespace Pixwork {
namespace detail {

// The processor's vector level, found once.
enum class RowLevel { Portable, Sse2, Ssse3, Avx2 };
RowLevel DetectedRowLevel();
// The level the rows use: the detected one unless a test has lowered it.
RowLevel ActiveRowLevel();
// Lowers (or restores) the level the rows use; never raises it past the detected one.
void SetRowLevel(RowLevel level);

#if defined(PIXWORK_ROWS_SSE2)
namespace sse {

inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline int32_t Bits(uint32_t v) {
    return static_cast<int32_t>(v);
}

// Shifts every 32-bit lane right by N bits, left for a negative N.
template <int N> inline __m128i ShiftRight32(__m128i v) {
    if constexpr (N > 0)
        return _mm_srli_epi32(v, N);
    else if constexpr (N < 0)
        return _mm_slli_epi32(v, -N);
    else
        return v;
}

template <int N> inline __m128i ShiftLeftBytes(__m128i v) {
    if constexpr (N > 0)
        return _mm_slli_si128(v, N);
    else
        return v;
}

// The 48 bytes of 16 three-byte pixels, x0 x1 x2, as four vectors of 12 bytes each (in
// their low 12 bytes).
inline void SplitTwelve(__m128i x0, __m128i x1, __m128i x2, __m128i v[4]) {
    v[0] = x0;
    v[1] = _mm_or_si128(_mm_srli_si128(x0, 12), _mm_slli_si128(x1, 4));
    v[2] = _mm_or_si128(_mm_srli_si128(x1, 8), _mm_slli_si128(x2, 8));
    v[3] = _mm_srli_si128(x2, 4);
}

// Four vectors of 12 bytes (low 12 bytes, the rest 0) as 48 bytes.
inline void StoreTwelves(uint8_t* dst, const __m128i c[4]) {
    Store(dst, _mm_or_si128(c[0], _mm_slli_si128(c[1], 12)));
    Store(dst + 16, _mm_or_si128(_mm_srli_si128(c[1], 4), _mm_slli_si128(c[2], 8)));
    Store(dst + 32, _mm_or_si128(_mm_srli_si128(c[2], 8), _mm_slli_si128(c[3], 4)));
}

// One step of separating three interleaved byte channels: position n of the 48 bytes
// moves to 2n mod 47 (47 stays). Four steps take byte 3p + c to 16c + p.
inline void Unshuffle(__m128i& p, __m128i& q, __m128i& r) {
    const __m128i t0 = _mm_unpacklo_epi8(p, _mm_unpackhi_epi64(q, q));
    const __m128i t1 = _mm_unpacklo_epi8(_mm_unpackhi_epi64(p, p), r);
    const __m128i t2 = _mm_unpacklo_epi8(q, _mm_unpackhi_epi64(r, r));
    p = t0;
    q = t1;
    r = t2;
}

} // namespace sse
#endif

// A row of the library's for the AGG functor Agg: AGG's functor when the two byte ranges
// overlap (its byte order of reads and writes then decides the result), the fastest level
// of Fast otherwise.
template <class Agg, class Fast> struct FastRow {
    using Reference = Agg;
    using Rows = Fast;
    void operator()(uint8_t* dst, const uint8_t* src, unsigned width) const {
        const uintptr_t d = reinterpret_cast<uintptr_t>(dst);
        const uintptr_t s = reinterpret_cast<uintptr_t>(src);
        const uint64_t dEnd = d + uint64_t{width} * Fast::kDestinationBytes;
        const uint64_t sEnd = s + uint64_t{width} * Fast::kSourceBytes;
        if (width == 0)
            return;
        if (d < sEnd && s < dEnd) {
            Agg()(dst, src, width);
            return;
        }
        switch (ActiveRowLevel()) {
#if defined(PIXWORK_ROWS_SSSE3)
        case RowLevel::Avx2:
            Fast::Avx2(dst, src, width);
            return;
        case RowLevel::Ssse3:
            Fast::Ssse3(dst, src, width);
            return;
#endif
#if defined(PIXWORK_ROWS_SSE2)
        case RowLevel::Sse2:
            Fast::Sse2(dst, src, width);
            return;
#endif
        default:
            Fast::Portable(dst, src, width);
            return;
        }
    }
};

// Three bytes in source order into a 32-bit pixel whose colour bytes follow each other from
// byte I1 (AGG's color_conv_rgb24_rgba32<I1, I1 + 1, I1 + 2, A>), alpha 255 at byte A.
template <int I1, int A> struct Rgb24ToRgba32Ordered {
    static_assert((I1 == 0 && A == 3) || (I1 == 1 && A == 0), "colour bytes in order");
    static constexpr unsigned kSourceBytes = 3, kDestinationBytes = 4;

    static void Portable(uint8_t* dst, const uint8_t* src, unsigned width) {
        for (unsigned i = 0; i < width; ++i) {
            dst[4 * i + I1] = src[3 * i];
            dst[4 * i + I1 + 1] = src[3 * i + 1];
            dst[4 * i + I1 + 2] = src[3 * i + 2];
            dst[4 * i + A] = 255;
        }
    }

#if defined(PIXWORK_ROWS_SSE2)
    // Pixel k of the 12 low bytes moves left by k + I1 bytes into lane k.
    static __m128i Expand(__m128i v) {
        using namespace sse;
        const int32_t colour = Bits(0xFFFFFFu << (8 * I1));
        const __m128i m0 = _mm_set_epi32(0, 0, 0, colour);
        const __m128i m1 = _mm_set_epi32(0, 0, colour, 0);
        const __m128i m2 = _mm_set_epi32(0, colour, 0, 0);
        const __m128i m3 = _mm_set_epi32(colour, 0, 0, 0);
        const __m128i alpha = _mm_set1_epi32(Bits(0xFFu << (8 * A)));
        const __m128i a = _mm_or_si128(_mm_and_si128(ShiftLeftBytes<I1>(v), m0),
                                       _mm_and_si128(ShiftLeftBytes<I1 + 1>(v), m1));
        const __m128i b = _mm_or_si128(_mm_and_si128(ShiftLeftBytes<I1 + 2>(v), m2),
                                       _mm_and_si128(ShiftLeftBytes<I1 + 3>(v), m3));
        return _mm_or_si128(_mm_or_si128(a, b), alpha);
    }

    static void Sse2(uint8_t* dst, const uint8_t* src, unsigned width) {
        using namespace sse;
        for (; width >= 16; width -= 16, src += 48, dst += 64) {
            __m128i v[4];
            SplitTwelve(Load(src), Load(src + 16), Load(src + 32), v);
            for (int k = 0; k < 4; ++k)
                Store(dst + 16 * k, Expand(v[k]));
        }
        Portable(dst, src, width);
    }
#endif

#if defined(PIXWORK_ROWS_SSSE3)
    PIXWORK_TARGET_SSSE3 static void Ssse3(uint8_t* dst, const uint8_t* src, unsigned width) {
        using namespace sse;
        // Lane k takes bytes 3k, 3k + 1, 3k + 2 at I1..I1 + 2; byte A is cleared (index
        // with the top bit set) and then set to 255.
        const __m128i order =
            I1 == 0 ? _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1)
                    : _mm_setr_epi8(-1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11);
        const __m128i alpha = _mm_set1_epi32(Bits(0xFFu << (8 * A)));
        for (; width >= 16; width -= 16, src += 48, dst += 64) {
            const __m128i x0 = Load(src), x1 = Load(src + 16), x2 = Load(src + 32);
            const __m128i v1 = _mm_alignr_epi8(x1, x0, 12);
            const __m128i v2 = _mm_alignr_epi8(x2, x1, 8);
            const __m128i v3 = _mm_srli_si128(x2, 4);
            Store(dst, _mm_or_si128(_mm_shuffle_epi8(x0, order), alpha));
            Store(dst + 16, _mm_or_si128(_mm_shuffle_epi8(v1, order), alpha));
            Store(dst + 32, _mm_or_si128(_mm_shuffle_epi8(v2, order), alpha));
            Store(dst + 48, _mm_or_si128(_mm_shuffle_epi8(v3, order), alpha));
        }
        Portable(dst, src, width);
    }

    static void Avx2(uint8_t* dst, const uint8_t* src, unsigned width) {
        Ssse3(dst, src, width);
    }
#endif
};

// The colour bytes I1..I1 + 2 of a 32-bit pixel, in order, into three bytes (AGG's
// color_conv_rgba32_rgb24<I1, I1 + 1, I1 + 2>).
template <int I1> struct Rgba32ToRgb24Ordered {
    static_assert(I1 == 0 || I1 == 1, "colour bytes in order");
    static constexpr unsigned kSourceBytes = 4, kDestinationBytes = 3;

    static void Portable(uint8_t* dst, const uint8_t* src, unsigned width) {
        for (unsigned i = 0; i < width; ++i) {
            dst[3 * i] = src[4 * i + I1];
            dst[3 * i + 1] = src[4 * i + I1 + 1];
            dst[3 * i + 2] = src[4 * i + I1 + 2];
        }
    }

#if defined(PIXWORK_ROWS_SSE2)
    // Four pixels into the low 12 bytes: each 64-bit half first holds its two pixels' six
    // bytes, then the upper half's six bytes move down next to the lower half's.
    static __m128i Compress(__m128i y) {
        const __m128i low = _mm_set_epi32(0, 0xFFFFFF, 0, 0xFFFFFF);
        const __m128i high =
            _mm_set_epi32(0xFFFF, sse::Bits(0xFF000000u), 0xFFFF, sse::Bits(0xFF000000u));
        const __m128i six = _mm_set_epi32(0, -1, sse::Bits(0xFFFF0000u), 0);
        const __m128i z = _mm_or_si128(_mm_and_si128(_mm_srli_epi64(y, 8 * I1), low),
                                       _mm_and_si128(_mm_srli_epi64(y, 8 * I1 + 8), high));
        return _mm_or_si128(_mm_move_epi64(z), _mm_and_si128(_mm_srli_si128(z, 2), six));
    }

    static void Sse2(uint8_t* dst, const uint8_t* src, unsigned width) {
        using namespace sse;
        for (; width >= 16; width -= 16, src += 64, dst += 48) {
            __m128i c[4];
            for (int k = 0; k < 4; ++k)
                c[k] = Compress(Load(src + 16 * k));
            StoreTwelves(dst, c);
        }
        Portable(dst, src, width);
    }
#endif

#if defined(PIXWORK_ROWS_SSSE3)
    PIXWORK_TARGET_SSSE3 static void Ssse3(uint8_t* dst, const uint8_t* src, unsigned width) {
        using namespace sse;
        const __m128i order =
            I1 == 0 ? _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1)
                    : _mm_setr_epi8(1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1);
        for (; width >= 16; width -= 16, src += 64, dst += 48) {
            __m128i c[4];
            for (int k = 0; k < 4; ++k)
                c[k] = _mm_shuffle_epi8(Load(src + 16 * k), order);
            StoreTwelves(dst, c);
        }
        Portable(dst, src, width);
    }

    static void Avx2(uint8_t* dst, const uint8_t* src, unsigned width) {
        Ssse3(dst, src, width);
    }
#endif
};

// Bytes R, G and B of a 32-bit pixel into an RGB565 word in host order (AGG's
// color_conv_rgba32_rgb565<R, G, B>).
template <int R, int G, int B> struct Rgba32ToRgb565 {
    static constexpr unsigned kSourceBytes = 4, kDestinationBytes = 2;

    static void Portable(uint8_t* dst, const uint8_t* src, unsigned width) {
        for (unsigned i = 0; i < width; ++i) {
            const uint8_t* p = src + 4 * i;
            const uint16_t v =
                static_cast<uint16_t>(((unsigned(p[R]) << 8) & 0xF800) |
                                      ((unsigned(p[G]) << 3) & 0x7E0) | (unsigned(p[B]) >> 3));
            std::memcpy(dst + 2 * i, &v, 2);
        }
    }

#if defined(PIXWORK_ROWS_SSE2)
    // Four pixels into four words in the low halves of their 32-bit lanes, sign-extended from
    // bit 15 (red's top bit, moved there by an arithmetic shift) so that the signed
    // saturating pack keeps the low halves as they are.
    static __m128i Words(__m128i x) {
        using namespace sse;
        const __m128i r = _mm_and_si128(_mm_srai_epi32(ShiftRight32<8 * R - 24>(x), 16),
                                        _mm_set1_epi32(Bits(0xFFFFF800u)));
        const __m128i g = _mm_and_si128(ShiftRight32<8 * G - 3>(x), _mm_set1_epi32(0x7E0));
        __m128i b = ShiftRight32<8 * B + 3>(x);
        if constexpr (B != 3)
            b = _mm_and_si128(b, _mm_set1_epi32(0x1F));
        return _mm_or_si128(_mm_or_si128(r, g), b);
    }

    static void Sse2(uint8_t* dst, const uint8_t* src, unsigned width) {
        using namespace sse;
        for (; width >= 8; width -= 8, src += 32, dst += 16)
            Store(dst, _mm_packs_epi32(Words(Load(src)), Words(Load(src + 16))));
        Portable(dst, src, width);
    }
#endif

#if defined(PIXWORK_ROWS_SSSE3)
    // Each four pixels shuffled into the words R << 8 | B (low half) and G << 8 (high half);
    // the low halves of two such vectors hold eight pixels' red and blue, the high halves
    // their green.
    PIXWORK_TARGET_SSSE3 static void Ssse3(uint8_t* dst, const uint8_t* src, unsigned width) {
        using namespace sse;
        const __m128i order = _mm_setr_epi8(B, R, B + 4, R + 4, B + 8, R + 8, B + 12, R + 12, -1, G,
                                            -1, G + 4, -1, G + 8, -1, G + 12);
        const __m128i red = _mm_set1_epi16(Bits(0xF800u) & 0xFFFF);
        const __m128i green = _mm_set1_epi16(0x7E0), blue = _mm_set1_epi16(0x1F);
        for (; width >= 8; width -= 8, src += 32, dst += 16) {
            const __m128i y0 = _mm_shuffle_epi8(Load(src), order);
            const __m128i y1 = _mm_shuffle_epi8(Load(src + 16), order);
            const __m128i rb = _mm_unpacklo_epi64(y0, y1), gg = _mm_unpackhi_epi64(y0, y1);
            const __m128i v = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(rb, red), _mm_and_si128(_mm_srli_epi16(rb, 3), blue)),
                _mm_and_si128(_mm_srli_epi16(gg, 5), green));
            Store(dst, v);
        }
        Portable(dst, src, width);
    }

    // The SSSE3 steps on 16 pixels at once; the 128-bit halves work apart, so the four
    // groups of four pixels come out in the order 0, 2, 1, 3 and are put back in order.
    PIXWORK_TARGET_AVX2 static void Avx2(uint8_t* dst, const uint8_t* src, unsigned width) {
        const __m256i order =
            _mm256_setr_epi8(B, R, B + 4, R + 4, B + 8, R + 8, B + 12, R + 12, -1, G, -1, G + 4, -1,
                             G + 8, -1, G + 12, B, R, B + 4, R + 4, B + 8, R + 8, B + 12, R + 12,
                             -1, G, -1, G + 4, -1, G + 8, -1, G + 12);
        const __m256i red = _mm256_set1_epi16(static_cast<int16_t>(0xF800));
        const __m256i green = _mm256_set1_epi16(0x7E0), blue = _mm256_set1_epi16(0x1F);
        for (; width >= 16; width -= 16, src += 64, dst += 32) {
            const __m256i y0 = _mm256_shuffle_epi8(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)), order);
            const __m256i y1 = _mm256_shuffle_epi8(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32)), order);
            const __m256i rb = _mm256_unpacklo_epi64(y0, y1), gg = _mm256_unpackhi_epi64(y0, y1);
            const __m256i v =
                _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(rb, red),
                                                _mm256_and_si256(_mm256_srli_epi16(rb, 3), blue)),
                                _mm256_and_si256(_mm256_srli_epi16(gg, 5), green));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                                _mm256_permute4x64_epi64(v, _MM_SHUFFLE(3, 1, 2, 0)));
        }
        Ssse3(dst, src, width);
    }
#endif
};

// Three-byte pixels into GRAY8, (77 R + 150 G + 29 B) >> 8 with R at byte R and B at byte
// B (AGG's color_conv_rgb24_gray8<R, B>). The sum is at most 65280, so it fits 16 bits.
template <int R, int B> struct Rgb24ToGray8 {
    static_assert((R == 0 && B == 2) || (R == 2 && B == 0), "red and blue at the ends");
    static constexpr unsigned kSourceBytes = 3, kDestinationBytes = 1;

    static void Portable(uint8_t* dst, const uint8_t* src, unsigned width) {
        for (unsigned i = 0; i < width; ++i) {
            const uint8_t* p = src + 3 * i;
            dst[i] = static_cast<uint8_t>((p[R] * 77 + p[1] * 150 + p[B] * 29) >> 8);
        }
    }

#if defined(PIXWORK_ROWS_SSE2)
    // Sixteen grey bytes from the 16 bytes of each channel.
    static __m128i Grey(__m128i red, __m128i green, __m128i blue) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i kr = _mm_set1_epi16(77), kg = _mm_set1_epi16(150), kb = _mm_set1_epi16(29);
        const __m128i low = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(red, zero), kr),
                                        _mm_mullo_epi16(_mm_unpacklo_epi8(green, zero), kg)),
                          _mm_mullo_epi16(_mm_unpacklo_epi8(blue, zero), kb)),
            8);
        const __m128i high = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(red, zero), kr),
                                        _mm_mullo_epi16(_mm_unpackhi_epi8(green, zero), kg)),
                          _mm_mullo_epi16(_mm_unpackhi_epi8(blue, zero), kb)),
            8);
        return _mm_packus_epi16(low, high);
    }

    static void Sse2(uint8_t* dst, const uint8_t* src, unsigned width) {
        using namespace sse;
        for (; width >= 16; width -= 16, src += 48, dst += 16) {
            __m128i c[3] = {Load(src), Load(src + 16), Load(src + 32)};
            for (int step = 0; step < 4; ++step)
                Unshuffle(c[0], c[1], c[2]);
            Store(dst, Grey(c[R], c[1], c[B]));
        }
        Portable(dst, src, width);
    }
#endif

#if defined(PIXWORK_ROWS_SSSE3)
    // Each four pixels shuffled into the byte pairs (R, G) and (B, G), multiplied and added
    // pairwise by (77, 51) and (29, 99): no pair passes 128 x 255, so the signed 16-bit sums
    // never saturate, and the two of a pixel add up to 77 R + 150 G + 29 B.
    PIXWORK_TARGET_SSSE3 static void Ssse3(uint8_t* dst, const uint8_t* src, unsigned width) {
        using namespace sse;
        const __m128i order =
            _mm_setr_epi8(R, 1, B, 1, R + 3, 4, B + 3, 4, R + 6, 7, B + 6, 7, R + 9, 10, B + 9, 10);
        const __m128i weights =
            _mm_setr_epi8(77, 51, 29, 99, 77, 51, 29, 99, 77, 51, 29, 99, 77, 51, 29, 99);
        for (; width >= 16; width -= 16, src += 48, dst += 16) {
            const __m128i x0 = Load(src), x1 = Load(src + 16), x2 = Load(src + 32);
            const __m128i p0 = _mm_maddubs_epi16(_mm_shuffle_epi8(x0, order), weights);
            const __m128i p1 =
                _mm_maddubs_epi16(_mm_shuffle_epi8(_mm_alignr_epi8(x1, x0, 12), order), weights);
            const __m128i p2 =
                _mm_maddubs_epi16(_mm_shuffle_epi8(_mm_alignr_epi8(x2, x1, 8), order), weights);
            const __m128i p3 =
                _mm_maddubs_epi16(_mm_shuffle_epi8(_mm_srli_si128(x2, 4), order), weights);
            // Adjacent words add up to each pixel's sum, below 65536 (the add wraps, the
            // shift is unsigned).
            const __m128i low = _mm_srli_epi16(_mm_hadd_epi16(p0, p1), 8);
            const __m128i high = _mm_srli_epi16(_mm_hadd_epi16(p2, p3), 8);
            Store(dst, _mm_packus_epi16(low, high));
        }
        Portable(dst, src, width);
    }

    // The SSSE3 steps on 32 pixels at once, each 128-bit half holding four pixels (12 bytes
    // loaded 16 at a time, the last four pixels shifted down so as not to read past them);
    // the halves work apart, so the groups of four come out in the order 0, 2, 4, 6, 1, 3,
    // 5, 7 and are put back in order.
    PIXWORK_TARGET_AVX2 __attribute__((always_inline)) static inline __m256i
    Grey32(const uint8_t* src) {
        const __m256i order = _mm256_setr_epi8(R, 1, B, 1, R + 3, 4, B + 3, 4, R + 6, 7, B + 6, 7,
                                               R + 9, 10, B + 9, 10, R, 1, B, 1, R + 3, 4, B + 3, 4,
                                               R + 6, 7, B + 6, 7, R + 9, 10, B + 9, 10);
        const __m256i weights =
            _mm256_setr_epi8(77, 51, 29, 99, 77, 51, 29, 99, 77, 51, 29, 99, 77, 51, 29, 99, 77, 51,
                             29, 99, 77, 51, 29, 99, 77, 51, 29, 99, 77, 51, 29, 99);
        const __m256i groups = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
        __m256i sums[4];
        for (int k = 0; k < 4; ++k) {
            const __m128i low = sse::Load(src + 24 * k);
            const __m128i high = k < 3 ? sse::Load(src + 24 * k + 12)
                                       : _mm_srli_si128(sse::Load(src + 24 * k + 8), 4);
            const __m256i pixels = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
            sums[k] = _mm256_maddubs_epi16(_mm256_shuffle_epi8(pixels, order), weights);
        }
        const __m256i first = _mm256_srli_epi16(_mm256_hadd_epi16(sums[0], sums[1]), 8);
        const __m256i second = _mm256_srli_epi16(_mm256_hadd_epi16(sums[2], sums[3]), 8);
        return _mm256_permutevar8x32_epi32(_mm256_packus_epi16(first, second), groups);
    }

    // A row of more grey bytes than the caches keep is written around them (streaming
    // stores from the first 32-byte boundary): the destination is then not read in first,
    // and the source, three times as large, keeps the cache.
    static constexpr unsigned kStreamPixels = 1u << 20;

    PIXWORK_TARGET_AVX2 static void Avx2(uint8_t* dst, const uint8_t* src, unsigned width) {
        if (width >= kStreamPixels) {
            const unsigned head = (32 - reinterpret_cast<uintptr_t>(dst) % 32) % 32;
            Portable(dst, src, head);
            dst += head;
            src += 3 * head;
            width -= head;
            for (; width >= 32; width -= 32, src += 96, dst += 32)
                _mm256_stream_si256(reinterpret_cast<__m256i*>(dst), Grey32(src));
            _mm_sfence();
        }
        for (; width >= 32; width -= 32, src += 96, dst += 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), Grey32(src));
        Ssse3(dst, src, width);
    }
#endif
};

// The row ConvertRows runs for an AGG functor.
template <class Agg> struct Accelerated { using type = Agg; };
template <> struct Accelerated<agg::color_conv_rgb24_rgba32<1, 2, 3, 0>> {
    using type = FastRow<agg::color_conv_rgb24_rgba32<1, 2, 3, 0>, Rgb24ToRgba32Ordered<1, 0>>;
};
template <> struct Accelerated<agg::color_conv_rgb24_rgba32<0, 1, 2, 3>> {
    using type = FastRow<agg::color_conv_rgb24_rgba32<0, 1, 2, 3>, Rgb24ToRgba32Ordered<0, 3>>;
};
template <> struct Accelerated<agg::color_conv_rgba32_rgb24<1, 2, 3>> {
    using type = FastRow<agg::color_conv_rgba32_rgb24<1, 2, 3>, Rgba32ToRgb24Ordered<1>>;
};
template <> struct Accelerated<agg::color_conv_rgba32_rgb24<0, 1, 2>> {
    using type = FastRow<agg::color_conv_rgba32_rgb24<0, 1, 2>, Rgba32ToRgb24Ordered<0>>;
};
template <int R, int G, int B> struct Accelerated<agg::color_conv_rgba32_rgb565<R, G, B>> {
    using type = FastRow<agg::color_conv_rgba32_rgb565<R, G, B>, Rgba32ToRgb565<R, G, B>>;
};
template <int R, int B> struct Accelerated<agg::color_conv_rgb24_gray8<R, B>> {
    using type = FastRow<agg::color_conv_rgb24_gray8<R, B>, Rgb24ToGray8<R, B>>;
};

} // namespace detail
} // namespace Pixwork
