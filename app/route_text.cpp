#include "route_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Appends the text [text, end) to out at *used, within capacity - 1 characters.
void Append(char* out, size_t capacity, size_t* used, const char* text, const char* end) {
    for (; text != end && *used + 1 < capacity; ++text)
        out[(*used)++] = *text;
}

void Append(char* out, size_t capacity, size_t* used, const char* text) {
    const char* end = text;
    while (*end != '\0')
        ++end;
    Append(out, capacity, used, text, end);
}

// Appends value as "%.<decimals>f" writes it in the C locale.
void AppendFixed(char* out, size_t capacity, size_t* used, double value, int decimals) {
    char number[400]; // the largest double with 6 decimals takes 317 characters
    const std::to_chars_result r =
        std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, decimals);
    if (r.ec == std::errc())
        Append(out, capacity, used, number, r.ptr);
}

size_t Widen(wchar_t* out, size_t limit, const char* text, size_t length) {
    size_t n = 0;
    for (; n < length && n < limit; ++n)
        out[n] = static_cast<wchar_t>(static_cast<unsigned char>(text[n]));
    return n;
}

// The absolute value and the hemisphere letter; -0.0 is zero, not a southern or western value.
void AppendCoordinate(char* out, size_t capacity, size_t* used, double value, char positive,
                      char negative) {
    const char letter[3] = {' ', value < 0.0 ? negative : positive, '\0'};
    AppendFixed(out, capacity, used, std::fabs(value), 6);
    Append(out, capacity, used, letter);
}

} // namespace

size_t FormatRouteEntry(wchar_t* out, size_t outChars, int number, double latitude,
                        double longitude, const wchar_t* name) {
    if (outChars == 0)
        return 0;
    const size_t limit = outChars - 1 < kRouteEntryMaxChars ? outChars - 1 : kRouteEntryMaxChars;

    char text[kRouteEntryMaxChars + 1];
    size_t used = 0;
    char numberText[16];
    std::snprintf(numberText, sizeof numberText, "%02d: ", number);
    Append(text, sizeof text, &used, numberText);
    AppendCoordinate(text, sizeof text, &used, latitude, 'N', 'S');
    Append(text, sizeof text, &used, ", ");
    AppendCoordinate(text, sizeof text, &used, longitude, 'E', 'W');

    size_t n = Widen(out, limit, text, used);
    if (name != nullptr && name[0] != L'\0') {
        for (const wchar_t* p = L" ("; *p != L'\0' && n < limit; ++p)
            out[n++] = *p;
        for (const wchar_t* p = name; *p != L'\0' && n < limit; ++p)
            out[n++] = *p;
        if (n < limit)
            out[n++] = L')';
    }
    out[n] = L'\0';
    return n;
}

size_t FormatRouteLength(wchar_t* out, size_t outChars, double kilometres) {
    if (outChars == 0)
        return 0;
    char text[400];
    size_t used = 0;
    AppendFixed(text, sizeof text, &used, kilometres, 1);
    const size_t n = Widen(out, outChars - 1, text, used);
    out[n] = L'\0';
    return n;
}
