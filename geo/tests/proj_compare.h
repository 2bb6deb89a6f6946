// Compares one conversion with a PROJ result for one point, both ways.
#pragma once

#include "proj_cases.h"

#include <gtest/gtest.h>

#include <cmath>

namespace geo_test {

// Difference of two longitudes, taking -pi and pi as the same meridian.
inline double LongitudeDifference(double a, double b) {
    double d = std::fabs(a - b);
    if (d > kPi)
        d = 2.0 * kPi - d;
    return d;
}

inline void ExpectMatchesProj(const ProjCase& c, double latDeg, double lonDeg, double projE,
                              double projN) {
    const ProjectionEntry& row = ProjectionTable[c.id - kFirstProjectionId];
    const double lat = Radians(latDeg);
    const double lon = Radians(lonDeg);
    SCOPED_TRACE(testing::Message()
                 << c.name << " (" << c.id << ") at " << latDeg << ", " << lonDeg);
    double e = 0, n = 0;
    ASSERT_EQ(row.Forward(lat, lon, &e, &n), 0u);
    EXPECT_NEAR(e, projE, c.gridTolerance);
    EXPECT_NEAR(n, projN, c.gridTolerance);

    double backLat = 0, backLon = 0;
    ASSERT_EQ(row.Inverse(projE, projN, &backLat, &backLon), 0u);
    // At the poles the equal-area and pseudocylindrical inverses take asin of a value next to
    // +-1, which turns the reference's rounding to micrometres into up to 1e-6 rad.
    const double latTolerance =
        std::fabs(latDeg) == 90.0 ? std::fmax(c.angleTolerance, 1e-6) : c.angleTolerance;
    EXPECT_NEAR(backLat, lat, latTolerance);
    // The longitude of a pole is any meridian.
    if (std::fabs(latDeg) < 90.0) {
        EXPECT_LE(LongitudeDifference(backLon, lon), c.angleTolerance / std::cos(lat));
    }
}

} // namespace geo_test
