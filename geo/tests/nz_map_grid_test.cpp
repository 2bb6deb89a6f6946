// Conversion 116, the New Zealand Map Grid: fixed windows, and window bits on results that are
// written all the same.
#include "geo/projections.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kUntouched = -12345.0;

TEST(GeoNewZealandMapGrid, OriginIsTheFalseOrigin) {
    double e, n, lat, lon;
    ASSERT_EQ(NewZealandMapGridForward(-41 * kDeg, 173 * kDeg, &e, &n), 0u);
    EXPECT_EQ(e, 2510000.0);
    EXPECT_EQ(n, 6023150.0);
    ASSERT_EQ(NewZealandMapGridInverse(2510000.0, 6023150.0, &lat, &lon), 0u);
    EXPECT_NEAR(lat / kDeg, -41.0, 1e-12);
    EXPECT_NEAR(lon / kDeg, 173.0, 1e-12);
}

TEST(GeoNewZealandMapGrid, KnownPointsAndTheirInverses) {
    const struct {
        double latitude, longitude, easting, northing;
    } points[] = {
        {-41, 174, 2594130.4574, 6022667.1394},
        {-36.85, 174.76, 2667368.2629, 6482219.9083},
        {-33.5, 180, 3162766.2004, 6831119.7890}, // both bounds pass
        {-48.5, 165.5, 1955456.7084, 5164239.9837},
    };
    for (const auto& p : points) {
        double e, n, lat, lon;
        SCOPED_TRACE(testing::Message() << p.latitude << ", " << p.longitude);
        ASSERT_EQ(NewZealandMapGridForward(p.latitude * kDeg, p.longitude * kDeg, &e, &n), 0u);
        EXPECT_NEAR(e, p.easting, 1e-4);
        EXPECT_NEAR(n, p.northing, 1e-4);
        ASSERT_EQ(NewZealandMapGridInverse(e, n, &lat, &lon), 0u);
        EXPECT_NEAR(lat / kDeg, p.latitude, 1e-8);
        EXPECT_NEAR(lon / kDeg, p.longitude, 1e-8);
    }
}

TEST(GeoNewZealandMapGrid, InputWindowsWriteNothing) {
    const struct {
        double latitude, longitude;
        ProjectionError bits;
    } forward[] = {
        {-41 * kDeg, -170 * kDeg, 2}, // the other longitude convention
        {-30 * kDeg, 173 * kDeg, 1},
        {-49 * kDeg, 165 * kDeg, 3},
        {-41 * kDeg, std::nextafter(kPi, 4.0), 2},
    };
    for (const auto& c : forward) {
        double a = kUntouched, b = kUntouched;
        EXPECT_EQ(NewZealandMapGridForward(c.latitude, c.longitude, &a, &b), c.bits);
        EXPECT_EQ(a, kUntouched);
        EXPECT_EQ(b, kUntouched);
    }
    const struct {
        double easting, northing;
        ProjectionError bits;
    } inverse[] = {
        {1809999.0, 6000000.0, 4},
        {3170001.0, 6000000.0, 4},
        {2500000.0, 5159999.0, 8},
        {2500000.0, 6900001.0, 8},
        {0.0, 0.0, 12},
    };
    for (const auto& c : inverse) {
        double a = kUntouched, b = kUntouched;
        EXPECT_EQ(NewZealandMapGridInverse(c.easting, c.northing, &a, &b), c.bits);
        EXPECT_EQ(a, kUntouched);
        EXPECT_EQ(b, kUntouched);
    }
}

TEST(GeoNewZealandMapGrid, InverseCornersOutsideTheWindowsAreWrittenWithBits) {
    double lat = 0, lon = 0;
    EXPECT_EQ(NewZealandMapGridInverse(3170000.0, 6900000.0, &lat, &lon), 3u);
    EXPECT_NEAR(lat / kDeg, -32.88, 5e-3);
    EXPECT_GT(lon, kPi);
    EXPECT_LT(lon, kPi + 1e-3);
    EXPECT_EQ(NewZealandMapGridInverse(1810000.0, 5160000.0, &lat, &lon), 2u);
    EXPECT_NEAR(lon / kDeg, 163.542, 1e-3);
    EXPECT_NEAR(lat / kDeg, -48.399, 1e-3);
}

TEST(GeoNewZealandMapGrid, LongitudeJustAboveOneHalfTurnIsOneHalfTurn) {
    double e, n, lat, lon;
    ASSERT_EQ(NewZealandMapGridForward(-40 * kDeg, kPi, &e, &n), 0u);
    // One metre east is about 2e-7 rad beyond 180 degrees: snapped.
    ASSERT_EQ(NewZealandMapGridInverse(e + 1.0, n, &lat, &lon), 0u);
    EXPECT_EQ(lon, kPi);
    // Twenty metres is 4e-6 rad beyond: kept, and outside the window.
    ASSERT_EQ(NewZealandMapGridInverse(e + 20.0, n, &lat, &lon), 2u);
    EXPECT_GT(lon, kPi + 1e-6);
}

TEST(GeoNewZealandMapGrid, RoundTripsOverItsWindow) {
    for (double lat = -48.5; lat <= -33.5; lat += 0.75) {
        for (double lon = 165.5; lon <= 180.0; lon += 0.5) {
            double e, n, la, lo;
            ASSERT_EQ(NewZealandMapGridForward(lat * kDeg, lon * kDeg, &e, &n), 0u);
            const ProjectionError bits = NewZealandMapGridInverse(e, n, &la, &lo);
            // Two Newton passes from the starting series: within 1 mm over the whole window,
            // far better near the origin.
            ASSERT_EQ(bits & ~3u, 0u);
            EXPECT_NEAR(la / kDeg, lat, 1e-8) << lat << ", " << lon;
            EXPECT_NEAR(lo / kDeg, lon, 1e-8) << lat << ", " << lon;
        }
    }
}

} // namespace
