#include "script_text.h"

#include <charconv>
#include <cstring>
#include <cwchar>

const char kSetHybridMapCall[] = "setHybridMap();";
const char kSetNormalMapCall[] = "setNormalMap();";
const char kClearMarkersCall[] = "clearMarkers();";

namespace {

// Appends value as printf's "%.<decimals>f" writes it in the C locale. to_chars is exact
// and never looks at the locale.
void AppendFixed(std::string& out, double value, int decimals) {
    char buffer[400]; // the largest double with 14 decimals takes 325 characters
    std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (r.ec == std::errc())
        out.append(buffer, r.ptr);
}

void CutCallText(std::string& text) {
    if (text.size() > kScriptTextChars - 1)
        text.resize(kScriptTextChars - 1);
}

// name(v0, v1, ...); with every value written with the given decimals.
std::string CallText(const char* name, const double* values, int count, int decimals) {
    std::string text = name;
    text += '(';
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ", ";
        AppendFixed(text, values[i], decimals);
    }
    text += ");";
    CutCallText(text);
    return text;
}

bool IsSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

const wchar_t* Find(const wchar_t* text, const wchar_t* what) {
    return std::wcsstr(text, what);
}

} // namespace

std::string MoveToCallText(double lat, double lon) {
    const double values[] = {lat, lon};
    return CallText("moveTo", values, 2, 6);
}

std::string AddMarkerCallText(double lat, double lon) {
    const double values[] = {lat, lon};
    return CallText("addMarker", values, 2, 14);
}

std::string AddLineCallText(double lat0, double lon0, double lat1, double lon1) {
    const double values[] = {lat0, lon0, lat1, lon1};
    return CallText("addLine", values, 4, 14);
}

std::string GetDistanceCallText(double lat0, double lon0, double lat1, double lon1) {
    const double values[] = {lat0, lon0, lat1, lon1};
    return CallText("getDistance", values, 4, 14);
}

std::string GetLocationCallText(const char* placeNameBase, double lat, double lon) {
    std::string text = "getLocation(\"";
    if (placeNameBase != nullptr)
        text += placeNameBase;
    text += "/findNearbyPlaceName?lat=";
    AppendFixed(text, lat, 6);
    text += "&lng=";
    AppendFixed(text, lon, 6);
    text += "\");";
    CutCallText(text);
    return text;
}

std::wstring GetPointCallText(int x, int y) {
    wchar_t buffer[kScriptTextChars];
    int n = std::swprintf(buffer, kScriptTextChars, L"getPoint(%d, %d);", x, y);
    if (n < 0)
        return std::wstring();
    return std::wstring(buffer);
}

double ParseScriptNumber(const wchar_t* text) {
    if (text == nullptr)
        return 0.0;
    const wchar_t* p = text;
    while (IsSpace(*p))
        ++p;
    // Collect the number's characters as bytes; from_chars takes no '+' and no locale.
    std::string number;
    if (*p == L'+' || *p == L'-') {
        if (*p == L'-')
            number += '-';
        ++p;
    }
    size_t digits = 0;
    for (; IsDigit(*p); ++p, ++digits)
        number += static_cast<char>(*p);
    if (*p == L'.') {
        number += '.';
        for (++p; IsDigit(*p); ++p, ++digits)
            number += static_cast<char>(*p);
    }
    if (digits == 0)
        return 0.0;
    if (*p == L'e' || *p == L'E') {
        const wchar_t* q = p + 1;
        std::string exponent = "e";
        if (*q == L'+' || *q == L'-')
            exponent += static_cast<char>(*q++);
        if (IsDigit(*q)) {
            for (; IsDigit(*q); ++q)
                exponent += static_cast<char>(*q);
            number += exponent;
        }
    }
    double value = 0.0;
    std::from_chars_result r = std::from_chars(number.data(), number.data() + number.size(), value);
    if (r.ec != std::errc())
        return 0.0;
    return value;
}

double ParseDistanceKm(const wchar_t* text) {
    return ParseScriptNumber(text) / 1000.0;
}

bool ParsePointAnswer(const wchar_t* text, double* lat, double* lon) {
    if (text == nullptr || lat == nullptr || lon == nullptr)
        return false;
    const wchar_t* semicolon = std::wcschr(text, L';');
    if (semicolon == nullptr)
        return false;
    *lat = ParseScriptNumber(text);
    *lon = ParseScriptNumber(semicolon + 1);
    return true;
}

bool ParsePlaceName(const wchar_t* text, wchar_t* name, size_t nameChars) {
    if (text == nullptr || text[0] == L'\0' || name == nullptr || nameChars == 0)
        return false;
    name[0] = L'\0';
    const wchar_t* startTag = Find(text, L"<name>");
    const wchar_t* end = Find(text, L"</name>");
    if (startTag == nullptr || end == nullptr)
        return true;
    const wchar_t* start = startTag + 6;
    if (end < start)
        return true;
    size_t count = static_cast<size_t>(end - start);
    if (count > nameChars - 1)
        count = nameChars - 1;
    std::wmemcpy(name, start, count);
    name[count] = L'\0';
    return true;
}
