// Stereographic, orthographic, gnomonic and azimuthal equidistant: edge cases of the table's
// equatorial modules, and round trips in every aspect.
#include "azimuthal.h"
#include "round_trip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using geo_detail::kHalfPi;
using geo_detail::kPi;
constexpr double kSentinel = -1.0;
constexpr double kR = geo_detail::kSphereRadius;

TEST(GeoStereographic, AntipodeAndQuarterTurn) {
    double e = kSentinel, n = kSentinel;
    EXPECT_EQ(StereographicForward(0.0, kPi, &e, &n), PROJ_ERROR_LONGITUDE);
    EXPECT_EQ(e, kSentinel);
    EXPECT_EQ(n, kSentinel);
    ASSERT_EQ(StereographicForward(0.0, kHalfPi, &e, &n), 0u);
    EXPECT_NEAR(e, 2.0 * kR, 1e-6);
    EXPECT_NEAR(n, 0.0, 1e-6);
}

TEST(GeoStereographic, InverseSnapsTinyAnglesToZero) {
    double lat = kSentinel, lon = kSentinel;
    // 1 m east of the centre is 1.6e-7 rad, under the 2e-7 snap; 0.1 m north is 1.6e-8 rad,
    // under the 2.2e-8 snap.
    ASSERT_EQ(StereographicInverse(1.0, 0.1, &lat, &lon), 0u);
    EXPECT_EQ(lat, 0.0);
    EXPECT_EQ(lon, 0.0);
    ASSERT_EQ(StereographicInverse(10.0, 1.0, &lat, &lon), 0u);
    EXPECT_NE(lat, 0.0);
    EXPECT_NE(lon, 0.0);
    EXPECT_EQ(StereographicInverse(1460090227.0, 0.0, &lat, &lon), 0x10u);
    EXPECT_EQ(StereographicInverse(0.0, -1460090227.0, &lat, &lon), 0x20u);
}

TEST(GeoOrthographic, HorizonAndCircle) {
    double e = kSentinel, n = kSentinel;
    ASSERT_EQ(OrthographicForward(0.0, kHalfPi, &e, &n), 0u); // on the horizon
    EXPECT_NEAR(e, kR, 1e-6);
    e = n = kSentinel;
    EXPECT_EQ(OrthographicForward(0.0, kHalfPi + 0.01, &e, &n), PROJ_ERROR_LONGITUDE);
    EXPECT_EQ(OrthographicForward(1.6, 0.0, &e, &n), 3u); // beyond the pole: both bits
    EXPECT_EQ(e, kSentinel);
    double lat = kSentinel, lon = kSentinel;
    EXPECT_EQ(OrthographicInverse(kR, 1.0, &lat, &lon), 0x100u);
    EXPECT_EQ(lat, kSentinel);
}

TEST(GeoGnomonic, NinetyDegreesFromTheCentreIsRejected) {
    double e = kSentinel, n = kSentinel;
    EXPECT_EQ(GnomonicForward(0.0, kHalfPi, &e, &n), PROJ_ERROR_LONGITUDE);
    EXPECT_EQ(GnomonicForward(kHalfPi, 0.0, &e, &n), PROJ_ERROR_LONGITUDE);
    EXPECT_EQ(e, kSentinel);
    ASSERT_EQ(GnomonicForward(0.5, 0.3, &e, &n), 0u);
    EXPECT_NEAR(e, kR * std::tan(0.3), 1e-6);
    EXPECT_NEAR(n, kR * std::tan(0.5) / std::cos(0.3), 1e-6);
}

TEST(GeoAzimuthalEquidistant, CentreAntipodeAndWindowEdge) {
    double e = kSentinel, n = kSentinel;
    ASSERT_EQ(AzimuthalEquidistantForward(0.0, 0.0, &e, &n), 0u);
    EXPECT_EQ(e, 0.0);
    EXPECT_EQ(n, 0.0);
    e = n = kSentinel;
    EXPECT_EQ(AzimuthalEquidistantForward(0.0, kPi, &e, &n), 0x100u);
    EXPECT_EQ(e, kSentinel);
    double lat, lon;
    ASSERT_EQ(AzimuthalEquidistantInverse(19903915.0, 0.0, &lat, &lon), 0u);
    EXPECT_NEAR(lat, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(lon, 19903915.0 / kR);
    // Corners of the square window lie beyond the disc and still convert.
    EXPECT_EQ(AzimuthalEquidistantInverse(19903915.0, 19903915.0, &lat, &lon), 0u);
}

TEST(GeoAzimuthal, InverseOfTheFalseOriginIsTheCentre) {
    for (auto inverse : {StereographicInverse, OrthographicInverse, GnomonicInverse,
                         AzimuthalEquidistantInverse}) {
        double lat = kSentinel, lon = kSentinel;
        ASSERT_EQ(inverse(0.0, 0.0, &lat, &lon), 0u);
        EXPECT_EQ(lat, 0.0);
        EXPECT_EQ(lon, 0.0);
    }
}

// Angular distance in degrees of (lat, lon) from the centre (lat0, 0).
double FromCentre(double lat0, double latDeg, double lonDeg) {
    const double d = kPi / 180.0;
    const double c = std::sin(lat0) * std::sin(latDeg * d) +
                     std::cos(lat0) * std::cos(latDeg * d) * std::cos(lonDeg * d);
    return std::acos(std::fmax(-1.0, std::fmin(1.0, c))) / d;
}

// Forward then inverse for centres at the poles, the equator and in between; the south-polar
// gnomonic in particular must come back (its northing takes the sign that its inverse reads).
TEST(GeoAzimuthal, RoundTripsInEveryAspect) {
    using namespace geo_detail;
    for (double lat0 : {kHalfPi, -kHalfPi, 0.0, 0.7, -0.4}) {
        SCOPED_TRACE(lat0);
        const AzimuthalCentre c = MakeAzimuthalCentre(kR, lat0, 0.2, 1000.0, -2000.0);
        auto near = [&](double maxDeg) {
            return [=](double lat, double lon) {
                return FromCentre(lat0, lat, lon - 0.2 * 180.0 / kPi) < maxDeg;
            };
        };
        using std::placeholders::_1;
        using std::placeholders::_2;
        using std::placeholders::_3;
        using std::placeholders::_4;
        geo_test::ExpectRoundTrips(std::bind(StereographicForwardAt, c, _1, _2, _3, _4),
                                   std::bind(StereographicInverseAt, c, _1, _2, _3, _4),
                                   near(150.0), 1e-9);
        geo_test::ExpectRoundTrips(std::bind(OrthographicForwardAt, c, _1, _2, _3, _4),
                                   std::bind(OrthographicInverseAt, c, _1, _2, _3, _4), near(80.0),
                                   1e-8);
        geo_test::ExpectRoundTrips(std::bind(GnomonicForwardAt, c, _1, _2, _3, _4),
                                   std::bind(GnomonicInverseAt, c, _1, _2, _3, _4), near(75.0),
                                   1e-9);
        geo_test::ExpectRoundTrips(std::bind(AzimuthalEquidistantForwardAt, c, _1, _2, _3, _4),
                                   std::bind(AzimuthalEquidistantInverseAt, c, _1, _2, _3, _4),
                                   near(170.0), 1e-9);
    }
}

TEST(GeoAzimuthal, SouthPolarGnomonicLooksAtTheSouthPoleFromBelow) {
    const auto c = geo_detail::MakeAzimuthalCentre(kR, -kHalfPi, 0.0, 0.0, 0.0);
    double e, n;
    // A point on the central meridian lies on the positive northing axis, as in the other
    // south-polar modules.
    ASSERT_EQ(geo_detail::GnomonicForwardAt(c, -1.2, 0.0, &e, &n), 0u);
    EXPECT_NEAR(e, 0.0, 1e-6);
    EXPECT_NEAR(n, kR / std::tan(1.2), 1e-6);
    double es, ns;
    ASSERT_EQ(geo_detail::StereographicForwardAt(c, -1.2, 0.0, &es, &ns), 0u);
    EXPECT_GT(ns, 0.0);
}

} // namespace
