// The ellipsoid and datum tables and the angle constants.
#include "geo/reference_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

int FindDatum(const char* name) {
    for (int i = 0; DatumTable[i].Name; ++i)
        if (std::strcmp(DatumTable[i].Name, name) == 0)
            return i;
    return -1;
}

TEST(GeoTables, EllipsoidTableRows) {
    EXPECT_STREQ(EllipsoidTable[0].Name, "Airy 1830");
    EXPECT_EQ(EllipsoidTable[0].SemiMajorAxis, 6377563.396);
    EXPECT_STREQ(EllipsoidTable[17].Name, "International 1924");
    EXPECT_EQ(EllipsoidTable[17].InverseFlattening, 297.0);
    EXPECT_STREQ(EllipsoidTable[26].Name, "WGS84");
    EXPECT_EQ(EllipsoidTable[26].SemiMajorAxis, 6378137.0);
    EXPECT_EQ(EllipsoidTable[26].InverseFlattening, 298.257223563);
    // GRS67 and GRS75 come from their semi-minor axes.
    EXPECT_STREQ(EllipsoidTable[19].Name, "GRS67");
    EXPECT_DOUBLE_EQ(EllipsoidTable[19].InverseFlattening, 6378160.0 / (6378160.0 - 6356774.516));
    EXPECT_STREQ(EllipsoidTable[20].Name, "GRS75");
    EXPECT_DOUBLE_EQ(EllipsoidTable[20].InverseFlattening, 6378140.0 / (6378140.0 - 6356755.288));
    EXPECT_NEAR(EllipsoidTable[19].InverseFlattening, 298.2471662, 1e-6);
    for (const EllipsoidRecord& e : EllipsoidTable) {
        EXPECT_GT(e.SemiMajorAxis, 6377000.0) << e.Name;
        EXPECT_LT(e.SemiMajorAxis, 6378400.0) << e.Name;
        EXPECT_GT(e.InverseFlattening, 290.0) << e.Name;
        EXPECT_LT(e.InverseFlattening, 301.0) << e.Name;
    }
}

TEST(GeoTables, DatumTableHas122NamedRowsAndAZeroEndRow) {
    int named = 0;
    while (DatumTable[named].Name)
        ++named;
    EXPECT_EQ(named, kDatumCount);
    const DatumRecord& end = DatumTable[kDatumCount];
    EXPECT_EQ(end.Name, nullptr);
    EXPECT_EQ(end.EllipsoidIndex, 0);
    EXPECT_EQ(end.DeltaX, 0.0);
    EXPECT_EQ(end.DeltaY, 0.0);
    EXPECT_EQ(end.DeltaZ, 0.0);

    std::set<std::string> names;
    for (int i = 0; i < kDatumCount; ++i) {
        EXPECT_GE(DatumTable[i].EllipsoidIndex, 0) << DatumTable[i].Name;
        EXPECT_LT(DatumTable[i].EllipsoidIndex, kEllipsoidCount) << DatumTable[i].Name;
        names.insert(DatumTable[i].Name);
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(kDatumCount)); // no name twice
    EXPECT_STREQ(DatumTable[0].Name, "Adindan");
    EXPECT_STREQ(DatumTable[35].Name, "Easter lsland 1967");
    EXPECT_STREQ(DatumTable[121].Name, "Sweden");
}

TEST(GeoTables, DatumTellingRows) {
    struct Row {
        const char* name;
        int ellipsoid;
        double dx, dy, dz;
    };
    const Row rows[] = {
        {"Adindan", 6, -166, -15, 204},
        {"European 1950", 17, -87, -96, -120},
        {"N. America 1927 mean", 5, -8, 160, 176},
        {"North America 83", 21, 0, 0, 0},
        {"OSGB36", 0, 375, -111, 431},
        {"Ireland 1965", 1, 506, -122, 611},
        {"Tokyo mean", 4, -128, 481, 664},
        {"Pulkovo 1942 (1)", 18, 28, -130, -95},
        {"WGS 72", 25, 0, 0, 5},
        {"WGS 84", 26, 0, 0, 0},
        {"Ghana", 26, 0, 0, 0},
        {"Gunung Serindung 1962", 26, 0, 0, 0},
        {"Montjong Lowe", 26, 0, 0, 0},
        {"Sierra Leone 1960", 26, 0, 0, 0},
        {"Sweden", 4, 424.3, -80.5, 613.1},
    };
    for (const Row& r : rows) {
        const int i = FindDatum(r.name);
        ASSERT_GE(i, 0) << r.name;
        EXPECT_EQ(DatumTable[i].EllipsoidIndex, r.ellipsoid) << r.name;
        EXPECT_EQ(DatumTable[i].DeltaX, r.dx) << r.name;
        EXPECT_EQ(DatumTable[i].DeltaY, r.dy) << r.name;
        EXPECT_EQ(DatumTable[i].DeltaZ, r.dz) << r.name;
    }
    // Whole metres everywhere but the last row.
    for (int i = 0; i < kDatumCount - 1; ++i) {
        const DatumRecord& d = DatumTable[i];
        EXPECT_EQ(d.DeltaX, static_cast<int>(d.DeltaX)) << d.Name;
        EXPECT_EQ(d.DeltaY, static_cast<int>(d.DeltaY)) << d.Name;
        EXPECT_EQ(d.DeltaZ, static_cast<int>(d.DeltaZ)) << d.Name;
    }
}

TEST(GeoTables, EllipsoidCodeTable) {
    EXPECT_STREQ(EllipsoidCodeTable[0].Code, "AA");
    EXPECT_STREQ(EllipsoidCodeTable[0].Name, "Airy 1830");
    EXPECT_STREQ(EllipsoidCodeTable[11].Name, "Everest 1948(W.Mals. & Sing.)");
    EXPECT_STREQ(EllipsoidCodeTable[22].Code, "WE");
    EXPECT_EQ(EllipsoidCodeTable[22].SemiMinorAxis, 6356752.3142);
    std::set<std::string> codes;
    for (const EllipsoidCodeRecord& r : EllipsoidCodeTable) {
        ASSERT_EQ(std::strlen(r.Code), 2u);
        EXPECT_TRUE(r.Code[0] >= 'A' && r.Code[0] <= 'Z' && r.Code[1] >= 'A' && r.Code[1] <= 'Z');
        EXPECT_LT(std::strlen(r.Name), sizeof r.Name);
        codes.insert(r.Code);
        // b agrees with a and 1/f to the table's rounding, except in the published Everest
        // (Pakistan) row, whose b lies 1 m off.
        const double slack = std::strcmp(r.Code, "EF") == 0 ? 1.1 : 0.01;
        EXPECT_NEAR(r.SemiMinorAxis, r.SemiMajorAxis * (1.0 - 1.0 / r.InverseFlattening), slack)
            << r.Name;
    }
    EXPECT_EQ(codes.size(), static_cast<size_t>(kEllipsoidCodeCount));
}

TEST(GeoTables, EllipsoidList) {
    EXPECT_EQ(EllipsoidList[0].Id, -1);
    EXPECT_STREQ(EllipsoidList[0].Name, "Placeholder");
    EXPECT_EQ(EllipsoidList[0].EquatorialRadius, 0.0);
    EXPECT_EQ(EllipsoidList[0].EccentricitySquared, 0.0);
    for (int i = 1; i < kEllipsoidListCount; ++i)
        EXPECT_EQ(EllipsoidList[i].Id, i);
    EXPECT_STREQ(EllipsoidList[23].Name, "WGS-84");
    EXPECT_EQ(EllipsoidList[23].EquatorialRadius, 6378137.0);
    EXPECT_EQ(EllipsoidList[23].EccentricitySquared, 0.00669438);
    EXPECT_STREQ(EllipsoidList[4].Name, "Bessel 1841 (Nambia) ");
    EXPECT_STREQ(EllipsoidList[8].Name, "Fischer 1960 (Mercury) ");

    const EllipsoidListEntry made(7, "x", 1.5, 0.25);
    EXPECT_EQ(made.Id, 7);
    EXPECT_STREQ(made.Name, "x");
    EXPECT_EQ(made.EquatorialRadius, 1.5);
    EXPECT_EQ(made.EccentricitySquared, 0.25);
}

TEST(GeoTables, AngleConstantsComeFromTheEightDigitLiteral) {
    const double pi8 = 3.14159265;
    EXPECT_EQ(QuarterPi, pi8 / 4.0);
    EXPECT_EQ(DegreesToRadians, pi8 / 180.0);
    EXPECT_EQ(RadiansToDegrees, 180.0 / pi8);
    // ... which differs from pi/180 in the tenth significant digit.
    const double exact = 3.14159265358979323846 / 180.0;
    EXPECT_GT(std::abs(DegreesToRadians - exact) / exact, 1e-10);
    EXPECT_LT(std::abs(DegreesToRadians - exact) / exact, 1e-8);
}

} // namespace
