// Sinusoidal, Mollweide, Eckert IV, Eckert VI, Bonne and Van der Grinten: edge cases, the
// Newton iterations next to the poles, and round trips.
#include "projection_common.h"
#include "round_trip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using geo_detail::kHalfPi;
using geo_detail::kPi;
constexpr double kDeg = geo_detail::kPi / 180.0;
constexpr double kSentinel = -1.0;
constexpr double kR = geo_detail::kSphereRadius;

TEST(GeoSinusoidal, PoleOfTheInverseHasTheCentralMeridian) {
    double e, n;
    ASSERT_EQ(SinusoidalForward(kHalfPi, 0.0, &e, &n), 0u);
    EXPECT_NEAR(n, 10001965.73, 0.01);
    for (double dx : {0.0, 1e6, -2e7}) {
        double lat = kSentinel, lon = kSentinel;
        ASSERT_EQ(SinusoidalInverse(dx, n, &lat, &lon), 0u);
        EXPECT_NEAR(lat, kHalfPi, 1e-9);
        EXPECT_EQ(lon, 0.0);
    }
}

TEST(GeoMollweide, PolesAndTheEdgeOfTheWindow) {
    double e, n, lat, lon;
    ASSERT_EQ(MollweideForward(kHalfPi, 1.0, &e, &n), 0u);
    EXPECT_NEAR(n, 9009964.76, 0.01);
    EXPECT_LT(std::fabs(e), 50.0); // the triple root leaves theta uncertain by 1e-5 rad
    ASSERT_EQ(MollweideForward(-kHalfPi, 1.0, &e, &n), 0u);
    EXPECT_NEAR(n, -9009964.76, 0.01);
    // Just above sqrt(2) R: the |i| > 1 branch.
    ASSERT_EQ(MollweideInverse(0.0, 9009965.0, &lat, &lon), 0u);
    EXPECT_EQ(lat, kHalfPi);
    EXPECT_EQ(lon, 0.0);
    ASSERT_EQ(MollweideInverse(0.0, -9009965.0, &lat, &lon), 0u);
    EXPECT_EQ(lat, -kHalfPi);
}

std::vector<double> NearPoleLatitudes() {
    // Within 2e-5 rad of the poles, where the Newton corrections crawl; the two latitudes on
    // which the unlimited iteration falls into an endless two-point cycle are included.
    std::vector<double> v = {1.5707805677648965, 1.5707804448148965, kHalfPi};
    for (int k = 0; k < 4000; ++k)
        v.push_back(kHalfPi - k * 5e-9);
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i)
        v.push_back(-v[i]);
    return v;
}

// Next to the poles the equations have a multiple root, so theta is fixed by the equation only
// to about 1e-5 rad there (PROJ's own results at the poles are as far from the exact ones);
// what the iteration must deliver is a theta whose residual is down to rounding. A pass limit
// that stopped early would leave residuals of 1e-10 and more.
TEST(GeoMollweide, NearPoleLatitudesEndAtTheRoot) {
    const double sqrt8R = 18019929.522926;
    for (double phi : NearPoleLatitudes()) {
        double e = 0, n = 0;
        ASSERT_EQ(MollweideForward(phi, 1.0, &e, &n), 0u) << phi;
        const double theta = std::copysign(std::acos(e * kPi / sqrt8R), phi);
        const double thetaP = 2.0 * theta;
        EXPECT_LT(std::fabs(thetaP + std::sin(thetaP) - kPi * std::sin(phi)), 1e-13) << phi;
        EXPECT_NEAR(std::fabs(n), 9009964.76, 5.0) << phi;
    }
}

TEST(GeoEckertIV, NearPoleLatitudesEndAtTheRoot) {
    const double Ra0 = 2690082.6043273;
    for (double phi : NearPoleLatitudes()) {
        double e = 0, n = 0;
        ASSERT_EQ(EckertIVForward(phi, 1.0, &e, &n), 0u) << phi;
        const double theta = std::copysign(std::acos(e / Ra0 - 1.0), phi);
        const double residual = theta + std::sin(theta) * std::cos(theta) + 2.0 * std::sin(theta) -
                                (2.0 + kHalfPi) * std::sin(phi);
        EXPECT_LT(std::fabs(residual), 1e-13) << phi;
        EXPECT_NEAR(std::fabs(n), 8451143.57, 5.0) << phi;
    }
}

TEST(GeoEckert, EquatorStopsAtOnce) {
    double e, n;
    ASSERT_EQ(EckertIVForward(0.0, 1.0, &e, &n), 0u);
    EXPECT_EQ(n, 0.0);
    EXPECT_NEAR(e, 2.0 * 2690082.6043273, 1e-6);
    ASSERT_EQ(EckertVIForward(0.0, 1.0, &e, &n), 0u);
    EXPECT_EQ(n, 0.0);
    EXPECT_NEAR(e, 2.0 * 2809695.5356062, 1e-6);
    ASSERT_EQ(EckertVIForward(kHalfPi, 0.0, &e, &n), 0u);
    EXPECT_NEAR(n, 2.0 * 2809695.5356062 * kHalfPi, 1e-3);
}

TEST(GeoBonne, OriginOfTheArcsAtTheStandardParallel) {
    double e, n;
    ASSERT_EQ(BonneForward(45.0 * kDeg, 0.0, &e, &n), 0u);
    EXPECT_NEAR(e, 0.0, 1e-6);
    EXPECT_NEAR(n, 0.0, 1e-6);
}

TEST(GeoVanDerGrinten, StraightEquatorAndCentralMeridian) {
    double e, n;
    ASSERT_EQ(VanDerGrintenForward(0.0, 1.2, &e, &n), 0u);
    EXPECT_EQ(n, 0.0);
    EXPECT_DOUBLE_EQ(e, kR * 1.2);
    ASSERT_EQ(VanDerGrintenForward(0.7, 0.0, &e, &n), 0u);
    EXPECT_EQ(e, 0.0);
    EXPECT_GT(n, 0.0);
    ASSERT_EQ(VanDerGrintenForward(-0.7, 0.0, &e, &n), 0u);
    EXPECT_LT(n, 0.0);
}

TEST(GeoVanDerGrinten, InverseRejectsTheSquareOutsideTheCircle) {
    double lat = kSentinel, lon = kSentinel;
    EXPECT_EQ(VanDerGrintenInverse(2e7, 2e7, &lat, &lon), 0x100u);
    EXPECT_EQ(lat, kSentinel);
    EXPECT_EQ(lon, kSentinel);
    // Window bits come first and alone.
    EXPECT_EQ(VanDerGrintenInverse(2.1e7, 2.1e7, &lat, &lon), 0xCu);
}

// The meridians 180 degrees from the centre map onto the bounding circle, where the latitude
// formula's u is +-1 and rounding carries it just beyond; such points keep their latitude.
TEST(GeoVanDerGrinten, PointsOnTheBoundingCircleKeepTheirLatitude) {
    for (double latDeg = -89.0; latDeg <= 89.0; latDeg += 0.7) {
        for (double lon : {-kPi, kPi}) {
            double e, n, lat, lon2;
            ASSERT_EQ(VanDerGrintenForward(latDeg * kDeg, lon, &e, &n), 0u);
            ASSERT_EQ(VanDerGrintenInverse(e, n, &lat, &lon2), 0u);
            EXPECT_NEAR(lat, latDeg * kDeg, 1e-7) << latDeg;
            EXPECT_NEAR(std::fabs(lon2), kPi, 1e-7) << latDeg;
        }
    }
}

TEST(GeoPseudocylindrical, RoundTrips) {
    using geo_test::ExpectRoundTrips;
    auto all = [](double, double) { return true; };
    auto offPoles = [](double lat, double) { return std::fabs(lat) < 89.9; };
    // The footpoint series stop at e^8 (e1^4): about 1e-10 rad.
    ExpectRoundTrips(SinusoidalForward, SinusoidalInverse, offPoles, 1e-9);
    ExpectRoundTrips(MollweideForward, MollweideInverse, offPoles, 1e-9);
    ExpectRoundTrips(EckertIVForward, EckertIVInverse, offPoles, 1e-9);
    ExpectRoundTrips(EckertVIForward, EckertVIInverse, all, 1e-9);
    ExpectRoundTrips(BonneForward, BonneInverse, offPoles, 1e-9);
    ExpectRoundTrips(VanDerGrintenForward, VanDerGrintenInverse, all, 1e-7);
}

} // namespace
