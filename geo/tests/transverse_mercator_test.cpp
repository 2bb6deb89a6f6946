// Conversions 123 (transverse Mercator), 103 (Cassini) and 120 (polyconic): the module's own
// checks and bits, the known values, round trips, and the inverses' ends.
#include "geo/projections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kUntouched = -12345.0;

struct Point {
    double latitude, longitude; // degrees
    double easting, northing;   // metres
    double tolerance;           // metres
};

struct Outputs {
    double a = kUntouched, b = kUntouched;
    bool Untouched() const { return a == kUntouched && b == kUntouched; }
};

// ---------------------------------------------------------------------------------------
// 123 Transverse Mercator

TEST(GeoTransverseMercator, KnownPointsAndTheirInverses) {
    const Point points[] = {
        {45, 3, 236540.6424, 4989325.2347, 1e-4},
        {45, 0, 0.0, 4984944.3779, 1e-4},
        {-45, -3, -236540.6424, -4989325.2347, 1e-4},
    };
    for (const Point& p : points) {
        double e, n, lat, lon;
        EXPECT_EQ(TransverseMercatorForward(p.latitude * kDeg, p.longitude * kDeg, &e, &n), 0u);
        EXPECT_NEAR(e, p.easting, p.tolerance);
        EXPECT_NEAR(n, p.northing, p.tolerance);
        EXPECT_EQ(TransverseMercatorInverse(e, n, &lat, &lon), 0u);
        EXPECT_NEAR(lat / kDeg, p.latitude, 1e-9);
        EXPECT_NEAR(lon / kDeg, p.longitude, 1e-9);
    }
}

TEST(GeoTransverseMercator, BeyondNineDegreesWarnsWithResultsBothWays) {
    double e = 0, n = 0, lat = 0, lon = 0;
    EXPECT_EQ(TransverseMercatorForward(60 * kDeg, 10 * kDeg, &e, &n), 0x200u);
    EXPECT_NEAR(e, 556573.888, 1e-3);
    EXPECT_NEAR(n, 6696296.869, 1e-3);
    EXPECT_EQ(TransverseMercatorInverse(e, n, &lat, &lon), 0x200u);
    EXPECT_NEAR(lat / kDeg, 60.0, 2e-6);
    EXPECT_NEAR(lon / kDeg, 10.0, 2e-6);
    // 7 rad becomes 0.717 rad: accepted, 41 degrees out, so the warning.
    EXPECT_EQ(TransverseMercatorForward(0.5, 7.0, &e, &n), 0x200u);
    double e2, n2;
    EXPECT_EQ(TransverseMercatorForward(0.5, 7.0 - 2 * kPi, &e2, &n2), 0x200u);
    EXPECT_EQ(e, e2);
    EXPECT_EQ(n, n2);
}

TEST(GeoTransverseMercator, OwnLatitudeAndLongitudeTests) {
    struct Case {
        double latitude, longitude;
        ProjectionError bits;
    } cases[] = {
        {1.6, 7.0, 1},  // longitude 7 rad passes (0.717 rad)
        {1.6, -3.1, 3}, // both
        {0.0, -3.1, 2}, // beyond 90 degrees both ways round
        {0.0, 1.6, 2},  //
        {std::nextafter(1.570621793869697, 2.0), 0.0, 1},
        {-std::nextafter(1.570621793869697, 2.0), 0.0, 1},
        {0.2, 100.0, 2}, // far beyond a turn
    };
    for (const Case& c : cases) {
        Outputs out;
        EXPECT_EQ(TransverseMercatorForward(c.latitude, c.longitude, &out.a, &out.b), c.bits)
            << c.latitude << ", " << c.longitude;
        EXPECT_TRUE(out.Untouched());
    }
    double e, n;
    EXPECT_EQ(TransverseMercatorForward(1.570621793869697, 0.0, &e, &n), 0u);
    EXPECT_EQ(TransverseMercatorForward(-1.570621793869697, 0.0, &e, &n), 0u);
    // 3pi/2 is -pi/2, the bound of the 90-degree test: both pass and agree.
    double e2, n2;
    EXPECT_EQ(TransverseMercatorForward(0.3, 1.5 * kPi, &e, &n), 0x200u);
    EXPECT_EQ(TransverseMercatorForward(0.3, -0.5 * kPi, &e2, &n2), 0x200u);
    EXPECT_NEAR(e, e2, 1e-6);
    EXPECT_NEAR(n, n2, 1e-6);
}

TEST(GeoTransverseMercator, InverseWindow) {
    double lat, lon;
    EXPECT_EQ(TransverseMercatorInverse(4e7, 0.0, &lat, &lon) & 0xFu, 0u);
    EXPECT_EQ(TransverseMercatorInverse(-4e7, -4e7, &lat, &lon) & 0xFu, 0u);
    Outputs out;
    EXPECT_EQ(TransverseMercatorInverse(4e7 + 1, 0.0, &out.a, &out.b), 4u);
    EXPECT_EQ(TransverseMercatorInverse(0.0, -4e7 - 1, &out.a, &out.b), 8u);
    EXPECT_EQ(TransverseMercatorInverse(-4e7 - 1, 4e7 + 1, &out.a, &out.b), 12u);
    EXPECT_TRUE(out.Untouched());
}

// A series latitude beyond 3pi/2 was left outside +-pi/2 by two folding loops that ran one after
// the other; every latitude of the window now comes back within +-pi/2.
TEST(GeoTransverseMercator, InverseFoldsEveryLatitudeIntoRange) {
    // On the central meridian, 3.5e7 m of meridian arc is 5.5 rad of series latitude: the point
    // one full turn of the meridian (2pi ap) back.
    const double turn = 2 * kPi * 6367449.1458008;
    double lat, lon, e, n;
    ASSERT_EQ(TransverseMercatorInverse(0.0, 3.5e7, &lat, &lon), 0u);
    EXPECT_LE(std::fabs(lat), kPi / 2);
    EXPECT_EQ(lon, 0.0);
    ASSERT_EQ(TransverseMercatorForward(lat, lon, &e, &n), 0u);
    EXPECT_NEAR(n, 3.5e7 - turn, 1e-3);

    int folded = 0;
    for (int i = -20; i <= 20; ++i) {
        for (int j = -20; j <= 20; ++j) {
            const double east = i * 2e6, north = j * 2e6;
            Outputs out;
            const ProjectionError bits = TransverseMercatorInverse(east, north, &out.a, &out.b);
            SCOPED_TRACE(testing::Message() << east << ", " << north);
            if (bits & 0xFu) { // refused: a series that overflowed
                EXPECT_EQ(bits, 12u);
                EXPECT_TRUE(out.Untouched());
                continue;
            }
            EXPECT_GE(out.a, -kPi / 2);
            EXPECT_LE(out.a, kPi / 2);
            EXPECT_TRUE(std::isfinite(out.b));
            if (!(bits & 0x200)) { // far out the series' longitude is warned of, not wrapped
                EXPECT_GE(out.b, -kPi);
                EXPECT_LE(out.b, 2 * kPi);
            }
            folded += std::fabs(north) > 2e7;
        }
    }
    EXPECT_GT(folded, 0);
}

// Input that is no number fails the window check of its coordinate.
TEST(GeoTransverseMercator, InverseRefusesWhatIsNoNumber) {
    Outputs out;
    EXPECT_EQ(TransverseMercatorInverse(std::nan(""), 0.0, &out.a, &out.b), 4u);
    EXPECT_EQ(TransverseMercatorInverse(0.0, std::nan(""), &out.a, &out.b), 8u);
    EXPECT_EQ(TransverseMercatorInverse(std::nan(""), std::nan(""), &out.a, &out.b), 12u);
    EXPECT_TRUE(out.Untouched());
}

// Round trips inside the warning band; the inverse series' error grows with the distance from the
// central meridian.
TEST(GeoTransverseMercator, RoundTripsOverItsArea) {
    for (double lat = -88.0; lat <= 88.0; lat += 4.0) {
        for (double lon = -9.0; lon <= 9.0; lon += 0.75) {
            double e, n, la, lo;
            ASSERT_EQ(TransverseMercatorForward(lat * kDeg, lon * kDeg, &e, &n), 0u);
            ASSERT_EQ(TransverseMercatorInverse(e, n, &la, &lo), 0u);
            const double tol =
                std::fabs(lon) <= 3.0 ? 1e-10 : (std::fabs(lon) <= 6.0 ? 2e-8 : 1e-6);
            EXPECT_NEAR(la / kDeg, lat, tol) << lat << ", " << lon;
            EXPECT_NEAR(lo / kDeg, lon, tol) << lat << ", " << lon;
        }
    }
}

// ---------------------------------------------------------------------------------------
// 103 Cassini

TEST(GeoCassini, KnownPointsAndWarning) {
    double e, n;
    EXPECT_EQ(CassiniForward(45 * kDeg, 3 * kDeg, &e, &n), 0u);
    EXPECT_NEAR(e, 236486.4385, 1e-4);
    EXPECT_NEAR(n, 4989325.2299, 1e-4);
    EXPECT_EQ(CassiniForward(45 * kDeg, 2 * kDeg, &e, &n), 0u);
    EXPECT_EQ(CassiniForward(60 * kDeg, 10 * kDeg, &e, &n), 0x100u);
    double lat, lon;
    EXPECT_EQ(CassiniInverse(e, n, &lat, &lon), 0x100u);
    EXPECT_NEAR(lat / kDeg, 60.0, 1e-4);
    EXPECT_NEAR(lon / kDeg, 10.0, 1e-4);
    // The warning tests the plain difference: 3pi/2 warns where -pi/2 does too, same point.
    double e2, n2;
    EXPECT_EQ(CassiniForward(0.3, 1.5 * kPi, &e, &n), 0x100u);
    EXPECT_EQ(CassiniForward(0.3, -0.5 * kPi, &e2, &n2), 0x100u);
    EXPECT_NEAR(e, e2, 1e-6);
    EXPECT_NEAR(n, n2, 1e-6);
}

TEST(GeoCassini, InversePoleAndWindows) {
    double lat = 0, lon = 1;
    EXPECT_EQ(CassiniInverse(0.0, 10001965.73, &lat, &lon), 0u);
    EXPECT_EQ(lat, kPi / 2);
    EXPECT_EQ(lon, 0.0);
    EXPECT_EQ(CassiniInverse(1000.0, -10001965.73, &lat, &lon), 0u);
    EXPECT_EQ(lat, -kPi / 2);
    EXPECT_EQ(lon, 0.0);

    EXPECT_EQ(CassiniInverse(0.0, 56575846.0 + 0.05, &lat, &lon) & 0xFu, 0u);
    EXPECT_EQ(CassiniInverse(20037508.4, 0.0, &lat, &lon) & 0xFu, 0u);
    Outputs out;
    EXPECT_EQ(CassiniInverse(0.0, 56575846.0 + 0.2, &out.a, &out.b), 8u);
    EXPECT_EQ(CassiniInverse(0.0, -56575846.0 - 0.2, &out.a, &out.b), 8u);
    EXPECT_EQ(CassiniInverse(20037508.4 + 1, -56575846.0 - 0.2, &out.a, &out.b), 12u);
    EXPECT_TRUE(out.Untouched());
    EXPECT_EQ(CassiniForward(1.6, 7.0, &out.a, &out.b), 3u);
    EXPECT_TRUE(out.Untouched());
}

TEST(GeoCassini, InverseResultsStayInRange) {
    for (double e = -20037508.4; e <= 20037508.4; e += 20037508.4 / 8) {
        for (double n = -56575846.0; n <= 56575846.0; n += 56575846.0 / 8) {
            double lat, lon;
            const ProjectionError bits = CassiniInverse(e, n, &lat, &lon);
            EXPECT_EQ(bits & ~0x100u, 0u);
            EXPECT_GE(lat, -kPi / 2);
            EXPECT_LE(lat, kPi / 2);
            EXPECT_GE(lon, -kPi);
            EXPECT_LE(lon, kPi);
        }
    }
}

TEST(GeoCassini, RoundTripsByDistanceFromTheMeridian) {
    for (double lat = -85.0; lat <= 85.0; lat += 5.0) {
        for (double lon = -4.0; lon <= 4.0; lon += 0.5) {
            double e, n, la, lo;
            ASSERT_EQ(CassiniForward(lat * kDeg, lon * kDeg, &e, &n), 0u);
            ASSERT_EQ(CassiniInverse(e, n, &la, &lo) & ~0x100u, 0u); // 4 degrees may come out past
            // The series end at D^5: under 1e-6 degrees at 4 degrees out, 2e-8 within 1.
            const double tol = std::fabs(lon) <= 1.0 ? 2e-8 : (std::fabs(lon) <= 2.0 ? 1e-7 : 1e-6);
            EXPECT_NEAR(la / kDeg, lat, tol) << lat << ", " << lon;
            EXPECT_NEAR(lo / kDeg, lon, tol) << lat << ", " << lon;
        }
    }
}

// ---------------------------------------------------------------------------------------
// 120 Polyconic

TEST(GeoPolyconic, KnownPointsAndWarning) {
    double e, n;
    EXPECT_EQ(PolyconicForward(0.0, 3 * kDeg, &e, &n), 0u);
    EXPECT_DOUBLE_EQ(e, 6378137.0 * 3 * kDeg);
    EXPECT_NEAR(e, 333958.4724, 1e-4);
    EXPECT_EQ(n, 0.0);
    EXPECT_EQ(PolyconicForward(45 * kDeg, 3 * kDeg, &e, &n), 0u);
    EXPECT_NEAR(e, 236486.4682, 1e-4);
    EXPECT_NEAR(n, 4989322.7188, 1e-4);
    EXPECT_EQ(PolyconicForward(30 * kDeg, 91 * kDeg, &e, &n), 0x100u);
    EXPECT_EQ(PolyconicForward(30 * kDeg, 90 * kDeg, &e, &n), 0u);
    Outputs out;
    EXPECT_EQ(PolyconicForward(1.6, 7.0, &out.a, &out.b), 3u);
    EXPECT_TRUE(out.Untouched());
}

TEST(GeoPolyconic, InverseNearTheEquatorAndWindows) {
    double lat = 1, lon = 1;
    EXPECT_EQ(PolyconicInverse(1000000.0, 0.99, &lat, &lon), 0u);
    EXPECT_EQ(lat, 0.0);
    EXPECT_EQ(lon, 1000000.0 / 6378137.0);
    EXPECT_EQ(PolyconicInverse(-1000000.0, -0.99, &lat, &lon), 0u);
    EXPECT_EQ(lat, 0.0);
    EXPECT_EQ(lon, -1000000.0 / 6378137.0);

    EXPECT_EQ(PolyconicInverse(20037509.0, 15348215.0, &lat, &lon) & 0xCu, 0u);
    Outputs out;
    EXPECT_EQ(PolyconicInverse(20037510.0, 0.0, &out.a, &out.b), 4u);
    EXPECT_EQ(PolyconicInverse(0.0, -15348216.0, &out.a, &out.b), 8u);
    EXPECT_EQ(PolyconicInverse(-20037510.0, 15348216.0, &out.a, &out.b), 12u);
    EXPECT_TRUE(out.Untouched());
}

TEST(GeoPolyconic, RoundTripsWithinEightyAndSixtyDegrees) {
    for (double lat = -80.0; lat <= 80.0; lat += 10.0) {
        for (double lon = -60.0; lon <= 60.0; lon += 7.5) {
            double e, n, la, lo;
            ASSERT_EQ(PolyconicForward(lat * kDeg, lon * kDeg, &e, &n), 0u);
            ASSERT_EQ(PolyconicInverse(e, n, &la, &lo), 0u);
            EXPECT_NEAR(la / kDeg, lat, 1e-6) << lat << ", " << lon;
            EXPECT_NEAR(lo / kDeg, lon, 1e-6) << lat << ", " << lon;
        }
    }
}

// The inverse step converges linearly (thousands of passes far from the meridian); every point of
// the window, edges and corners included, ends with numbers in range.
TEST(GeoPolyconic, EveryPointOfTheWindowEnds) {
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        for (int j = 0; j <= steps; ++j) {
            const double e = -20037509.0 + i * (2 * 20037509.0 / steps);
            const double n = -15348215.0 + j * (2 * 15348215.0 / steps);
            Outputs out;
            const ProjectionError bits = PolyconicInverse(e, n, &out.a, &out.b);
            SCOPED_TRACE(testing::Message() << e << ", " << n);
            if (bits) { // only ever a step that is no number
                EXPECT_EQ(bits, 8u);
                EXPECT_TRUE(out.Untouched());
                continue;
            }
            EXPECT_TRUE(std::isfinite(out.a) && std::isfinite(out.b));
            EXPECT_GE(out.a, -kPi / 2);
            EXPECT_LE(out.a, kPi / 2);
            EXPECT_GE(out.b, -kPi);
            EXPECT_LE(out.b, kPi);
        }
    }
}

} // namespace
