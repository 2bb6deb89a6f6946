// The vector level of the library's own conversion rows.
#include "fast_rows.h"

#if defined(PIXWORK_ROWS_SSE2) && defined(__GNUC__)
#include <cpuid.h>
#endif

namespace Pixwork {
namespace detail {

namespace {

#if defined(PIXWORK_ROWS_SSSE3)
// AVX2 needs the processor's instructions and the system's saving of the 256-bit registers.
bool HasAvx2() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || (c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0)
        return false;
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 6) != 6) // XMM and YMM state
        return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2) != 0;
}
#endif

RowLevel Detect() {
#if defined(PIXWORK_ROWS_SSSE3)
    if (HasAvx2())
        return RowLevel::Avx2;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) && (c & bit_SSSE3) != 0)
        return RowLevel::Ssse3;
#endif
#if defined(PIXWORK_ROWS_SSE2)
    return RowLevel::Sse2;
#else
    return RowLevel::Portable;
#endif
}

RowLevel& Active() {
    static RowLevel level = DetectedRowLevel();
    return level;
}

} // namespace

RowLevel DetectedRowLevel() {
    static const RowLevel detected = Detect();
    return detected;
}

RowLevel ActiveRowLevel() {
    return Active();
}

void SetRowLevel(RowLevel level) {
    const RowLevel detected = DetectedRowLevel();
    Active() = static_cast<int>(level) < static_cast<int>(detected) ? level : detected;
}

} // namespace detail
} // namespace Pixwork
