// Sinusoidal, Mollweide, Eckert IV, Eckert VI, Bonne and Van der Grinten: edge cases, the
// Newton iterations next to the poles, and round trips.
#include "projection_common.h"
#include "round_trip.h"
#include "singular_sweep.h"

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
    // The poles are points.
    for (double lon : {-kPi, 1.0, kPi}) {
        ASSERT_EQ(MollweideForward(kHalfPi, lon, &e, &n), 0u);
        EXPECT_NEAR(n, 9009964.76, 0.01);
        EXPECT_LT(std::fabs(e), 1e-3) << lon;
        ASSERT_EQ(MollweideForward(-kHalfPi, lon, &e, &n), 0u);
        EXPECT_NEAR(n, -9009964.76, 0.01);
        EXPECT_LT(std::fabs(e), 1e-3) << lon;
    }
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

// Next to the poles the equations as written have a multiple root, so they fix theta only to
// about 1e-5 rad there (PROJ's own results at the poles are as far from the exact ones); what
// the forward must deliver is a theta whose residual is down to rounding. A pass limit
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

// The pole line: theta is pi/2 itself, not the iteration's stop short of the double root.
TEST(GeoEckertIV, PolesAreExact) {
    const double Ra0 = 2690082.6043273, Ra1 = 8451143.5741087;
    for (double lat : {kHalfPi, -kHalfPi}) {
        for (double lon : {-kPi, 1.0, kPi}) {
            double e, n;
            ASSERT_EQ(EckertIVForward(lat, lon, &e, &n), 0u);
            EXPECT_NEAR(e, Ra0 * lon, 1e-6) << lat << " " << lon;
            EXPECT_NEAR(n, std::copysign(Ra1, lat), 1e-6) << lat << " " << lon;
        }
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

// True images (the formulas evaluated in 113-bit arithmetic) next to the central meridian, the
// equator, 2pi and the poles, where the roots as written cancel or divide by zero, and the
// inverses of those images, whose longitude cancels at tiny eastings and whose latitude
// underflows at tiny northings.
TEST(GeoVanDerGrinten, TrueImagesNearTheMeridianEquatorAndPoles) {
    struct Point {
        double lat, lon, e, n;
    };
    const Point points[] = {
        {0.78539816339744828, 1e-9, 0.0059135894455891501, 5363032.3883758895},
        {0.78539816339744828, -1e-8, -0.0591358944558915, 5363032.3883758895},
        {0.78539816339744828, 1e-16, 5.913589445589149e-10, 5363032.3883758895},
        {0.78539816339744828, -1e-12, -5.9135894455891497e-06, 5363032.3883758895},
        {1.5707788735023767, 1.7453292519943296e-05, 1.0434353041922297, 19920978.832013223},
        {1.2, 1e-200, 4.9974407115944871e-194, 9293488.3806843758},
        // 80 degrees at 359.99999 degrees east.
        {1.3962634015954636, 6.2831851326466612, -0.69872019254316409, 12201446.777649788},
        // Inside what was a 1e-5 rad band about the poles.
        {1.5707864267948966, 3.1415926535897931, 100494.63672027497, 20014857.06576198},
        {-1.5707864267948966, -2, -78298.742837404949, -19978350.02381793},
        // Tiny latitudes, denormals included.
        {1e-300, 0.001, 6371.0071810824002, 6.3710071810824008e-294},
        {-1e-17, 2.5, 15927517.952706, -6.3710071810824009e-11},
        {4.9406564584124654e-324, 1e-300, 6.3710071810824008e-294, 3.1476956881141026e-317},
        {1e-12, 2.0, 12742014.362164799, 6.371007181083222e-06},
        {-1e-200, 1.0, 6371007.1810823996, -6.3710071810823994e-194},
    };
    for (const Point& p : points) {
        double e, n;
        ASSERT_EQ(VanDerGrintenForward(p.lat, p.lon, &e, &n), 0u) << p.lat << " " << p.lon;
        EXPECT_NEAR(e, p.e, 1e-3) << p.lat << " " << p.lon;
        EXPECT_NEAR(n, p.n, 1e-3) << p.lat << " " << p.lon;
        double lat = kSentinel, lon = kSentinel;
        ASSERT_EQ(VanDerGrintenInverse(p.e, p.n, &lat, &lon), 0u) << p.e << " " << p.n;
        const double trueLon = p.lon > kPi ? p.lon - 2.0 * kPi : p.lon;
        // The cubic's acos loses half its digits on the bounding circle: 0.1 m at the pole.
        EXPECT_LT(geo_test::GroundDistance(lat, lon, p.lat, trueLon), 1.0)
            << p.e << " " << p.n << " gives " << lat << " " << lon;
    }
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
