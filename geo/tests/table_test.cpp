// The conversion table's layout and the geodetic pass-through.
#include "geo/projections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(GeoTable, RowsInIdOrderWithBothFunctions) {
    for (int row = 0; row < kProjectionCount; ++row) {
        EXPECT_EQ(ProjectionTable[row].Id, kFirstProjectionId + row);
        EXPECT_NE(ProjectionTable[row].Forward, nullptr);
        EXPECT_NE(ProjectionTable[row].Inverse, nullptr);
        EXPECT_EQ(FindProjection(kFirstProjectionId + row), &ProjectionTable[row]);
    }
    EXPECT_EQ(ProjectionTable[12].Forward, &MercatorForward);
    EXPECT_EQ(ProjectionTable[25].Inverse, &GeodeticInverse);
}

TEST(GeoTable, FindRejectsIdsOutsideTheTable) {
    EXPECT_EQ(FindProjection(99), nullptr);
    EXPECT_EQ(FindProjection(126), nullptr);
    EXPECT_EQ(FindProjection(-100), nullptr);
}

TEST(GeoTable, GeodeticPassesAnyValuesThroughSwapped) {
    const double values[][2] = {
        {0.5, -1.25}, {1.6, 7.0}, {-1e300, 1e300}, {std::numeric_limits<double>::infinity(), -0.0}};
    for (const auto& v : values) {
        double e = 0, n = 0;
        EXPECT_EQ(GeodeticForward(v[0], v[1], &e, &n), 0u);
        EXPECT_EQ(e, v[1]);
        EXPECT_EQ(n, v[0]);
        double lat = 0, lon = 0;
        EXPECT_EQ(ProjectionTable[25].Inverse(v[1], v[0], &lat, &lon), 0u);
        EXPECT_EQ(lat, v[0]);
        EXPECT_EQ(lon, v[1]);
    }
    double e = 0, n = 0;
    EXPECT_EQ(GeodeticForward(std::nan(""), 2.0, &e, &n), 0u);
    EXPECT_TRUE(std::isnan(n));
}
