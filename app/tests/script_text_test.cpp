// Call texts of the script bridge and parsing of the page's answers.
#include "script_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cwchar>
#include <string>

namespace {

TEST(CallText, WritesTheNumberFormatsOfEachCall) {
    struct Case {
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {MoveToCallText(45.5, -73.25), "moveTo(45.500000, -73.250000);"},
        {MoveToCallText(2.0 / 3.0, -1.0 / 3.0), "moveTo(0.666667, -0.333333);"},
        {AddMarkerCallText(1.5, -0.25), "addMarker(1.50000000000000, -0.25000000000000);"},
        {AddMarkerCallText(2.0 / 3.0, 179.999999999999999),
         "addMarker(0.66666666666667, 180.00000000000000);"},
        {AddLineCallText(10.5, -20.25, 0.0, 180.0),
         "addLine(10.50000000000000, -20.25000000000000, 0.00000000000000, 180.00000000000000);"},
        {GetDistanceCallText(48.8566, 2.3522, 45.764, 4.8357),
         "getDistance(48.85660000000000, 2.35220000000000, 45.76400000000000, 4.83570000000000);"},
        {GetLocationCallText("http://names.test.example", 45.7640001, -4.8357),
         "getLocation(\"http://names.test.example/"
         "findNearbyPlaceName?lat=45.764000&lng=-4.835700\");"},
        {kSetHybridMapCall, "setHybridMap();"},
        {kSetNormalMapCall, "setNormalMap();"},
        {kClearMarkersCall, "clearMarkers();"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected);

    EXPECT_EQ(GetPointCallText(12, 34), L"getPoint(12, 34);");
    EXPECT_EQ(GetPointCallText(-1, -1), L"getPoint(-1, -1);");
    EXPECT_EQ(GetPointCallText(0, 65535), L"getPoint(0, 65535);");
}

TEST(CallText, IsCutToTheBuffer) {
    const std::string base = "http://" + std::string(600, 'a') + ".example";
    const std::string location = GetLocationCallText(base.c_str(), 1.0, 2.0);
    EXPECT_EQ(location.size(), kScriptTextChars - 1);
    EXPECT_EQ(location.substr(0, 20), "getLocation(\"http://");

    // 1e300 with 14 decimals takes 316 characters: the four of them do not fit.
    const std::string line = AddLineCallText(1e300, -1e300, 1e300, 1e300);
    EXPECT_EQ(line.size(), kScriptTextChars - 1);
    EXPECT_EQ(line.substr(0, 9), "addLine(1");
}

double Number(const wchar_t* text) {
    return ParseScriptNumber(text);
}

TEST(AnswerParsing, TakesTheLeadingDecimalNumber) {
    struct Case {
        const wchar_t* text;
        double expected;
    };
    const Case cases[] = {
        {L"2500", 2500.0},
        {L"-73.25", -73.25},
        {L"  \t12.5xyz", 12.5},
        {L"+5", 5.0},
        {L".5", 0.5},
        {L"5.", 5.0},
        {L"1e3", 1000.0},
        {L"2.5E-1;", 0.25},
        {L"7e", 7.0},
        {L"45.5;-73.25", 45.5},
        {L"1,5", 1.0},
        {L"", 0.0},
        {L"abc", 0.0},
        {L"-", 0.0},
        {L".", 0.0},
        {L"NaN", 0.0},
        {L"Infinity", 0.0},
        {L"1e999", 0.0},
        {L"123456789.987654321", 123456789.987654321},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Number(c.text), c.expected) << ::testing::PrintToString(std::wstring(c.text));
    EXPECT_EQ(Number(nullptr), 0.0);
}

TEST(AnswerParsing, GivesDistancesInKilometres) {
    EXPECT_DOUBLE_EQ(ParseDistanceKm(L"2500"), 2.5);
    EXPECT_DOUBLE_EQ(ParseDistanceKm(L"392215.48913"), 392.21548913);
    EXPECT_EQ(ParseDistanceKm(L""), 0.0);
    EXPECT_EQ(ParseDistanceKm(L"undefined"), 0.0);
    EXPECT_EQ(ParseDistanceKm(nullptr), 0.0);
}

TEST(AnswerParsing, TakesAPointOnlyFromATextWithASemicolon) {
    struct Case {
        const wchar_t* text;
        bool stored;
        double lat, lon;
    };
    const Case cases[] = {
        {L"45.5;-73.25", true, 45.5, -73.25},
        {L"-33.868820000000014;151.20929000000001", true, -33.868820000000014, 151.20929000000001},
        {L"1;2;3", true, 1.0, 2.0},
        {L"nope;", true, 0.0, 0.0},
        {L"45.5", false, 9.0, 9.0},
        {L"", false, 9.0, 9.0},
        {nullptr, false, 9.0, 9.0},
    };
    for (const Case& c : cases) {
        double lat = 9.0, lon = 9.0;
        EXPECT_EQ(ParsePointAnswer(c.text, &lat, &lon), c.stored);
        EXPECT_EQ(lat, c.lat);
        EXPECT_EQ(lon, c.lon);
    }
}

TEST(AnswerParsing, TakesTheFirstPlaceName) {
    const std::wstring longName(200, L'n');
    const std::wstring longAnswer = L"<name>" + longName + L"</name>";
    struct Case {
        const wchar_t* text;
        bool read;
        std::wstring name;
    };
    const Case cases[] = {
        {L"<geonames><geoname><name>Lyon</name><lat>45.7</lat></geoname>"
         L"<geoname><name>Villeurbanne</name></geoname></geonames>",
         true, L"Lyon"},
        {L"<geonames><toponymName>x</toponymName></geonames>", true, L""},
        {L"</name><name>Lyon</name>", true, L""},
        {L"<name>Lyon", true, L""},
        {L"<name></name>", true, L""},
        {L"<name>Saint-&#201;tienne &amp; co</name>", true, L"Saint-&#201;tienne &amp; co"},
        {longAnswer.c_str(), true, longName.substr(0, 127)},
        {L"", false, L"caller's"},
        {nullptr, false, L"caller's"},
    };
    for (const Case& c : cases) {
        wchar_t name[kPlaceNameChars];
        std::wcscpy(name, L"caller's");
        EXPECT_EQ(ParsePlaceName(c.text, name, kPlaceNameChars), c.read);
        EXPECT_EQ(std::wstring(name), c.name);
    }
}

// With a locale whose decimal separator is a comma, texts and answers still use '.'.
TEST(CallText, IgnoresTheLocale) {
    const char* const candidates[] = {"de_DE.UTF-8",         "de_DE.utf8", "de_DE", "fr_FR.UTF-8",
                                      "German_Germany.1252", "German",     "deu"};
    bool commaLocale = false;
    for (const char* name : candidates) {
        if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',') {
            commaLocale = true;
            break;
        }
    }
    EXPECT_EQ(AddMarkerCallText(1.5, -0.25), "addMarker(1.50000000000000, -0.25000000000000);");
    EXPECT_EQ(MoveToCallText(45.5, -73.25), "moveTo(45.500000, -73.250000);");
    double lat = 0, lon = 0;
    EXPECT_TRUE(ParsePointAnswer(L"45.5;-73.25", &lat, &lon));
    EXPECT_EQ(lat, 45.5);
    EXPECT_EQ(lon, -73.25);
    EXPECT_DOUBLE_EQ(ParseDistanceKm(L"2500.5"), 2.5005);
    std::setlocale(LC_ALL, "C");
    if (!commaLocale)
        std::printf("note: no locale with a decimal comma here; checked in the C locale\n");
}

} // namespace
