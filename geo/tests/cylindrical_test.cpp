// Mercator, Miller, equidistant cylindrical, cylindrical equal-area and transverse cylindrical
// equal-area: the edge cases of each module and round trips.
#include "projection_common.h"
#include "round_trip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using geo_detail::kHalfPi;
using geo_detail::kPi;
constexpr double kDeg = geo_detail::kPi / 180.0;
constexpr double kSentinel = -1.0;
constexpr double kA = 6378137.0;
constexpr double kEs = 0.00669437999014138;

// Meridian arc of the WGS-84 ellipsoid by Simpson's rule: a reference independent of the
// modules' series.
double MeridianArc(double phi) {
    const int n = 2000;
    const double h = phi / n;
    auto f = [](double p) {
        const double s = std::sin(p);
        return kA * (1.0 - kEs) / std::pow(1.0 - kEs * s * s, 1.5);
    };
    double sum = f(0.0) + f(phi);
    for (int i = 1; i < n; ++i)
        sum += f(i * h) * (i % 2 ? 4.0 : 2.0);
    return sum * h / 3.0;
}

TEST(GeoMercator, LatitudeLimitAndInverseWindow) {
    double e = kSentinel, n = kSentinel;
    ASSERT_EQ(MercatorForward(89.5 * kDeg, 0.0, &e, &n), 0u);
    EXPECT_NEAR(n, 34.6e6, 0.05e6);
    e = n = kSentinel;
    EXPECT_EQ(MercatorForward(89.6 * kDeg, 0.0, &e, &n), PROJ_ERROR_LATITUDE);
    EXPECT_EQ(n, kSentinel);

    // Above about 87.1 degrees the forward leaves the inverse window.
    ASSERT_EQ(MercatorForward(87.0 * kDeg, 0.0, &e, &n), 0u);
    EXPECT_LT(n, 23421740.0);
    ASSERT_EQ(MercatorForward(87.2 * kDeg, 0.0, &e, &n), 0u);
    EXPECT_GT(n, 23421740.0);
    double lat = kSentinel, lon = kSentinel;
    EXPECT_EQ(MercatorInverse(0.0, n, &lat, &lon), PROJ_ERROR_NORTHING);
    EXPECT_EQ(MercatorInverse(0.0, -n, &lat, &lon), PROJ_ERROR_NORTHING);
    EXPECT_EQ(lat, kSentinel);
}

TEST(GeoMercator, EastLongitudeEqualsWest) {
    double e1, n1, e2, n2;
    ASSERT_EQ(MercatorForward(0.5, 3.0 * kPi / 2.0, &e1, &n1), 0u);
    ASSERT_EQ(MercatorForward(0.5, -kPi / 2.0, &e2, &n2), 0u);
    EXPECT_NEAR(e1, e2, 1e-6);
    EXPECT_EQ(n1, n2);
}

TEST(GeoMiller, PoleIsInsideItsWindowAndComesBack) {
    double e, n, lat, lon;
    ASSERT_EQ(MillerForward(kHalfPi, 0.0, &e, &n), 0u);
    EXPECT_NEAR(n, 14675057.85, 0.01);
    ASSERT_EQ(MillerInverse(e, n, &lat, &lon), 0u);
    EXPECT_NEAR(lat, kHalfPi, 1e-12);
}

TEST(GeoEquidistantCylindrical, EdgeOfWindowWrapsRatherThanClamps) {
    double lat, lon;
    ASSERT_EQ(EquidistantCylindricalInverse(20015110.0, 0.0, &lat, &lon), 0u);
    EXPECT_EQ(lat, 0.0);
    // 20015110 / R = 3.1415927546638773 lies above pi: wrapped by 2 pi, not limited to pi.
    EXPECT_NEAR(lon, -3.141592552515709, 1e-15);
}

TEST(GeoCylindricalEqualArea, WindowEdgeLimitsToThePole) {
    double lat, lon;
    ASSERT_EQ(CylindricalEqualAreaInverse(0.0, 6363886.0, &lat, &lon), 0u);
    EXPECT_EQ(lat, kHalfPi);
    ASSERT_EQ(CylindricalEqualAreaInverse(0.0, -6363886.0, &lat, &lon), 0u);
    EXPECT_EQ(lat, -kHalfPi);
    double e, n;
    ASSERT_EQ(CylindricalEqualAreaForward(kHalfPi, 0.0, &e, &n), 0u);
    EXPECT_NEAR(n, 6363885.33, 0.01); // a qp / 2
}

TEST(GeoTransverseCylindricalEqualArea, WarningAtNinetyDegreesWithResults) {
    double e = kSentinel, n = kSentinel;
    EXPECT_EQ(TransverseCylindricalEqualAreaForward(0.3, kHalfPi, &e, &n), 0x200u);
    EXPECT_NE(e, kSentinel);
    EXPECT_NE(n, kSentinel);
    EXPECT_EQ(TransverseCylindricalEqualAreaForward(0.3, 1.5, &e, &n), 0u);
    EXPECT_EQ(TransverseCylindricalEqualAreaForward(0.3, -kHalfPi, &e, &n), 0x200u);
    // The warning tests the plain difference: 2 pi - 0.2 is far, -0.2 is not.
    EXPECT_EQ(TransverseCylindricalEqualAreaForward(0.3, 2.0 * kPi - 0.2, &e, &n), 0x200u);
    EXPECT_EQ(TransverseCylindricalEqualAreaForward(0.3, -0.2, &e, &n), 0u);
}

TEST(GeoTransverseCylindricalEqualArea, PoleAndCentralMeridian) {
    double e, n;
    ASSERT_EQ(TransverseCylindricalEqualAreaForward(kHalfPi, 0.7, &e, &n), 0u);
    EXPECT_NEAR(e, 0.0, 1e-6);
    EXPECT_NEAR(n, MeridianArc(kHalfPi), 3e-3);
    // On the central meridian the northing is the meridian arc (true scale), to the
    // millimetres that the e^6 series of the meridian arc and of the authalic latitude leave.
    for (double phi : {-1.2, -0.4, 0.1, 0.8, 1.4}) {
        ASSERT_EQ(TransverseCylindricalEqualAreaForward(phi, 0.0, &e, &n), 0u);
        EXPECT_NEAR(e, 0.0, 1e-6);
        EXPECT_NEAR(n, MeridianArc(phi), 3e-3) << phi;
    }
}

// Beyond 90 degrees from the central meridian the forward folds the far hemisphere onto the
// near one (the sweeps stop at 90 degrees): (phi, dlam) lands where (-phi, +-pi - dlam) does,
// with the warning and finite values.
TEST(GeoTransverseCylindricalEqualArea, FarHemisphereFoldsOntoTheNearOne) {
    const struct {
        double lat, lon;
    } far[] = {{0.3, 2.0},   {-1.2, 1.5707963267948968}, {0.7, 3.0}, {-0.4, -2.5}, {1.5, 4.0},
               {-0.01, 1.6}, {1.5707963267948966, 2.5},  {0.0, 3.1}};
    for (const auto& p : far) {
        double e = kSentinel, n = kSentinel, e2, n2;
        ASSERT_EQ(TransverseCylindricalEqualAreaForward(p.lat, p.lon, &e, &n), 0x200u);
        ASSERT_TRUE(std::isfinite(e) && std::isfinite(n)) << p.lat << ", " << p.lon;
        const double dlam = p.lon > kPi ? p.lon - 2 * kPi : p.lon;
        const double near = (dlam > 0 ? kPi : -kPi) - dlam;
        ASSERT_EQ(TransverseCylindricalEqualAreaForward(-p.lat, near, &e2, &n2), 0u);
        EXPECT_NEAR(e, e2, 1e-6) << p.lat << ", " << p.lon;
        EXPECT_NEAR(n, n2, 1e-6) << p.lat << ", " << p.lon;
    }
}

// The module's defining property, checked against the ellipsoid itself: a small cell of
// latitude and longitude keeps its area, rho * nu * cos(phi) dphi dlambda.
TEST(GeoTransverseCylindricalEqualArea, PreservesArea) {
    const double h = 1e-5;
    for (double phi : {-1.0, -0.3, 0.2, 0.6, 1.1}) {
        for (double lam : {-1.2, -0.5, 0.3, 1.0}) {
            double e[4], n[4];
            ASSERT_EQ(TransverseCylindricalEqualAreaForward(phi + h, lam, &e[0], &n[0]), 0u);
            ASSERT_EQ(TransverseCylindricalEqualAreaForward(phi - h, lam, &e[1], &n[1]), 0u);
            ASSERT_EQ(TransverseCylindricalEqualAreaForward(phi, lam + h, &e[2], &n[2]), 0u);
            ASSERT_EQ(TransverseCylindricalEqualAreaForward(phi, lam - h, &e[3], &n[3]), 0u);
            const double dEdPhi = (e[0] - e[1]) / (2 * h), dNdPhi = (n[0] - n[1]) / (2 * h);
            const double dEdLam = (e[2] - e[3]) / (2 * h), dNdLam = (n[2] - n[3]) / (2 * h);
            const double jacobian = std::fabs(dEdPhi * dNdLam - dEdLam * dNdPhi);
            const double s = std::sin(phi);
            const double w = 1.0 - kEs * s * s;
            const double area =
                kA * (1.0 - kEs) / std::pow(w, 1.5) * kA / std::sqrt(w) * std::cos(phi);
            EXPECT_NEAR(jacobian / area, 1.0, 1e-6) << phi << ", " << lam;
        }
    }
}

TEST(GeoCylindrical, RoundTrips) {
    using geo_test::ExpectRoundTrips;
    auto all = [](double, double) { return true; };
    auto offPoles = [](double lat, double) { return std::fabs(lat) < 89.9; };
    ExpectRoundTrips(
        MercatorForward, MercatorInverse, [](double lat, double) { return std::fabs(lat) <= 87.0; },
        1e-9);
    ExpectRoundTrips(MillerForward, MillerInverse, all, 1e-12);
    ExpectRoundTrips(EquidistantCylindricalForward, EquidistantCylindricalInverse, all, 1e-12);
    // The authalic series stop at e^6: about 1e-9 rad.
    ExpectRoundTrips(CylindricalEqualAreaForward, CylindricalEqualAreaInverse, offPoles, 2e-9);
    ExpectRoundTrips(
        TransverseCylindricalEqualAreaForward, TransverseCylindricalEqualAreaInverse,
        [](double lat, double lon) { return std::fabs(lon) < 80.0 && std::fabs(lat) < 89.0; },
        2e-8);
}

} // namespace
