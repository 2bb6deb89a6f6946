#include "route_text.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

std::wstring Entry(int number, double lat, double lon, const wchar_t* name, size_t outChars = 128) {
    std::wstring buffer(outChars + 8, L'#');
    const size_t n = FormatRouteEntry(&buffer[0], outChars, number, lat, lon, name);
    EXPECT_EQ(buffer[n], L'\0');
    EXPECT_EQ(n, std::wcslen(buffer.c_str()));
    EXPECT_EQ(buffer[outChars], L'#') << "wrote past the buffer";
    return buffer.substr(0, n);
}

struct EntryCase {
    int number;
    double lat;
    double lon;
    const wchar_t* name;
    const wchar_t* expected;
};

TEST(RouteEntryText, FormatsNumberCoordinatesLettersAndName) {
    const EntryCase cases[] = {
        {1, 10.5, -20.25, L"", L"01: 10.500000 N, 20.250000 W"},
        {1, 10.5, -20.25, nullptr, L"01: 10.500000 N, 20.250000 W"},
        {100, 1.0, 2.0, L"", L"100: 1.000000 N, 2.000000 E"},
        {7, -33.9, 151.2, L"Sydney", L"07: 33.900000 S, 151.200000 E (Sydney)"},
        {12, 0.0, 0.0, L"", L"12: 0.000000 N, 0.000000 E"},
        // Negative zero is zero: no minus sign, and the letters of zero.
        {2, -0.0, -0.0, L"", L"02: 0.000000 N, 0.000000 E"},
        // Strictly below zero is south or west, even when it prints as zero.
        {3, -1e-9, -4e-7, L"", L"03: 0.000000 S, 0.000000 W"},
        {4, 89.9999996, -179.9999996, L"", L"04: 90.000000 N, 180.000000 W"},
        {5, 45.5, -73.25, L"Montr\u00e9al", L"05: 45.500000 N, 73.250000 W (Montr\u00e9al)"},
    };
    for (const EntryCase& c : cases)
        EXPECT_EQ(Entry(c.number, c.lat, c.lon, c.name), c.expected) << c.expected;
}

TEST(RouteEntryText, LongTextsAreCutAt127Characters) {
    const std::wstring prefix = L"01: 10.500000 N, 20.250000 W";
    // A name that just fits keeps its closing bracket; one character more loses it.
    const std::wstring fits(kRouteEntryMaxChars - prefix.size() - 3, L'a');
    EXPECT_EQ(Entry(1, 10.5, -20.25, fits.c_str()), prefix + L" (" + fits + L")");
    const std::wstring longer = fits + L"b";
    EXPECT_EQ(Entry(1, 10.5, -20.25, longer.c_str()), prefix + L" (" + longer);

    const std::wstring huge(300, L'x');
    const std::wstring cut = Entry(1, 10.5, -20.25, huge.c_str());
    EXPECT_EQ(cut.size(), kRouteEntryMaxChars);
    EXPECT_EQ(cut.substr(0, prefix.size() + 2), prefix + L" (");

    // Coordinates far outside the globe are cut as well, never written past the text.
    const std::wstring wide = Entry(1, 1e300, -1e300, L"name");
    EXPECT_EQ(wide.size(), kRouteEntryMaxChars);
    EXPECT_EQ(wide.substr(0, 6), L"01: 10");
}

TEST(RouteEntryText, SmallBuffersAreCutAndTerminated) {
    EXPECT_EQ(Entry(1, 10.5, -20.25, L"Lyon", 10), L"01: 10.50");
    EXPECT_EQ(Entry(1, 10.5, -20.25, L"Lyon", 1), L"");
    wchar_t untouched = L'#';
    EXPECT_EQ(FormatRouteEntry(&untouched, 0, 1, 1.0, 1.0, L""), 0u);
    EXPECT_EQ(untouched, L'#');
}

} // namespace

namespace {

TEST(RouteLengthText, OneDecimalWithPoint) {
    const struct {
        double km;
        const wchar_t* expected;
    } cases[] = {{0.0, L"0.0"},        {2.5, L"2.5"},          {0.04, L"0.0"},
                 {0.05000001, L"0.1"}, {12345.67, L"12345.7"}, {1e300, nullptr}};
    for (const auto& c : cases) {
        wchar_t text[512];
        const size_t n = FormatRouteLength(text, 512, c.km);
        if (c.expected != nullptr)
            EXPECT_STREQ(text, c.expected);
        else
            EXPECT_EQ(n, 303u); // 301 digits, the point and one decimal
    }
    wchar_t small[4];
    EXPECT_EQ(FormatRouteLength(small, 4, 12345.67), 3u);
    EXPECT_STREQ(small, L"123");
}

} // namespace
