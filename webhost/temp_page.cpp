#include "temp_page.h"

#include <cwchar>

bool MakeTempPagePath(wchar_t* dst, size_t dstCount, const wchar_t* folder, uint32_t n) {
    if (!dst || dstCount == 0)
        return false;
    dst[0] = L'\0';
    if (!folder)
        return false;

    wchar_t name[kTempPageNameMax + 1];
    size_t len = 0;
    for (const char* s = "bhp"; *s; ++s)
        name[len++] = static_cast<wchar_t>(*s);
    wchar_t digits[5];
    size_t count = 0;
    uint32_t v = n % kTempPageNumbers;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (count > 0)
        name[len++] = digits[--count];
    for (const char* s = ".html"; *s; ++s)
        name[len++] = static_cast<wchar_t>(*s);
    name[len] = L'\0';

    const size_t folderLen = std::wcslen(folder);
    if (folderLen + len + 1 > dstCount)
        return false;
    std::wmemcpy(dst, folder, folderLen);
    std::wmemcpy(dst + folderLen, name, len + 1);
    return true;
}
