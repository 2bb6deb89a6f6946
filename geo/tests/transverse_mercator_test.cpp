// Conversions 123 (transverse Mercator), 103 (Cassini) and 120 (polyconic): the module's own
// checks and bits, the known values, round trips, and the inverses' ends.
#include "geo/projections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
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
            EXPECT_GE(out.b, -kPi); // under the warning too
            EXPECT_LE(out.b, 2 * kPi);
            folded += std::fabs(north) > 2e7;
        }
    }
    EXPECT_GT(folded, 0);
}

// Near the poles the inverse series diverges while its longitude may still come back small: such
// points are warned of, and every point that comes back with 0 is the true one (its image within
// 1 m of the grid point).
TEST(GeoTransverseMercator, InverseNearThePolesWarnsWhereTheSeriesFails) {
    const struct {
        double easting, northing;
    } diverged[] = {
        {1e6, 9.3e6},     // 79.104 N, 55.096 E; the series gives 81.505 N, -3.655 E
        {1e4, 9995000.0}, // 89.891 N, 55.14 E; the series gives 89.916 N, -7.24 E
        {-1e4, -9995000.0},
    };
    for (const auto& p : diverged) {
        double lat, lon;
        EXPECT_EQ(TransverseMercatorInverse(p.easting, p.northing, &lat, &lon), 0x200u)
            << p.easting << ", " << p.northing;
    }
    int zeros = 0;
    for (double e = -1e6; e <= 1e6; e += 25000.0) {
        for (double n = 8.5e6; n <= 10001000.0; n += 37500.0) {
            for (double sign : {1.0, -1.0}) {
                double lat, lon, e2, n2;
                if (TransverseMercatorInverse(e, sign * n, &lat, &lon) != 0u)
                    continue;
                ++zeros;
                ASSERT_EQ(TransverseMercatorForward(lat, lon, &e2, &n2), 0u) << e << ", " << n;
                EXPECT_NEAR(e2, e, 1.0) << e << ", " << sign * n;
                EXPECT_NEAR(n2, sign * n, 1.0) << e << ", " << sign * n;
            }
        }
    }
    EXPECT_GT(zeros, 500);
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
    EXPECT_EQ(CassiniInverse(0.0, -10001965.73, &lat, &lon), 0u);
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

// Only the pole itself is snapped to it: beside it the point keeps its distance, and where the
// series fails the warning says so.
TEST(GeoCassini, InverseSnapsOnlyThePole) {
    const struct {
        double easting, northing;
        ProjectionError bits;
    } cases[] = {
        {300000.0, 10001965.73, 0x100}, // 300 km from the pole
        {1000.0, -10001965.73, 0x100},
        {1e-3, 10001965.0, 0}, // 0.73 m from the pole: the series holds
    };
    for (const auto& c : cases) {
        double lat, lon;
        EXPECT_EQ(CassiniInverse(c.easting, c.northing, &lat, &lon), c.bits)
            << c.easting << ", " << c.northing;
        EXPECT_LT(std::fabs(lat), kPi / 2) << c.easting << ", " << c.northing;
        EXPECT_LE(std::fabs(lon), kPi);
    }
    // 60 m short of the pole on the meridian: the point itself, not the pole.
    double lat, lon;
    EXPECT_EQ(CassiniInverse(0.0, 10001905.73, &lat, &lon), 0u);
    EXPECT_NEAR((kPi / 2 - lat) * 6399593.6, 60.0, 0.01);
    EXPECT_EQ(lon, 0.0);
}

// Northings past a pole carry the point over it to the far side of the meridian: the image of
// (E, N) is the mirror of (-E, 2Mp - N) half a turn round, Mp being the pole's meridian distance;
// a whole turn of the meridian further is the same point.
TEST(GeoCassini, InverseCarriesNorthingsOverThePoles) {
    const double pole = 10001965.7295286; // a c0 pi/2
    const double turn = 4 * pole;
    double lat, lon;
    // 5.9 km short of the south pole, coming over the north pole.
    EXPECT_EQ(CassiniInverse(0.0, 3e7, &lat, &lon), 0x100u);
    EXPECT_NEAR(lat, -kPi / 2 + (3 * pole - 3e7) / 6399593.6, 1e-7);
    EXPECT_NEAR(std::fabs(lon), kPi, 1e-12);
    for (double n : {1e6, 5e6, 9.9e6, -4e6}) {
        for (double e : {0.0, 1e5, -2e5}) {
            SCOPED_TRACE(testing::Message() << e << ", " << n);
            double la0, lo0, la1, lo1, la2, lo2;
            ASSERT_EQ(CassiniInverse(-e, n, &la0, &lo0) & ~0x100u, 0u);
            const double over = n > 0 ? 2 * pole - n : -2 * pole - n;
            EXPECT_EQ(CassiniInverse(e, over, &la1, &lo1), 0x100u);
            EXPECT_NEAR(la1, la0, 1e-9);
            EXPECT_NEAR(std::remainder(lo1 - (lo0 + kPi), 2 * kPi), 0.0, 1e-9);
            ASSERT_EQ(CassiniInverse(-e, n + (n > 0 ? -turn : turn), &la2, &lo2) & ~0x100u, 0u);
            EXPECT_NEAR(la2, la0, 1e-9);
            EXPECT_NEAR(lo2, lo0, 1e-9);
        }
    }
}

// Every point near the poles that comes back with 0 is the true one: its image lies within 1 m
// of the grid point.
TEST(GeoCassini, InverseResultsOfZeroAreTrueNearThePoles) {
    int zeros = 0;
    for (double e = -4e5; e <= 4e5; e += 5000.0) {
        for (double n = 9.0e6; n <= 10001965.0; n += 21000.0) {
            for (double sign : {1.0, -1.0}) {
                for (double north : {n, 10001965.7295286 - (n - 9.0e6) * 1e-4}) {
                    double lat, lon, e2, n2;
                    if (CassiniInverse(e, sign * north, &lat, &lon) != 0u)
                        continue;
                    ++zeros;
                    ASSERT_EQ(CassiniForward(lat, lon, &e2, &n2), 0u);
                    EXPECT_NEAR(e2, e, 1.0) << e << ", " << sign * north;
                    EXPECT_NEAR(n2, sign * north, 1.0) << e << ", " << sign * north;
                }
            }
        }
    }
    EXPECT_GT(zeros, 1000);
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

double GroundMetres(double lat1, double lon1, double lat2, double lon2) {
    const double s = std::sin((lat2 - lat1) / 2), t = std::sin((lon2 - lon1) / 2);
    const double h = s * s + std::cos(lat1) * std::cos(lat2) * t * t;
    return 2 * 6378137.0 * std::asin(std::sqrt(std::fmin(1.0, h)));
}

// Every image of a point of the map comes back with 0 within 1 mm: next to the poles, where a
// slowly converging step used to stall above its tolerance, and far from the central meridian
// (beyond 90 degrees of parallel arc the sine of the arc alone does not give it).
TEST(GeoPolyconic, InverseReturnsEveryPointOfTheMap) {
    const struct {
        double lat0, lat1, lon0, lon1; // degrees
    } areas[] = {
        {89.97, 89.995, 0.0, 2.0},  {-89.995, -89.97, -2.0, 0.0},  {89.99999, 90.0, -180.0, 180.0},
        {-80.0, 80.0, 60.0, 180.0}, {-89.0, 89.0, -180.0, -100.0}, {0.001, 3.0, -180.0, 180.0},
    };
    const int steps = 60;
    for (const auto& a : areas) {
        double worst = 0;
        for (int i = 0; i <= steps; ++i) {
            for (int j = 0; j <= steps; ++j) {
                const double lat = (a.lat0 + (a.lat1 - a.lat0) * i / steps) * kDeg;
                const double lon = (a.lon0 + (a.lon1 - a.lon0) * j / steps) * kDeg;
                double e, n, la = 0, lo = 0;
                ASSERT_EQ(PolyconicForward(lat, lon, &e, &n) & ~0x100u, 0u);
                ASSERT_EQ(PolyconicInverse(e, n, &la, &lo), 0u) << lat / kDeg << ", " << lon / kDeg;
                worst = std::fmax(worst, GroundMetres(la, lo, lat, lon));
            }
        }
        EXPECT_LT(worst, 1e-3) << a.lat0 << ".." << a.lat1 << ", " << a.lon0 << ".." << a.lon1;
    }
    double lat, lon;
    ASSERT_EQ(PolyconicInverse(0.0, 9999363.2598077804, &lat, &lon),
              0u); // 89.9767 N on the meridian
    EXPECT_NEAR(lat / kDeg, 89.9767, 1e-9);
    EXPECT_EQ(lon, 0.0);
}

// Latitudes too small for K = nu cos(phi) / sin(phi): the parallel is the equator's line.
TEST(GeoPolyconic, ForwardAtTinyLatitudes) {
    const struct {
        double latitude, longitude;
    } cases[] = {
        {5e-324, 5e-324}, {1e-300, 1.0}, {-1e-310, 1.5}, {1e-20, -1.2}, {-2e-308, 0.5},
    };
    for (const auto& c : cases) {
        double e, n;
        ASSERT_EQ(PolyconicForward(c.latitude, c.longitude, &e, &n), 0u) << c.latitude;
        EXPECT_NEAR(e, 6378137.0 * c.longitude, 1e-6) << c.latitude;
        EXPECT_NEAR(n, 0.0, 1e-6) << c.latitude;
        EXPECT_TRUE(std::isfinite(e) && std::isfinite(n)) << c.latitude;
    }
}

// Every point of the window, edges and corners included, ends with 0 and numbers in range.
TEST(GeoPolyconic, EveryPointOfTheWindowEnds) {
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        for (int j = 0; j <= steps; ++j) {
            const double e = -20037509.0 + i * (2 * 20037509.0 / steps);
            const double n = -15348215.0 + j * (2 * 15348215.0 / steps);
            Outputs out;
            const ProjectionError bits = PolyconicInverse(e, n, &out.a, &out.b);
            SCOPED_TRACE(testing::Message() << e << ", " << n);
            EXPECT_EQ(bits, 0u);
            EXPECT_TRUE(std::isfinite(out.a) && std::isfinite(out.b));
            EXPECT_GE(out.a, -kPi / 2);
            EXPECT_LE(out.a, kPi / 2);
            EXPECT_GE(out.b, -kPi);
            EXPECT_LE(out.b, kPi);
        }
    }
}

} // namespace
