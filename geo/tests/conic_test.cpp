// Conic conversions: 100 Albers, 110 Lambert with one standard parallel and its setter, 111 with
// two (which rewrites 110's parameters on every call) and 115 over 111. The tests run in this
// order: the first needs 110's initial parameters.
#include "geo/projections.h"

#include <gtest/gtest.h>

#include <cmath>

#include "conformal_latitude.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kUntouched = -12345.0;
constexpr double kA = 6378137.0;
constexpr double kF = 1.0 / 298.257223563;
constexpr double kFalseNorthing111 = 8204.2214438468;

void SetInitial110() {
    ASSERT_EQ(SetLambertConic1Parameters(kA, kF, 45 * kDeg, 0, 0, 0, 1), 0u);
}

TEST(GeoLambertConic1, InitialParameters) {
    double e, n, lat = 0, lon = 1;
    EXPECT_EQ(LambertConic1Forward(45 * kDeg, 3 * kDeg, &e, &n), 0u);
    EXPECT_NEAR(e, 236486.4682, 1e-4);
    EXPECT_NEAR(n, 4378.3406, 1e-4);
    EXPECT_EQ(LambertConic1Forward(45 * kDeg, 0.0, &e, &n), 0u);
    EXPECT_EQ(e, 0.0);
    EXPECT_NEAR(n, 0.0, 1e-6);
    EXPECT_EQ(LambertConic1Forward(kPi / 2, 0.7, &e, &n), 0u);
    EXPECT_EQ(e, 0.0);
    EXPECT_NEAR(n, 6388838.2901, 1e-4);
    EXPECT_EQ(LambertConic1Inverse(e, n, &lat, &lon), 0u);
    EXPECT_EQ(lat, kPi / 2);
    EXPECT_EQ(lon, 0.0);
    double a = kUntouched, b = kUntouched;
    EXPECT_EQ(LambertConic1Forward(-kPi / 2, 0.0, &a, &b), 1u); // beyond the apex
    EXPECT_EQ(a, kUntouched);
    EXPECT_EQ(b, kUntouched);
}

TEST(GeoLambertConic1, SetterChecksEverythingAndKeepsItsParametersOnError) {
    SetInitial110();
    double e0, n0;
    ASSERT_EQ(LambertConic1Forward(45 * kDeg, 3 * kDeg, &e0, &n0), 0u);

    const struct {
        double a, f, lat0, lon0, k0;
        ProjectionError bits;
    } cases[] = {
        {0, 0.0033, 0, 5, 0.2, 0xD0},
        {kA, 1.0 / 200, 0.5, 0, 1, 0x100},
        {kA, 1.0 / 351, 0.5, 0, 1, 0x100},
        {kA, kF, 1.5707914786580854, 7, 1, 0x20},
        {kA, kF, std::nextafter(1.5707914786580854, 2.0), 0, 1, 0x10},
        {kA, kF, -std::nextafter(1.5707914786580854, 2.0), 0, 1, 0x10},
        {kA, kF, 0.5, -kPi - 1e-9, 1, 0x20},
        {kA, kF, 0.5, 0, 3.0 + 1e-9, 0x40},
        {kA, kF, 0.5, 0, 0.3 - 1e-9, 0x40},
        {-1, 1.0 / 200, 0, 7, 4, 0x1F0},
        {kA, 0.0, 0.5, 0, 1, 0x100},
        // Values that are no number fail their tests rather than reach the cone.
        {std::nan(""), std::nan(""), std::nan(""), std::nan(""), std::nan(""), 0x1F0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetLambertConic1Parameters(c.a, c.f, c.lat0, c.lon0, 100, 200, c.k0), c.bits)
            << c.a << " " << c.f << " " << c.lat0 << " " << c.lon0 << " " << c.k0;
        double e, n;
        ASSERT_EQ(LambertConic1Forward(45 * kDeg, 3 * kDeg, &e, &n), 0u);
        EXPECT_EQ(e, e0);
        EXPECT_EQ(n, n0);
    }
    // Bounds pass.
    EXPECT_EQ(SetLambertConic1Parameters(kA, kF, 1.5707914786580854, 2 * kPi, 0, 0, 3.0), 0u);
    EXPECT_EQ(SetLambertConic1Parameters(kA, 1.0 / 250, -1.5707914786580854, -kPi, 0, 0, 0.3), 0u);
    SetInitial110();
}

// Arguments that are no finite number, and cones that cannot give a finite position for every
// point the conversions accept, are refused with nothing changed.
TEST(GeoLambertConic1, SetterRefusesConesThatGiveNoPosition) {
    SetInitial110();
    double e0, n0;
    ASSERT_EQ(LambertConic1Forward(45 * kDeg, 3 * kDeg, &e0, &n0), 0u);
    const double inf = INFINITY, nan = std::nan("");
    const struct {
        double a, lat0, fe, fn, k0;
        ProjectionError bits;
    } cases[] = {
        {inf, 0.5, 0, 0, 1, 0x80},
        {-inf, 0.5, 0, 0, 1, 0x80},
        {kA, 0.5, nan, 0, 1, 0x4},
        {kA, 0.5, inf, 0, 1, 0x4},
        {kA, 0.5, 0, inf, 1, 0x8},
        {kA, 0.5, 0, -inf, 1, 0x8},
        {kA, 0.5, nan, nan, 1, 0xC},
        {inf, 0.5, nan, inf, 1, 0x8C},
        // a k0 m(phi0)/n overflows; the radius 1e-10 from the far pole overflows.
        {1e308, 45 * kDeg, 0, 0, 3, 0x80},
        {1e308, 45 * kDeg, 0, 0, 1, 0x80},
        // The inverse's squares of radii overflow; rho0 underflows.
        {1e160, 45 * kDeg, 0, 0, 1, 0x80},
        {5e-324, 45 * kDeg, 0, 0, 0.3, 0x80},
        // m(phi0)/n is no finite number, or its square is none.
        {kA, 5e-324, 0, 0, 1, 0x10},
        {kA, -5e-324, 0, 0, 1, 0x10},
        {kA, 1e-200, 0, 0, 1, 0x10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetLambertConic1Parameters(c.a, kF, c.lat0, 0.0, c.fe, c.fn, c.k0), c.bits)
            << c.a << " " << c.lat0 << " " << c.fe << " " << c.fn << " " << c.k0;
        double e = kUntouched, n = kUntouched;
        ASSERT_EQ(LambertConic1Forward(45 * kDeg, 3 * kDeg, &e, &n), 0u);
        EXPECT_EQ(e, e0);
        EXPECT_EQ(n, n0);
    }
    // Near those limits cones still pass.
    EXPECT_EQ(SetLambertConic1Parameters(1e150, kF, 45 * kDeg, 0, 1e300, -1e300, 3), 0u);
    EXPECT_EQ(SetLambertConic1Parameters(kA, kF, 1e-100, 0, 0, 0, 1), 0u);
    EXPECT_EQ(SetLambertConic1Parameters(1e-300, kF, 45 * kDeg, 0, 0, 0, 1), 0u);
    SetInitial110();
}

// Cones that the setter accepts, far from the initial one: values to 1 mm and the inverse of
// each image within 1 cm (1e-9 rad) of its point.
TEST(GeoLambertConic1, OtherConesGiveTrueValues) {
    const struct {
        double lat0, lon0, lat, lon;
        double easting, northing; // the formulas evaluated to 50 digits; NAN: not checked
    } cases[] = {
        // Nearly flat: rho0 = 6.4e15 m, far larger than the map.
        {1e-9, 0.0, 0.7, 2.5, 15945342.487865055, 4853977.9775342107},
        {1e-9, 0.0, -1.2, -3.0, -19134411.031905629, -10635209.783993865},
        {-1e-9, 0.0, -0.7, 2.5, 15945342.487865055, -4853977.9775342107}, // its mirror image
        // A southern cone next to its apex.
        {-30 * kDeg, 0.0, -kPi / 2 + 1e-9, 0.3, NAN, NAN},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(SetLambertConic1Parameters(kA, kF, c.lat0, c.lon0, 0, 0, 1), 0u);
        double e, n, lat, lon;
        ASSERT_EQ(LambertConic1Forward(c.lat, c.lon, &e, &n), 0u);
        if (!std::isnan(c.easting)) {
            EXPECT_NEAR(e, c.easting, 1e-3) << c.lat0 << " " << c.lat << " " << c.lon;
            EXPECT_NEAR(n, c.northing, 1e-3) << c.lat0 << " " << c.lat << " " << c.lon;
        }
        ASSERT_EQ(LambertConic1Inverse(e, n, &lat, &lon), 0u);
        EXPECT_NEAR(lat, c.lat, 1e-9) << c.lat0 << " " << c.lat << " " << c.lon;
        EXPECT_NEAR(lon, c.lon, 1e-9) << c.lat0 << " " << c.lat << " " << c.lon;
    }
    // A hair from a southern cone's apex t passes 1e154, whose square overflows: the pole.
    ASSERT_EQ(SetLambertConic1Parameters(kA, kF, -30 * kDeg, 0, 0, 0, 1), 0u);
    double e, n, lat = 0, lon = 0;
    ASSERT_EQ(LambertConic1Forward(-kPi / 2, 0, &e, &n), 0u);
    ASSERT_EQ(LambertConic1Inverse(e + 1e-93, n, &lat, &lon), 0u);
    EXPECT_EQ(lat, -kPi / 2);
    EXPECT_TRUE(std::isfinite(lon));
    SetInitial110();
}

TEST(GeoLambertConic1, SetterStoresCentralMeridianAboveOneHalfTurnLessATurn) {
    ASSERT_EQ(SetLambertConic1Parameters(kA, kF, 30 * kDeg, 4.0, 1000, 2000, 1), 0u);
    double e, n, lat, lon;
    ASSERT_EQ(LambertConic1Forward(20 * kDeg, 4.0 - 2 * kPi, &e, &n), 0u);
    EXPECT_EQ(e, 1000.0);
    ASSERT_EQ(LambertConic1Inverse(e, n, &lat, &lon), 0u);
    EXPECT_NEAR(lat / kDeg, 20.0, 1e-9);
    EXPECT_DOUBLE_EQ(lon, 4.0 - 2 * kPi);
    // A southern cone: the other pole is the apex.
    ASSERT_EQ(SetLambertConic1Parameters(kA, kF, -30 * kDeg, 0, 0, 0, 1), 0u);
    EXPECT_EQ(LambertConic1Forward(kPi / 2, 0, &e, &n), 1u);
    ASSERT_EQ(LambertConic1Forward(-kPi / 2, 0, &e, &n), 0u);
    ASSERT_EQ(LambertConic1Inverse(e, n, &lat, &lon), 0u);
    EXPECT_EQ(lat, -kPi / 2);
    ASSERT_EQ(LambertConic1Forward(-50 * kDeg, 0.5, &e, &n), 0u);
    ASSERT_EQ(LambertConic1Inverse(e, n, &lat, &lon), 0u);
    EXPECT_NEAR(lat / kDeg, -50.0, 1e-9);
    EXPECT_NEAR(lon, 0.5, 1e-11);
    SetInitial110();
}

TEST(GeoLambertConic1, InverseWindowAndRoundTrips) {
    SetInitial110();
    double a = kUntouched, b = kUntouched;
    EXPECT_EQ(LambertConic1Inverse(4e7 + 1, -4e7 - 1, &a, &b), 12u);
    EXPECT_EQ(a, kUntouched);
    EXPECT_EQ(b, kUntouched);
    for (double lat = -80.0; lat <= 89.0; lat += 6.5) {
        for (double lon = -180.0; lon <= 180.0; lon += 15.0) {
            double e, n, la, lo;
            ASSERT_EQ(LambertConic1Forward(lat * kDeg, lon * kDeg, &e, &n), 0u);
            if (std::fabs(e) > 4e7 || std::fabs(n) > 4e7)
                continue; // far south the cone leaves the window
            ASSERT_EQ(LambertConic1Inverse(e, n, &la, &lo), 0u) << lat << ", " << lon;
            EXPECT_NEAR(la / kDeg, lat, 1e-9) << lat << ", " << lon;
            EXPECT_NEAR(std::remainder(lo / kDeg - lon, 360.0), 0.0, 1e-9) << lat << ", " << lon;
        }
    }
}

// ---------------------------------------------------------------------------------------

TEST(GeoLambertConic2, KnownPointsThenConic1ComputesWithItsCone) {
    SetInitial110();
    const struct {
        double latitude, northing;
    } points[] = {{40, -554024.2020}, {50, 554479.3471}, {45, 0.0}};
    for (const auto& p : points) {
        double e, n, e1, n1;
        ASSERT_EQ(LambertConic2Forward(p.latitude * kDeg, 0.0, &e, &n), 0u);
        EXPECT_NEAR(e, 0.0, 1e-9);
        EXPECT_NEAR(n, p.northing, 1e-4);
        ASSERT_EQ(LambertConic1Forward(p.latitude * kDeg, 0.0, &e1, &n1), 0u);
        EXPECT_EQ(e1, e);
        EXPECT_EQ(n1, n);
    }
    // A caller's own 110 parameters are lost at the next call of 111 (or 115).
    ASSERT_EQ(SetLambertConic1Parameters(kA, kF, 60 * kDeg, 0.2, 5e5, 5e5, 0.9996), 0u);
    double e, n;
    ASSERT_EQ(ModifiedLambertConicForward(10 * kDeg, 0.0, &e, &n), 0u);
    double e1, n1, e2, n2;
    ASSERT_EQ(LambertConic1Forward(40 * kDeg, 0.0, &e1, &n1), 0u);
    EXPECT_NEAR(n1, -554024.2020, 1e-4);
    EXPECT_NEAR(e1, 0.0, 1e-9);
    ASSERT_EQ(LambertConic2Inverse(e1, n1, &e2, &n2), 0u);
    EXPECT_NEAR(e2 / kDeg, 40.0, 1e-9);
    SetInitial110();
}

TEST(GeoLambertConic2, ChecksComeFirstAndTheSetterIsNotCalledOnError) {
    SetInitial110();
    double e0, n0;
    ASSERT_EQ(LambertConic1Forward(45 * kDeg, 3 * kDeg, &e0, &n0), 0u);
    double a = kUntouched, b = kUntouched;
    EXPECT_EQ(LambertConic2Forward(1.6, 7.0, &a, &b), 3u);
    EXPECT_EQ(LambertConic2Inverse(4e7 + 1, 0.0, &a, &b), 4u);
    // The inverse window is centred on the cone's false northing.
    EXPECT_EQ(LambertConic2Inverse(0.0, kFalseNorthing111 - 4e7 - 1, &a, &b), 8u);
    EXPECT_EQ(a, kUntouched);
    EXPECT_EQ(b, kUntouched);
    double e, n;
    ASSERT_EQ(LambertConic1Forward(45 * kDeg, 3 * kDeg, &e, &n), 0u);
    EXPECT_EQ(e, e0);
    EXPECT_EQ(n, n0);
    double lat, lon;
    EXPECT_EQ(LambertConic2Inverse(0.0, kFalseNorthing111 + 4e7 - 1, &lat, &lon), 0u);
    EXPECT_EQ(LambertConic2Forward(-kPi / 2, 0, &a, &b), 1u);
}

// A call of 111 or 115 that its own checks (or 111's, under 115) refuse leaves 110's
// parameters as a caller set them.
TEST(GeoModifiedLambertConic, RefusedCallsCallNoSetter) {
    double a, b;
    const struct {
        ProjectionError (*fn)(double, double, double*, double*);
        double x, y;
        ProjectionError bits;
    } calls[] = {
        {LambertConic2Forward, 1.6, 0.0, 1},
        {LambertConic2Inverse, 0.0, kFalseNorthing111 - 4e7 - 1, 8},
        {ModifiedLambertConicForward, 0.0, 7.0, 2},
        {ModifiedLambertConicInverse, 4e7 + 1, 0.0, 4},
        {ModifiedLambertConicInverse, 0.0, -4e7, 8}, // 115's window passes, 111's refuses
    };
    for (const auto& c : calls) {
        ASSERT_EQ(SetLambertConic1Parameters(kA, kF, 60 * kDeg, 0.2, 5e5, 5e5, 0.9996), 0u);
        double e0, n0, e, n;
        ASSERT_EQ(LambertConic1Forward(45 * kDeg, 3 * kDeg, &e0, &n0), 0u);
        EXPECT_EQ(c.fn(c.x, c.y, &a, &b), c.bits) << c.x << " " << c.y;
        ASSERT_EQ(LambertConic1Forward(45 * kDeg, 3 * kDeg, &e, &n), 0u);
        EXPECT_EQ(e, e0) << c.x << " " << c.y;
        EXPECT_EQ(n, n0) << c.x << " " << c.y;
    }
    SetInitial110();
}

TEST(GeoModifiedLambertConic, WritesWhat111WritesAndPassesOnOnlyItsBits) {
    for (double lat = -60.0; lat <= 90.0; lat += 15.0) {
        for (double lon : {-170.0, -20.0, 0.0, 35.0, 180.0}) {
            double e1 = 1, n1 = 1, e2 = 2, n2 = 2;
            const ProjectionError b1 = LambertConic2Forward(lat * kDeg, lon * kDeg, &e1, &n1);
            const ProjectionError b2 =
                ModifiedLambertConicForward(lat * kDeg, lon * kDeg, &e2, &n2);
            EXPECT_EQ(b1, b2);
            EXPECT_EQ(e1, e2);
            EXPECT_EQ(n1, n2);
            double la, lo;
            ASSERT_EQ(ModifiedLambertConicInverse(e2, n2, &la, &lo), 0u) << lat << ", " << lon;
            EXPECT_NEAR(la / kDeg, lat, 1e-9);
            if (lat < 90.0) {
                EXPECT_NEAR(std::remainder(lo / kDeg - lon, 360.0), 0.0, 1e-9);
            }
        }
    }
    double a = kUntouched, b = kUntouched;
    EXPECT_EQ(ModifiedLambertConicForward(-kPi / 2, 0.0, &a, &b), 1u);
    EXPECT_EQ(ModifiedLambertConicForward(1.6, 7.0, &a, &b), 3u);
    // Its own window is centred on 0; 111's on its cone's false northing: each refuses alone.
    EXPECT_EQ(ModifiedLambertConicInverse(0.0, 4e7 + 1, &a, &b), 8u);
    EXPECT_EQ(ModifiedLambertConicInverse(4e7 + 1, 4e7 + 1, &a, &b), 12u);
    EXPECT_EQ(ModifiedLambertConicInverse(0.0, -4e7, &a, &b), 8u);
    EXPECT_EQ(a, kUntouched);
    EXPECT_EQ(b, kUntouched);
}

// ---------------------------------------------------------------------------------------

TEST(GeoAlbers, KnownPointsAndPoles) {
    double e, n, lat, lon;
    EXPECT_EQ(AlbersForward(45 * kDeg, 3 * kDeg, &e, &n), 0u);
    EXPECT_NEAR(e, 235591.7044, 1e-4);
    EXPECT_NEAR(n, 4345.3210, 1e-4);
    EXPECT_EQ(AlbersForward(40 * kDeg, 0.0, &e, &n), 0u);
    EXPECT_NEAR(n, -556778.5841, 1e-4);
    EXPECT_EQ(AlbersForward(kPi / 2, 0.0, &e, &n), 0u);
    EXPECT_NEAR(n, 3765675.4885, 1e-4);
    EXPECT_EQ(AlbersInverse(e, n, &lat, &lon), 0u);
    EXPECT_EQ(lat, kPi / 2);
    EXPECT_EQ(AlbersForward(-kPi / 2, 0.0, &e, &n), 0u);
    EXPECT_NEAR(n, -9017741.2132, 1e-4);
    EXPECT_EQ(AlbersInverse(e, n, &lat, &lon), 0u);
    EXPECT_EQ(lat, -kPi / 2);
    double a = kUntouched, b = kUntouched;
    EXPECT_EQ(AlbersForward(1.6, 7.0, &a, &b), 3u);
    EXPECT_EQ(AlbersInverse(4e7 + 1, -4e7 - 1, &a, &b), 12u);
    EXPECT_EQ(a, kUntouched);
    EXPECT_EQ(b, kUntouched);
}

// Points inside a pole's arc lie off the map and come back at that pole; points between the
// pole and 1e-3 rad from it come back where they are.
TEST(GeoAlbers, InverseNextToAndInsideThePoles) {
    double e, n;
    ASSERT_EQ(AlbersForward(kPi / 2, 0.0, &e, &n), 0u);
    const double north = n;
    ASSERT_EQ(AlbersForward(-kPi / 2, 0.0, &e, &n), 0u);
    const double south = n;
    const struct {
        double easting, northing, latitude;
    } off[] = {
        {0.0, north + 1.0, kPi / 2},  {0.0, north + 1000.0, kPi / 2}, {0.0, north + 2e6, kPi / 2},
        {0.0, south - 1.0, -kPi / 2}, {1e5, south - 1.0, -kPi / 2},
    };
    for (const auto& c : off) {
        double lat = 0, lon = 0;
        ASSERT_EQ(AlbersInverse(c.easting, c.northing, &lat, &lon), 0u) << c.northing;
        EXPECT_EQ(lat, c.latitude) << c.northing;
    }
    for (double chi : {2e-7, 1e-6, 1e-5, 1e-4, 9.97e-4}) {
        for (double pole : {kPi / 2, -kPi / 2}) {
            const double phi = pole > 0 ? pole - chi : pole + chi;
            double lat, lon;
            ASSERT_EQ(AlbersForward(phi, 1.0, &e, &n), 0u);
            ASSERT_EQ(AlbersInverse(e, n, &lat, &lon), 0u) << phi;
            EXPECT_NEAR(lat, phi, 2e-8) << phi; // 13 cm
            EXPECT_NEAR(lon, 1.0, 1e-12) << phi;
        }
    }
}

TEST(GeoAlbers, RoundTripsOverTheGlobe) {
    for (double lat = -89.0; lat <= 89.0; lat += 5.0) {
        for (double lon = -180.0; lon <= 180.0; lon += 15.0) {
            double e, n, la, lo;
            ASSERT_EQ(AlbersForward(lat * kDeg, lon * kDeg, &e, &n), 0u);
            ASSERT_EQ(AlbersInverse(e, n, &la, &lo), 0u) << lat << ", " << lon;
            EXPECT_NEAR(la / kDeg, lat, 1e-9) << lat << ", " << lon;
            EXPECT_NEAR(std::remainder(lo / kDeg - lon, 360.0), 0.0, 1e-9) << lat << ", " << lon;
        }
    }
}

// ---------------------------------------------------------------------------------------

// The series that stand for ((1 - es)/(1 + es))^(e/2) in the conformal latitude.
TEST(GeoConformalLatitude, FactorAgreesWithThePowerOverEveryAcceptedEccentricity) {
    for (double f : {1.0 / 350, 1.0 / 298.257223563, 1.0 / 250}) {
        const double e = std::sqrt(2 * f - f * f);
        for (int i = -100; i <= 100; ++i) {
            const double es = e * i / 100.0;
            const double power = std::pow((1 - es) / (1 + es), e / 2);
            EXPECT_NEAR(geo_detail::ConformalFactor(e / 2, es), power, 4e-16) << f << " " << es;
        }
    }
}

TEST(GeoConformalLatitude, PassesEndByTheirChangeOrTheirLimit) {
    const double e = 0.08181919084262188;
    for (double phi : {-1.5, -0.7, 0.0, 0.3, 1.2, 1.5707}) {
        const double es = e * std::sin(phi);
        const double t = std::tan(kPi / 4 - phi / 2) / std::pow((1 - es) / (1 + es), e / 2);
        double found = 9;
        EXPECT_TRUE(geo_detail::ConformalLatitude(t, e, e / 2, 1e-10, 0, &found));
        EXPECT_NEAR(found, phi, 1e-12);
        EXPECT_TRUE(geo_detail::ConformalLatitude(t, e, e / 2, 4.85e-10, 30, &found));
        EXPECT_NEAR(found, phi, 1e-11);
        // One pass is not enough away from the equator: the limit is used up.
        EXPECT_EQ(geo_detail::ConformalLatitude(t, e, e / 2, 4.85e-10, 1, &found), phi == 0.0);
    }
}

} // namespace
