// Conversion 119, north polar stereographic.
#include "geo/projections.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kUntouched = -12345.0;

TEST(GeoPolarStereographic, KnownPointsAndTheirInverses) {
    const struct {
        double latitude, longitude, easting, northing;
    } points[] = {
        {60, 0, 0.0, -3426439.3535},
        {60, 90, 3426439.3535, 0.0},
        {45, -30, -2645580.3637, -4582279.6055},
        {0, 0, 0.0, -12713600.0989},
        {0, 180, 0.0, 12713600.0989},
        {89.9999, 135, 7.897957, 7.897957}, // proj: 7.897957 7.897957
    };
    for (const auto& p : points) {
        double e, n, lat, lon;
        SCOPED_TRACE(testing::Message() << p.latitude << ", " << p.longitude);
        ASSERT_EQ(PolarStereographicForward(p.latitude * kDeg, p.longitude * kDeg, &e, &n), 0u);
        EXPECT_NEAR(e, p.easting, 1e-4);
        EXPECT_NEAR(n, p.northing, 1e-4);
        ASSERT_EQ(PolarStereographicInverse(e, n, &lat, &lon), 0u);
        EXPECT_NEAR(lat / kDeg, p.latitude, 1e-9);
        EXPECT_NEAR(std::remainder(lon / kDeg - p.longitude, 360.0), 0.0, 1e-9);
    }
}

TEST(GeoPolarStereographic, PoleAndLongitudesAboveOneHalfTurn) {
    double e = 1, n = 1, lat = 0, lon = 1;
    ASSERT_EQ(PolarStereographicForward(kPi / 2, 2.0, &e, &n), 0u);
    EXPECT_EQ(e, 0.0);
    EXPECT_EQ(n, 0.0);
    ASSERT_EQ(PolarStereographicInverse(0.0, 0.0, &lat, &lon), 0u);
    EXPECT_EQ(lat, kPi / 2);
    EXPECT_EQ(lon, 0.0);

    double e2, n2;
    ASSERT_EQ(PolarStereographicForward(70 * kDeg, 200 * kDeg, &e, &n), 0u);
    ASSERT_EQ(PolarStereographicForward(70 * kDeg, -160 * kDeg, &e2, &n2), 0u);
    EXPECT_NEAR(e, e2, 1e-6);
    EXPECT_NEAR(n, n2, 1e-6);
    ASSERT_EQ(PolarStereographicInverse(e, n, &lat, &lon), 0u);
    EXPECT_NEAR(lon / kDeg, -160.0, 1e-9);
}

TEST(GeoPolarStereographic, HemisphereRangeAndWindowBits) {
    const struct {
        double latitude, longitude;
        ProjectionError bits;
    } forward[] = {
        {-10 * kDeg, 0, 1}, {-1e-300, 0, 1}, {1.6, 0, 1}, {0.5, 7.0, 2}, {-0.5, -4.0, 3},
    };
    for (const auto& c : forward) {
        double a = kUntouched, b = kUntouched;
        EXPECT_EQ(PolarStereographicForward(c.latitude, c.longitude, &a, &b), c.bits);
        EXPECT_EQ(a, kUntouched);
        EXPECT_EQ(b, kUntouched);
    }
    const struct {
        double easting, northing;
        ProjectionError bits;
    } inverse[] = {
        {12713602, 0, 0x10},       {0, -12713602, 0x20}, {-12713602, 12713602, 0x30},
        {9000000, 9000000, 0x100}, // inside both windows, 12727922 m out
        {12713601, 1, 0x100},
    };
    for (const auto& c : inverse) {
        double a = kUntouched, b = kUntouched;
        EXPECT_EQ(PolarStereographicInverse(c.easting, c.northing, &a, &b), c.bits);
        EXPECT_EQ(a, kUntouched);
        EXPECT_EQ(b, kUntouched);
    }
    double lat, lon;
    EXPECT_EQ(PolarStereographicInverse(12713601, 0, &lat, &lon), 0u);
    EXPECT_NEAR(lat, 0.0, 1e-6);
}

TEST(GeoPolarStereographic, RoundTripsOverTheNorthernHemisphere) {
    for (double lat = 0.0; lat <= 90.0; lat += 3.0) {
        for (double lon = -180.0; lon <= 360.0; lon += 20.0) {
            double e, n, la, lo;
            ASSERT_EQ(PolarStereographicForward(lat * kDeg, lon * kDeg, &e, &n), 0u);
            ASSERT_EQ(PolarStereographicInverse(e, n, &la, &lo), 0u) << lat << ", " << lon;
            EXPECT_NEAR(la / kDeg, lat, 1e-9) << lat << ", " << lon;
            if (lat < 90.0) {
                EXPECT_NEAR(std::remainder(lo / kDeg - lon, 360.0), 0.0, 1e-9)
                    << lat << ", " << lon;
            }
        }
    }
}

} // namespace
