// Conversion 117, oblique Mercator with the centre line through 40N 5W and 50N 5E.
#include "geo/projections.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kUntouched = -12345.0;

// The module's constants, to the digits they are published with.
constexpr double kB = 1.0008420825413;
constexpr double kEc = 1.0028158089754;
constexpr double kGamma0 = 0.4170589498358;
constexpr double kLambdaC = -0.467320234069;
constexpr double kUc = 5632885.2272051;
constexpr double kSinAlphaC = 0.57237890829911, kCosAlphaC = 0.81998925927985;
constexpr double kE = 0.08181919084262188;

TEST(GeoObliqueMercator, KnownPointsAndTheirInverses) {
    const struct {
        double latitude, longitude, easting, northing;
    } points[] = {
        {45, 0, 43091.4977, 145.4777},
        {40, -5, -380605.7761, -545255.3263},
        {50, 5, 397826.5945, 569925.8477},
    };
    for (const auto& p : points) {
        double e, n, lat, lon;
        ASSERT_EQ(ObliqueMercatorForward(p.latitude * kDeg, p.longitude * kDeg, &e, &n), 0u);
        EXPECT_NEAR(e, p.easting, 1e-4);
        EXPECT_NEAR(n, p.northing, 1e-4);
        ASSERT_EQ(ObliqueMercatorInverse(e, n, &lat, &lon), 0u);
        EXPECT_NEAR(lat / kDeg, p.latitude, 1e-9);
        EXPECT_NEAR(lon / kDeg, p.longitude, 1e-9);
    }
    // The two defining points lie on the centre line: E/N is tan(alpha_c).
    double e, n;
    ObliqueMercatorForward(50 * kDeg, 5 * kDeg, &e, &n);
    EXPECT_NEAR(e / n, kSinAlphaC / kCosAlphaC, 1e-9);

    double lat, lon;
    ASSERT_EQ(ObliqueMercatorInverse(0.0, 0.0, &lat, &lon), 0u);
    EXPECT_NEAR(lat / kDeg, 45.0, 1e-9);
    EXPECT_NEAR(lon / kDeg, -0.5465, 1e-4);
}

TEST(GeoObliqueMercator, PoleMapsAndInvertsToTheReferenceLongitude) {
    double e, n, lat, lon;
    ASSERT_EQ(ObliqueMercatorForward(kPi / 2, 0.0, &e, &n), 0u);
    EXPECT_NEAR(e, 263009.7392, 1e-4);
    EXPECT_NEAR(n, 5165032.5509, 1e-4);
    ASSERT_EQ(ObliqueMercatorInverse(e, n, &lat, &lon), 0u);
    EXPECT_EQ(lat, kPi / 2);
    EXPECT_NEAR(lon, kLambdaC, 1e-9);
    EXPECT_NEAR(lon / kDeg, -26.7755, 1e-4);
}

TEST(GeoObliqueMercator, NinetyDegreesFromTheReferenceLongitudeWarnsWithResults) {
    double e = 0, n = 0, lat, lon;
    EXPECT_EQ(ObliqueMercatorForward(45 * kDeg, 80 * kDeg, &e, &n), 0x4000u);
    EXPECT_NE(e, 0.0);
    EXPECT_EQ(ObliqueMercatorInverse(e, n, &lat, &lon), 0x4000u);
    EXPECT_NEAR(lat / kDeg, 45.0, 1e-9);
    EXPECT_NEAR(lon / kDeg, 80.0, 1e-9);
    // The bound itself warns.
    EXPECT_EQ(ObliqueMercatorForward(0.3, kLambdaC + kPi / 2 + 1e-12, &e, &n), 0x4000u);
}

// Between 90/B degrees (about 89.92) and 90 degrees from the reference longitude u lies on the
// far branch of the arc tangent; such points map near their neighbours and invert.
TEST(GeoObliqueMercator, PointsJustShortOfNinetyDegreesInvert) {
    for (double latitude : {-60.0, -30.0, 0.0, 30.0, 60.0}) {
        for (double offset : {89.93, 89.96, 89.99, -89.93, -89.99}) {
            double e, n, lat, lon;
            const double longitude = kLambdaC + offset * kDeg;
            SCOPED_TRACE(testing::Message() << latitude << ", " << offset);
            ASSERT_EQ(ObliqueMercatorForward(latitude * kDeg, longitude, &e, &n), 0u);
            ASSERT_EQ(ObliqueMercatorInverse(e, n, &lat, &lon), 0u);
            EXPECT_NEAR(lat / kDeg, latitude, 1e-9);
            EXPECT_NEAR(lon, longitude, 1e-9 * kDeg);
        }
    }
}

// Where cos(B dlam) vanishes u takes its limit, on the side of the arc tangent's numerator (north
// and south of the aposphere's equator alike): the point lands beside its neighbours.
TEST(GeoObliqueMercator, BranchPointTakesTheLimit) {
    for (double latitude : {-70.0, -40.0, 10.0, 50.0}) {
        for (double side : {1.0, -1.0}) {
            const double branch = kLambdaC + side * kPi / (2 * kB);
            double e0, n0, e1, n1, e2, n2;
            SCOPED_TRACE(testing::Message() << latitude << ", " << side);
            ASSERT_EQ(ObliqueMercatorForward(latitude * kDeg, branch, &e0, &n0), 0u);
            ASSERT_EQ(ObliqueMercatorForward(latitude * kDeg, branch - 1e-7, &e1, &n1), 0u);
            ASSERT_EQ(ObliqueMercatorForward(latitude * kDeg, branch + 1e-7, &e2, &n2), 0u);
            EXPECT_LT(std::hypot(e0 - e1, n0 - n1), 10.0);
            EXPECT_LT(std::hypot(e0 - e2, n0 - n2), 10.0);
        }
    }
}

// U = 1 where B dlam = -pi/2 and Q = tan(pi/4 + gamma0/2): the point maps to infinity, bit 2 with
// u = v = 0 written.
TEST(GeoObliqueMercator, PointAtInfinitySetsBitTwoWithResultsWritten) {
    const double q = std::tan(kPi / 4 + kGamma0 / 2);
    const double t = std::pow(kEc / q, 1.0 / kB);
    double phi = kPi / 2 - 2 * std::atan(t);
    for (int i = 0; i < 50; ++i) {
        const double es = kE * std::sin(phi);
        phi = kPi / 2 - 2 * std::atan(t * std::pow((1 - es) / (1 + es), kE / 2));
    }
    double e = kUntouched, n = kUntouched;
    const ProjectionError bits = ObliqueMercatorForward(phi, kLambdaC - kPi / (2 * kB), &e, &n);
    EXPECT_EQ(bits & 2u, 2u);
    EXPECT_NEAR(e, -kUc * kSinAlphaC, 1e-3);
    EXPECT_NEAR(n, -kUc * kCosAlphaC, 1e-3);
}

TEST(GeoObliqueMercator, InverseWindowBitsAreItsOwn) {
    double a = kUntouched, b = kUntouched;
    EXPECT_EQ(ObliqueMercatorInverse(4e7 + 1, 0.0, &a, &b), 0x200u);
    EXPECT_EQ(ObliqueMercatorInverse(0.0, -4e7 - 1, &a, &b), 0x400u);
    EXPECT_EQ(ObliqueMercatorInverse(-4e7 - 1, 4e7 + 1, &a, &b), 0x600u);
    EXPECT_EQ(ObliqueMercatorForward(1.6, 7.0, &a, &b), 3u);
    EXPECT_EQ(a, kUntouched);
    EXPECT_EQ(b, kUntouched);
    double lat, lon;
    EXPECT_EQ(ObliqueMercatorInverse(4e7, -4e7, &lat, &lon) & 0x600u, 0u);
}

TEST(GeoObliqueMercator, InverseSnapsNearZero) {
    double e, n, lat = 1, lon = 1;
    ASSERT_EQ(ObliqueMercatorForward(1e-8, 1e-8, &e, &n), 0u);
    ASSERT_EQ(ObliqueMercatorInverse(e, n, &lat, &lon), 0u);
    EXPECT_EQ(lat, 0.0);
    EXPECT_EQ(lon, 0.0);
}

TEST(GeoObliqueMercator, RoundTripsOverItsArea) {
    for (double lat = -80.0; lat <= 89.0; lat += 8.5) {
        for (double lon = -175.0; lon <= 180.0; lon += 12.5) {
            double e, n, la, lo;
            const ProjectionError bits = ObliqueMercatorForward(lat * kDeg, lon * kDeg, &e, &n);
            ASSERT_EQ(bits & ~0x4000u, 0u) << lat << ", " << lon;
            ASSERT_EQ(ObliqueMercatorInverse(e, n, &la, &lo) & ~0x4000u, 0u) << lat << ", " << lon;
            EXPECT_NEAR(la / kDeg, lat, 1e-8) << lat << ", " << lon;
            EXPECT_NEAR(std::remainder(lo / kDeg - lon, 360.0), 0.0, 1e-7) << lat << ", " << lon;
        }
    }
}

} // namespace
