#include "widen.h"

size_t WidenText(wchar_t* dst, size_t dstCount, const char* src) {
    if (dstCount == 0)
        return 0;
    size_t n = 0;
    for (; src[n] != '\0' && n + 1 < dstCount; ++n)
        dst[n] = static_cast<wchar_t>(static_cast<unsigned char>(src[n]));
    dst[n] = L'\0';
    return n;
}
