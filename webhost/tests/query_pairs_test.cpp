#include "query_pairs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

// Reads the whole list, empty names included, up to its final terminator: the list ends
// where a name is empty and nothing follows but the terminator of its value.
Pairs ReadAll(const wchar_t* list, size_t count) {
    Pairs pairs;
    const wchar_t* p = list;
    for (size_t i = 0; i < count; ++i) {
        std::wstring name = p;
        p += name.size() + 1;
        std::wstring value = p;
        p += value.size() + 1;
        pairs.emplace_back(std::move(name), std::move(value));
    }
    return pairs;
}

// Pairs as the look-up walk sees them: up to the first empty name.
Pairs ReadWalk(const wchar_t* list) {
    Pairs pairs;
    const wchar_t* p = list;
    while (*p) {
        std::wstring name = p;
        p += name.size() + 1;
        std::wstring value = p;
        p += value.size() + 1;
        pairs.emplace_back(std::move(name), std::move(value));
    }
    return pairs;
}

struct DecodeCase {
    const wchar_t* address;
    Pairs pairs;
};

class QueryDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(QueryDecodeTest, GivesThePairs) {
    const DecodeCase& c = GetParam();
    std::unique_ptr<wchar_t[]> list = DecodeQueryPairs(c.address);
    ASSERT_TRUE(list);
    EXPECT_EQ(ReadWalk(list.get()), c.pairs);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QueryDecodeTest,
    ::testing::Values(
        DecodeCase{L"page.html?a=1&b=two+words", {{L"a", L"1"}, {L"b", L"two words"}}},
        DecodeCase{L"x?name=%41%62", {{L"name", L"Ab"}}}, DecodeCase{L"x?a=%00", {{L"a", L"%"}}},
        DecodeCase{L"x?a=%zz", {{L"a", L"%"}}}, DecodeCase{L"x?a=%4", {{L"a", L"%4"}}},
        DecodeCase{L"x?a=%", {{L"a", L"%"}}}, DecodeCase{L"x?a&b=1", {{L"a&b", L"1"}}},
        DecodeCase{L"x?a=1&&b=2", {{L"a", L"1"}, {L"&b", L"2"}}}, DecodeCase{L"x?a", {{L"a", L""}}},
        DecodeCase{L"x?a=", {{L"a", L""}}}, DecodeCase{L"x?a+b=c+d", {{L"a+b", L"c d"}}},
        DecodeCase{L"x?a=1#top", {{L"a", L"1#top"}}}, DecodeCase{L"x?a=b?c", {{L"a", L"b?c"}}},
        DecodeCase{L"x?a=%C3%A9", {{L"a", L"\u00C3\u00A9"}}},
        DecodeCase{L"x?a=%fF%Ff", {{L"a", L"\u00FF\u00FF"}}},
        DecodeCase{L"x?%41=%41", {{L"%41", L"A"}}}, DecodeCase{L"x?a=1&", {{L"a", L"1"}}},
        DecodeCase{L"x", {}}, DecodeCase{L"x?", {}}, DecodeCase{L"", {}},
        DecodeCase{L"x?=1&b=2", {}}));

TEST(QueryDecode, EmptyFirstNameKeepsTheRestOfTheList) {
    std::unique_ptr<wchar_t[]> list = DecodeQueryPairs(L"x?=1&b=2");
    EXPECT_EQ(ReadAll(list.get(), 2), (Pairs{{L"", L"1"}, {L"b", L"2"}}));
    EXPECT_EQ(FindQueryParam(list.get(), L"b"), nullptr);
}

TEST(QueryDecode, NullAddressIsEmpty) {
    std::unique_ptr<wchar_t[]> list = DecodeQueryPairs(nullptr);
    ASSERT_TRUE(list);
    EXPECT_EQ(list[0], L'\0');
}

// The worst cases of the list's length against the address's: the sanitizers of the
// native tree catch a list written past its buffer.
TEST(QueryDecode, LongestListsFitTheirBuffer) {
    const wchar_t* addresses[] = {L"?",      L"?a",     L"?=",         L"?&",  L"?=&=&=&",
                                  L"?a&b&c", L"?a=&b=", L"?%",         L"?%%", L"?+",
                                  L"???",    L"?=%4",   L"?a=b&c=d&e", L"?=="};
    for (const wchar_t* a : addresses) {
        std::unique_ptr<wchar_t[]> list = DecodeQueryPairs(a);
        ASSERT_TRUE(list) << a;
    }
    std::unique_ptr<wchar_t[]> list = DecodeQueryPairs(L"?a&b&c");
    EXPECT_EQ(ReadWalk(list.get()), (Pairs{{L"a&b&c", L""}}));
    list = DecodeQueryPairs(L"?=&=&=&");
    EXPECT_EQ(ReadAll(list.get(), 3), (Pairs{{L"", L""}, {L"", L""}, {L"", L""}}));
}

TEST(QueryLookup, ExactCaseSensitiveFirstWins) {
    std::unique_ptr<wchar_t[]> list = DecodeQueryPairs(L"p?key=one&Key=two&key=three&k=4");
    ASSERT_NE(FindQueryParam(list.get(), L"key"), nullptr);
    EXPECT_STREQ(FindQueryParam(list.get(), L"key"), L"one");
    EXPECT_STREQ(FindQueryParam(list.get(), L"Key"), L"two");
    EXPECT_STREQ(FindQueryParam(list.get(), L"k"), L"4");
    EXPECT_EQ(FindQueryParam(list.get(), L"ke"), nullptr);
    EXPECT_EQ(FindQueryParam(list.get(), L"KEY"), nullptr);
    EXPECT_EQ(FindQueryParam(list.get(), L"one"), nullptr);
    EXPECT_EQ(FindQueryParam(list.get(), L""), nullptr);
}

TEST(QueryLookup, EmptyValueIsFoundAsEmpty) {
    std::unique_ptr<wchar_t[]> list = DecodeQueryPairs(L"x?a&b=2");
    ASSERT_NE(FindQueryParam(list.get(), L"a&b"), nullptr);
    EXPECT_STREQ(FindQueryParam(list.get(), L"a&b"), L"2");
    list = DecodeQueryPairs(L"x?a=&b=2");
    ASSERT_NE(FindQueryParam(list.get(), L"a"), nullptr);
    EXPECT_STREQ(FindQueryParam(list.get(), L"a"), L"");
    EXPECT_STREQ(FindQueryParam(list.get(), L"b"), L"2");
}

TEST(QueryLookup, NullListOrNameGivesNull) {
    std::unique_ptr<wchar_t[]> list = DecodeQueryPairs(L"x?a=1");
    EXPECT_EQ(FindQueryParam(nullptr, L"a"), nullptr);
    EXPECT_EQ(FindQueryParam(list.get(), nullptr), nullptr);
}

} // namespace
