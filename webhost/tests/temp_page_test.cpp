/*
 * Checks how a tick count becomes a page file name. FirstTempPageNumber turns milliseconds into a
 * start number, and MakeTempPagePath reduces a number modulo 100000 and appends the name to the
 * folder. It has to stay within the given buffer size, even when it refuses.
 */
#include "temp_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TempPageName, NumberWithoutLeadingZerosModuloTheNameSpace) {
    const struct {
        uint32_t n;
        const wchar_t* path;
    } cases[] = {
        {0, L"T\\bhp0.html"},
        {7, L"T\\bhp7.html"},
        {123, L"T\\bhp123.html"},
        {99999, L"T\\bhp99999.html"},
        {100000, L"T\\bhp0.html"},
        {123456, L"T\\bhp23456.html"},
        {4294967295u, L"T\\bhp67295.html"},
    };
    for (const auto& c : cases) {
        wchar_t path[64];
        ASSERT_TRUE(MakeTempPagePath(path, 64, L"T\\", c.n)) << c.n;
        EXPECT_STREQ(path, c.path) << c.n;
    }
}

// The division drops the remainder, so 12399 gives 123. The largest tick gives 42949672, which
// MakeTempPagePath would then shorten to 49672.
TEST(TempPageName, FirstNumberIsTenthsOfASecond) {
    EXPECT_EQ(FirstTempPageNumber(0), 0u);
    EXPECT_EQ(FirstTempPageNumber(99), 0u);
    EXPECT_EQ(FirstTempPageNumber(12399), 123u);
    EXPECT_EQ(FirstTempPageNumber(4294967295u), 42949672u);
}

TEST(TempPageName, PathThatDoesNotFitIsRefusedWithinTheBuffer) {
    // "ab\" + "bhp99999.html" + terminator: 17 characters.
    wchar_t path[20];
    for (wchar_t& c : path)
        c = L'#';
    EXPECT_TRUE(MakeTempPagePath(path, 17, L"ab\\", 99999));
    EXPECT_STREQ(path, L"ab\\bhp99999.html");
    // The character after the stated size must keep its mark.
    EXPECT_EQ(path[17], L'#');

    for (wchar_t& c : path)
        c = L'#';
    // One character short: the result is an empty string, not a cut-off name.
    EXPECT_FALSE(MakeTempPagePath(path, 16, L"ab\\", 99999));
    EXPECT_EQ(path[0], L'\0');
    EXPECT_EQ(path[16], L'#');

    EXPECT_FALSE(MakeTempPagePath(path, 0, L"ab\\", 1));
    EXPECT_FALSE(MakeTempPagePath(path, 20, nullptr, 1));
    EXPECT_EQ(path[0], L'\0');
}

TEST(TempPageName, LongestNameIsThirteenCharacters) {
    // "bhp", five digits and ".html" make 13; the extra place is for the terminator.
    wchar_t path[kTempPageNameMax + 1];
    EXPECT_TRUE(MakeTempPagePath(path, kTempPageNameMax + 1, L"", 99999));
    EXPECT_EQ(std::wstring(path).size(), kTempPageNameMax);
}

} // namespace
