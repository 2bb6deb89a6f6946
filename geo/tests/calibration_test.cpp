// Raster-map calibration: each class both ways at its tie points and between them, across the
// antimeridian, the in-image test, the refused set-ups and the degree table's bounds.
#include "geo/calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kD = kPi / 180.0;
// Outputs are preset to this value, so one that still equals it after a refused call was never
// written.
constexpr double kSentinel = -777.0;

// Takes longitude before latitude, in degrees, and stores radians, which is what the set-up
// functions read. Cases that need an infinite or NaN angle fill the braces directly and give
// radians themselves.
CalibrationPoint Tie(double lonDeg, double latDeg, int32_t x, int32_t y) {
    return {lonDeg * kD, latDeg * kD, x, y};
}

// PixelToGeo then GeoToPixel over a grid of pixels returns the pixels; `scale` converts the
// class's units (degrees or radians).
template <class C> void ExpectPixelsComeBack(const C& c, double tolerance = 1e-6) {
    // Both loops start on pixel 0 and stop short of the size, and the division by 7.0 keeps the
    // steps fractional, so positions between whole pixels are tried too. A record with zero width
    // would pass without a single check.
    for (double x = 0.0; x < c.Width; x += c.Width / 7.0) {
        for (double y = 0.0; y < c.Height; y += c.Height / 7.0) {
            double lat, lon, x2, y2;
            ASSERT_TRUE(c.PixelToGeo(&lat, &lon, x, y));
            // The two calls order their angles differently: PixelToGeo writes latitude first,
            // GeoToPixel reads longitude first. The result is not asserted because rounding can
            // bring pixel 0 back as a tiny negative number, which counts as outside the image
            // although the position is written.
            c.GeoToPixel(&x2, &y2, lon, lat);
            EXPECT_NEAR(x2, x, tolerance) << x << ", " << y;
            EXPECT_NEAR(y2, y, tolerance) << x << ", " << y;
        }
    }
}

// Pass 180/pi as `unit` for a class that speaks degrees and 1.0 for one that speaks radians. The
// angle tolerance is multiplied by the same factor, so both kinds are held to 1e-9 radian.
template <class C>
void ExpectTiePointsMap(const C& c, double unit /* degrees or radians per radian */) {
    for (const CalibrationPoint& t : {c.Tie1, c.Tie2}) {
        double x, y, lat, lon;
        // The result is ignored on purpose: a tie point may sit at (Width, Height), as (200, 100)
        // does in a 200 by 100 image, and that corner counts as outside.
        c.GeoToPixel(&x, &y, t.LongitudeRad * unit, t.LatitudeRad * unit);
        EXPECT_NEAR(x, t.X, 1e-7);
        EXPECT_NEAR(y, t.Y, 1e-7);
        ASSERT_TRUE(c.PixelToGeo(&lat, &lon, t.X, t.Y));
        EXPECT_NEAR(lat, t.LatitudeRad * unit, 1e-9 * unit);
        EXPECT_NEAR(lon, t.LongitudeRad * unit, 1e-9 * unit);
    }
}

// Pi itself must stay where it is, since only values beyond the half turn are moved.
TEST(GeoCalibration, WrapAngleArcTanhAndKeyComparison) {
    EXPECT_DOUBLE_EQ(WrapAngle(4.0), 4.0 - 2 * kPi);
    EXPECT_DOUBLE_EQ(WrapAngle(-4.0), -4.0 + 2 * kPi);
    EXPECT_EQ(WrapAngle(1.0), 1.0);
    EXPECT_EQ(WrapAngle(kPi), kPi);
    // 10 - 2 pi is about 3.717, still above pi, so a caller must not hand in angles more than one
    // turn out of range and expect a wrapped result.
    EXPECT_DOUBLE_EQ(WrapAngle(10.0), 10.0 - 2 * kPi); // one step only
    EXPECT_DOUBLE_EQ(ArcTanh(0.5), std::atanh(0.5));
    EXPECT_EQ(ArcTanh(0.0), 0.0);

    KeyedRecord records[3] = {{{1, 2, 3, 4}, 3.0}, {{5, 6, 7, 8}, 1.0}, {{9, 9, 9, 9}, 2.0}};
    // qsort moves whole records, so the Fields have to travel with their Key; the 5 checked below
    // belongs to the record whose key is 1.
    std::qsort(records, 3, sizeof records[0], CompareKeyAscending);
    EXPECT_EQ(records[0].Key, 1.0);
    EXPECT_EQ(records[0].Fields[0], 5);
    EXPECT_EQ(records[1].Key, 2.0);
    EXPECT_EQ(records[2].Key, 3.0);
    EXPECT_EQ(CompareKeyAscending(&records[0], &records[0]), 0);
    EXPECT_EQ(CompareKeyAscending(&records[0], &records[1]), -1);
    EXPECT_EQ(CompareKeyAscending(&records[2], &records[1]), 1);
}

// The span from 170 to -170 has to be read as 20 degrees eastward, not 340 westward. That gives 10
// pixels per degree across and 5 per degree down, from which the numbers below follow.
TEST(GeoCalibration, PlateCarreeAcrossTheAntimeridian) {
    PlateCarreeCalibration c;
    ASSERT_TRUE(
        CreatePlateCarreeCalibration(200, 100, Tie(170, 10, 0, 0), Tie(-170, -10, 200, 100), &c));
    EXPECT_EQ(c.Kind, CALIBRATION_PLATE_CARREE);
    ExpectTiePointsMap(c, 180.0 / kPi);
    double lat, lon, x, y;
    ASSERT_TRUE(c.PixelToGeo(&lat, &lon, 100, 50)); // halfway: the antimeridian
    // The antimeridian may come back as +180 or -180 depending on rounding, so only the magnitude
    // is compared.
    EXPECT_NEAR(std::fabs(lon), 180.0, 1e-9);
    EXPECT_NEAR(lat, 0.0, 1e-12);
    // Column 150 is 170 + 15 = 185 degrees, which wraps to -175; row 75 is 10 - 15 = -5.
    ASSERT_TRUE(c.PixelToGeo(&lat, &lon, 150, 75));
    EXPECT_NEAR(lon, -175.0, 1e-9); // wrapped into [-180, 180]
    EXPECT_NEAR(lat, -5.0, 1e-9);
    EXPECT_TRUE(c.GeoToPixel(&x, &y, 175.0, 5.0));
    EXPECT_NEAR(x, 50.0, 1e-9);
    EXPECT_NEAR(y, 25.0, 1e-9);
    // -179 is 11 degrees east of the first tie once the difference is wrapped, hence column 110.
    EXPECT_TRUE(c.GeoToPixel(&x, &y, -179.0, 0.0));
    EXPECT_NEAR(x, 110.0, 1e-9);
    ExpectPixelsComeBack(c);
}

TEST(GeoCalibration, InImageTestIncludesZeroAndExcludesTheSize) {
    // Spans of 32 pixels and 5 degrees make the edges land exactly on 64.
    PlateCarreeCalibration c;
    // The scale is 6.4 pixels per degree. Longitude 10 is exactly twice the tie span, so x is
    // exactly 64 and the comparison with Width needs no tolerance.
    ASSERT_TRUE(CreatePlateCarreeCalibration(64, 64, Tie(0, 0, 0, 0), Tie(5, -5, 32, 32), &c));
    double x = kSentinel, y = kSentinel;
    EXPECT_TRUE(c.GeoToPixel(&x, &y, 0.0, 0.0));
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_FALSE(c.GeoToPixel(&x, &y, 10.0, -1.0)); // x lands on Width
    EXPECT_EQ(x, 64.0);                             // written all the same
    EXPECT_FALSE(c.GeoToPixel(&x, &y, 1.0, -10.0)); // y lands on Height
    EXPECT_EQ(y, 64.0);
    // Here x is -6.4 while y is 6.4, so the negative column alone puts the point outside. The next
    // check, at 63.936 both ways, is just inside.
    EXPECT_FALSE(c.GeoToPixel(&x, &y, -1.0, -1.0));
    EXPECT_TRUE(c.GeoToPixel(&x, &y, 9.99, -9.99));
}

TEST(GeoCalibration, EqualArea) {
    EqualAreaCalibration c;
    ASSERT_TRUE(
        CreateEqualAreaCalibration(400, 300, Tie(-20, 60, 10, 20), Tie(40, -30, 390, 280), &c));
    // The plane y of this projection is the sine of the latitude, so rows are spaced evenly in
    // sine rather than in degrees.
    EXPECT_EQ(c.PlaneY1, std::sin(60 * kD));
    ExpectTiePointsMap(c, 180.0 / kPi);
    ExpectPixelsComeBack(c);
    // Far outside the tie points the plane y passes 1: no latitude.
    double lat, lon;
    // Row 20 holds sin 60 = 0.866 and row 280 holds -0.5, so row -1000 extrapolates to about 6.2,
    // which has no arcsine. The call still returns true; a caller who may pass rows far outside
    // the image must test the latitude for NaN.
    EXPECT_TRUE(c.PixelToGeo(&lat, &lon, 0, -1000));
    EXPECT_TRUE(std::isnan(lat));
}

TEST(GeoCalibration, MercatorBothWaysAndAcrossTheAntimeridian) {
    MercatorCalibration c;
    ASSERT_TRUE(
        CreateMercatorCalibration(512, 512, Tie(160, 70, 0, 0), Tie(-140, -50, 512, 512), &c));
    ExpectTiePointsMap(c, 180.0 / kPi);
    ExpectPixelsComeBack(c);
    // Latitudes beyond the ties at 70 and -50 fall above or below the image, so the result of
    // GeoToPixel is not asserted; the position is written anyway and must convert back. The
    // longitudes lie on both sides of the antimeridian.
    for (double lat : {-85.0, -30.0, 0.0, 45.0, 84.0}) {
        for (double lon : {165.0, 179.9, -179.9, -150.0}) {
            double x, y, lat2, lon2;
            c.GeoToPixel(&x, &y, lon, lat);
            ASSERT_TRUE(c.PixelToGeo(&lat2, &lon2, x, y));
            EXPECT_NEAR(lat2, lat, 1e-9);
            EXPECT_NEAR(lon2, lon, 1e-9);
        }
    }
}

TEST(GeoCalibration, TransverseMercator) {
    TransverseMercatorCalibration c;
    // The central meridian is given in radians here, although the finished record converts to and
    // from degrees.
    ASSERT_TRUE(CreateTransverseMercatorCalibration(300, 600, Tie(5, 60, 0, 0),
                                                    Tie(14, 45, 300, 600), 9.0 * kD, &c));
    ExpectTiePointsMap(c, 180.0 / kPi);
    ExpectPixelsComeBack(c);
    // The central meridian maps onto a straight column.
    double x1, y1, x2, y2;
    c.GeoToPixel(&x1, &y1, 9.0, 50.0);
    c.GeoToPixel(&x2, &y2, 9.0, 55.0);
    EXPECT_NEAR(x1, x2, 1e-9);
    EXPECT_LT(y2, y1);
}

TEST(GeoCalibration, LambertConic) {
    // A sphere of radius 1 tangent at 45 degrees, origin latitude 30.
    const double n = std::sin(45 * kD);
    // For a cone tangent at one parallel, n is the sine of that parallel, f is the scaled cone
    // constant R F, and rho0 is the radius of the origin latitude's arc. The set-up takes these
    // three ready-made and does not derive them from parallels.
    const double f = std::cos(45 * kD) * std::pow(std::tan(kPi / 4 + 45 * kD / 2), n) / n;
    const double rho0 = f * std::pow(std::tan(kPi / 4 + 30 * kD / 2), -n);
    LambertConicCalibration c;
    ASSERT_TRUE(CreateLambertConicCalibration(640, 480, Tie(-10, 60, 0, 0), Tie(30, 35, 640, 480),
                                              10 * kD, n, f, rho0, 1.0, &c));
    // This class takes and returns radians, hence the unit of 1.0.
    ExpectTiePointsMap(c, 1.0);
    ExpectPixelsComeBack(c);
    // The plane is the textbook cone: rho = R F cot^n(pi/4 + phi/2).
    EXPECT_NEAR(c.PlaneX1, f * std::pow(std::tan(kPi / 4 + 30 * kD), -n) * std::sin(n * -20 * kD),
                1e-12);
}

TEST(GeoCalibration, SetUpRefusesTiePointsThatDivideByZero) {
    PlateCarreeCalibration pc;
    // An arbitrary marker: a refused set-up must leave the record alone, so it has to survive all
    // the plate carree calls below.
    pc.Kind = 42;
    // Equal tie columns, then equal tie rows, then equal longitudes: each makes one of the spans
    // zero that the scales are built from.
    EXPECT_FALSE(CreatePlateCarreeCalibration(100, 100, Tie(0, 10, 5, 0), Tie(10, 0, 5, 100), &pc));
    EXPECT_FALSE(CreatePlateCarreeCalibration(100, 100, Tie(0, 10, 0, 7), Tie(10, 0, 100, 7), &pc));
    EXPECT_FALSE(
        CreatePlateCarreeCalibration(100, 100, Tie(10, 10, 0, 0), Tie(10, 0, 100, 100), &pc));
    // 180 and -180 are the same meridian. The raw difference is 360, so the zero span shows up
    // only after wrapping.
    EXPECT_FALSE(
        CreatePlateCarreeCalibration(100, 100, Tie(180, 10, 0, 0), Tie(-180, 0, 100, 100), &pc));
    EXPECT_FALSE(
        CreatePlateCarreeCalibration(100, 100, Tie(0, 5, 0, 0), Tie(10, 5, 100, 100), &pc));
    EXPECT_FALSE(CreatePlateCarreeCalibration(0, 100, Tie(0, 10, 0, 0), Tie(10, 0, 100, 100), &pc));
    EXPECT_EQ(pc.Kind, 42); // untouched

    EqualAreaCalibration ea;
    EXPECT_FALSE(
        CreateEqualAreaCalibration(100, 100, Tie(0, 20, 0, 0), Tie(10, 20, 100, 100), &ea));
    EXPECT_FALSE(CreateEqualAreaCalibration(100, 100, Tie(0, 20, 0, 0), Tie(10, 0, 0, 100), &ea));
    MercatorCalibration me;
    EXPECT_FALSE(CreateMercatorCalibration(100, 100, Tie(0, 20, 0, 0), Tie(0, 0, 100, 100), &me));
    // The Mercator y of the pole is infinite, so a tie point there can fix no scale.
    EXPECT_FALSE(CreateMercatorCalibration(100, 100, Tie(0, 90, 0, 0), Tie(10, 0, 100, 100), &me));
    TransverseMercatorCalibration tm;
    EXPECT_FALSE(CreateTransverseMercatorCalibration(100, 100, Tie(0, 20, 0, 0), Tie(10, 0, 100, 0),
                                                     0.0, &tm));
    EXPECT_FALSE(CreateTransverseMercatorCalibration(
        100, 100, Tie(5, 20, 0, 0), Tie(-5, 20, 100, 100), 0.0, &tm)); // mirror images: one plane y
    LambertConicCalibration lc;
    // A cone constant n of 0 has no reciprocal, which the inverse needs as an exponent. The next
    // call has a sign of 0.5, which is neither +1 nor -1.
    EXPECT_FALSE(CreateLambertConicCalibration(100, 100, Tie(0, 20, 0, 0), Tie(10, 0, 100, 100),
                                               0.0, 0.0, 1.0, 1.0, 1.0, &lc));
    EXPECT_FALSE(CreateLambertConicCalibration(100, 100, Tie(0, 20, 0, 0), Tie(10, 0, 100, 100),
                                               0.0, 0.7, 1.0, 1.0, 0.5, &lc));
    // Both ties lie on the central meridian, where the plane x is rho sin(0) = 0 whatever the
    // latitude.
    EXPECT_FALSE(CreateLambertConicCalibration(100, 100, Tie(0, 20, 0, 0), Tie(0, 0, 100, 100), 0.0,
                                               0.7, 1.5, 1.0, 1.0, &lc)); // same plane x
    DegreeTableCalibration dt;
    // The origin is given as pixel x, pixel y, longitude, latitude, the angles in degrees,
    // followed by the scale. Scale 0 is refused first, then an origin latitude of 95.
    EXPECT_FALSE(CreateDegreeTableCalibration(100, 100, 50, 50, 10.0, 50.0, 0.0, &dt));
    EXPECT_FALSE(CreateDegreeTableCalibration(100, 100, 50, 50, 10.0, 95.0, 10.0, &dt));
}

// The spherical cone's longitude from the quadrant of (px, OriginRadius - py), for either sign
// of the cone: every longitude with |n (lambda - CentralMeridian)| < pi comes back.
TEST(GeoCalibration, LambertConicLongitudesPastAQuarterTurnOfTheCone) {
    // In each row |n (longitude - centralMeridian)| lies between pi/2 and pi: 0.7 * 2.3 = 1.61 is
    // just past the quarter turn and 0.7 * 4.4 = 3.08 just short of the half. An arctangent of the
    // plain ratio would fold these back by half a turn. Longitudes such as 4.4 and -10 must also
    // return unwrapped.
    const struct {
        double n, sign, centralMeridian, latitude, longitude;
    } cases[] = {
        {0.7, 1.0, 0.0, 40 * kD, 3.0},    {0.7, 1.0, 0.0, 40 * kD, -3.0},
        {0.7, 1.0, 0.0, 10 * kD, 2.3},    {0.7, 1.0, 0.0, 70 * kD, 4.4},
        {0.7, 1.0, 1.0, 40 * kD, -2.1},   {0.3, 1.0, 0.0, 20 * kD, -10.0},
        {-0.6, -1.0, 0.0, -40 * kD, 3.0}, {-0.6, -1.0, 0.5, -60 * kD, -4.5},
    };
    for (const auto& c : cases) {
        // For the southern cone the parallels and tie latitudes are mirrored by the sign. Dividing
        // by a negative n makes f and rho0 negative as well, which is the combination that a sign
        // of -1 requires.
        const double phi1 = c.sign * 45 * kD;
        const double f = std::cos(phi1) * std::pow(std::tan(kPi / 4 + phi1 / 2), c.n) / c.n;
        const double rho0 = f * std::pow(std::tan(kPi / 4 + c.sign * 30 * kD / 2), -c.n);
        LambertConicCalibration lc;
        ASSERT_TRUE(CreateLambertConicCalibration(1000, 1000, Tie(-10, c.sign * 60, 0, 0),
                                                  Tie(30, c.sign * 35, 1000, 1000),
                                                  c.centralMeridian, c.n, f, rho0, c.sign, &lc))
            << c.n;
        double x, y, lat, lon;
        lc.GeoToPixel(&x, &y, c.longitude, c.latitude);
        ASSERT_TRUE(lc.PixelToGeo(&lat, &lon, x, y));
        EXPECT_NEAR(lat, c.latitude, 1e-9) << c.n << " " << c.longitude;
        EXPECT_NEAR(lon, c.longitude, 1e-9) << c.n << " " << c.longitude;
    }
}

// Each set-up refuses what can give no position, and leaves the record as it was.
template <class C, class Create> bool RefusedUntouched(Create create) {
    C c;
    // Filling the raw bytes gives padding a known value too. The snapshot is taken with memcpy for
    // the same reason: plain assignment need not copy padding, and the memcmp below would then
    // compare bytes that nobody set.
    std::memset(static_cast<void*>(&c), 0x5A, sizeof c);
    C before;
    std::memcpy(static_cast<void*>(&before), static_cast<const void*>(&c), sizeof c);
    const bool created = create(&c);
    // False means either that the set-up was accepted or that it was refused after writing to the
    // record; the label printed by the caller does not tell the two apart.
    return !created && std::memcmp(static_cast<const void*>(&c), static_cast<const void*>(&before),
                                   sizeof c) == 0;
}

TEST(GeoCalibration, SetUpRefusesWhatGivesNoPosition) {
    const double inf = INFINITY, nan = std::nan("");
    const CalibrationPoint a = Tie(0, 20, 0, 0), b = Tie(10, 0, 100, 100);
    const double n = 0.7, f = 1.5, rho0 = 1.2;
    const struct {
        const char* what;
        bool refused;
    } cases[] = {
        {"lambert: sign -1 with a positive R F",
         RefusedUntouched<LambertConicCalibration>([&](LambertConicCalibration* c) {
             return CreateLambertConicCalibration(100, 100, a, b, 0, n, f, rho0, -1.0, c);
         })},
        {"lambert: sign +1 with a negative R F",
         RefusedUntouched<LambertConicCalibration>([&](LambertConicCalibration* c) {
             return CreateLambertConicCalibration(100, 100, a, b, 0, -n, -f, -rho0, 1.0, c);
         })},
        {"lambert: R F 0",
         RefusedUntouched<LambertConicCalibration>([&](LambertConicCalibration* c) {
             return CreateLambertConicCalibration(100, 100, a, b, 0, n, 0.0, rho0, 1.0, c);
         })},
        {"lambert: 1/n overflows",
         RefusedUntouched<LambertConicCalibration>([&](LambertConicCalibration* c) {
             // 5e-324 is the smallest positive double. It passes a test against zero, yet its
             // reciprocal is infinite.
             return CreateLambertConicCalibration(100, 100, a, b, 0, 5e-324, f, rho0, 1.0, c);
         })},
        {"lambert: R F infinite",
         RefusedUntouched<LambertConicCalibration>([&](LambertConicCalibration* c) {
             return CreateLambertConicCalibration(100, 100, a, b, 0, n, inf, rho0, 1.0, c);
         })},
        {"lambert: rho0 no number",
         RefusedUntouched<LambertConicCalibration>([&](LambertConicCalibration* c) {
             return CreateLambertConicCalibration(100, 100, a, b, 0, n, f, nan, 1.0, c);
         })},
        {"lambert: plane x span overflows",
         RefusedUntouched<LambertConicCalibration>([&](LambertConicCalibration* c) {
             // Each plane x is finite, about -1.03e308 and 1.47e308, but their difference of
             // 2.5e308 exceeds the largest double. Checking the two ends alone would not catch
             // this.
             return CreateLambertConicCalibration(
                 100, 100, Tie(-60, 20, 0, 0), Tie(60, 0, 100, 100), 0, 1.0, 1.7e308, 0.0, 1.0, c);
         })},
        {"lambert: tie latitude past the pole",
         RefusedUntouched<LambertConicCalibration>([&](LambertConicCalibration* c) {
             return CreateLambertConicCalibration(100, 100, Tie(0, -120, 0, 0), b, 0, n, f, rho0,
                                                  1.0, c);
         })},
        {"plate carree: tie latitude past the pole",
         RefusedUntouched<PlateCarreeCalibration>([&](PlateCarreeCalibration* c) {
             // The linear formula would work without complaint at latitude 100, so this refusal
             // needs a range test of its own and does not follow from a NaN or a zero span.
             return CreatePlateCarreeCalibration(100, 100, Tie(0, 100, 0, 0), b, c);
         })},
        {"plate carree: tie latitude no number",
         RefusedUntouched<PlateCarreeCalibration>([&](PlateCarreeCalibration* c) {
             // Comparisons with NaN are false, so a check phrased as "refuse when beyond 90" would
             // let it through.
             return CreatePlateCarreeCalibration(100, 100, {0.0, nan, 0, 0}, b, c);
         })},
        {"plate carree: tie longitude infinite",
         RefusedUntouched<PlateCarreeCalibration>([&](PlateCarreeCalibration* c) {
             return CreatePlateCarreeCalibration(100, 100, {inf, 0.1, 0, 0}, b, c);
         })},
        {"plate carree: longitude span overflows",
         RefusedUntouched<PlateCarreeCalibration>([&](PlateCarreeCalibration* c) {
             return CreatePlateCarreeCalibration(100, 100, {-1e308, 0.1, 0, 0},
                                                 {1e308, 0.0, 100, 100}, c);
         })},
        {"equal-area: tie latitude past the pole",
         RefusedUntouched<EqualAreaCalibration>([&](EqualAreaCalibration* c) {
             // The sine of -95 degrees equals that of -85, so without a check on the angle the tie
             // would quietly be taken for another latitude.
             return CreateEqualAreaCalibration(100, 100, a, Tie(10, -95, 100, 100), c);
         })},
        {"mercator: tie longitude no number",
         RefusedUntouched<MercatorCalibration>([&](MercatorCalibration* c) {
             return CreateMercatorCalibration(100, 100, {nan, 0.3, 0, 0}, b, c);
         })},
        {"transverse mercator: tie latitude past the pole",
         RefusedUntouched<TransverseMercatorCalibration>([&](TransverseMercatorCalibration* c) {
             return CreateTransverseMercatorCalibration(100, 100, Tie(5, 100, 0, 0), b, 0.0, c);
         })},
        {"transverse mercator: central meridian no number",
         RefusedUntouched<TransverseMercatorCalibration>([&](TransverseMercatorCalibration* c) {
             return CreateTransverseMercatorCalibration(100, 100, a, b, nan, c);
         })},
        {"degree table: scale infinite",
         RefusedUntouched<DegreeTableCalibration>([&](DegreeTableCalibration* c) {
             return CreateDegreeTableCalibration(100, 100, 50, 50, 10.0, 50.0, inf, c);
         })},
        {"degree table: origin latitude no number",
         RefusedUntouched<DegreeTableCalibration>([&](DegreeTableCalibration* c) {
             return CreateDegreeTableCalibration(100, 100, 50, 50, 10.0, nan, 10.0, c);
         })},
    };
    // The set-ups have already run while the array was being initialised; this loop just reports
    // them, one label for each failure.
    for (const auto& c : cases)
        EXPECT_TRUE(c.refused) << c.what;

    // The same cone with the sign of its R F is accepted, and every pixel has a latitude.
    LambertConicCalibration lc;
    ASSERT_TRUE(CreateLambertConicCalibration(100, 100, a, b, 0, -n, -f, -rho0, -1.0, &lc));
    // These pixels reach far beyond the 100 by 100 image. PixelToGeo does not limit itself to the
    // image, so each of them must give a finite position in radians.
    for (double x : {-500.0, 0.0, 50.0, 100.0, 700.0}) {
        for (double y : {-500.0, 0.0, 50.0, 100.0, 700.0}) {
            double lat, lon;
            ASSERT_TRUE(lc.PixelToGeo(&lat, &lon, x, y));
            EXPECT_TRUE(std::isfinite(lat) && std::fabs(lat) <= kPi / 2) << x << " " << y;
            EXPECT_TRUE(std::isfinite(lon)) << x << " " << y;
        }
    }
}

TEST(GeoCalibration, DegreeScaleTableHoldsRadiiWithinThePoles) {
    // The index is the latitude in degrees plus 100: 100 is the equator, 190 the north pole, 145
    // and 55 are 45 north and south. Entries past the poles hold 0, which is no usable radius.
    EXPECT_NEAR(DegreeScaleTable[100], 6356752.3142, 1e-3); // sqrt(M N) = b at the equator
    EXPECT_NEAR(DegreeScaleTable[190], 6399593.6258, 1e-3); // a^2 / b at the pole
    EXPECT_EQ(DegreeScaleTable[145], DegreeScaleTable[55]);
    for (int i = 10; i <= 190; ++i)
        EXPECT_GT(DegreeScaleTable[i], 6.3e6) << i;
    EXPECT_EQ(DegreeScaleTable[0], 0.0);
    EXPECT_EQ(DegreeScaleTable[191], 0.0);
    EXPECT_EQ(DegreeScaleTable[200], 0.0);
}

TEST(GeoCalibration, DegreeTableBothWays) {
    DegreeTableCalibration c;
    // The origin is set in degrees, while GeoToPixel and PixelToGeo of this class work in radians.
    // The scale is in metres per pixel.
    ASSERT_TRUE(CreateDegreeTableCalibration(1000, 800, 500, 400, 10.0, 50.0, 100.0, &c));
    double x, y, lat, lon;
    EXPECT_TRUE(c.GeoToPixel(&x, &y, 10.0 * kD, 50.0 * kD));
    EXPECT_DOUBLE_EQ(x, 500.0);
    EXPECT_DOUBLE_EQ(y, 400.0);
    ASSERT_TRUE(c.PixelToGeo(&lat, &lon, 500.0, 400.0));
    EXPECT_DOUBLE_EQ(lat, 50.0 * kD);
    EXPECT_DOUBLE_EQ(lon, 10.0 * kD);
    // Rows grow southward; on the origin meridian the corrections vanish and a round trip
    // returns the latitude (within the whole-degree step of the table).
    EXPECT_TRUE(c.GeoToPixel(&x, &y, 10.0 * kD, 50.2 * kD));
    EXPECT_DOUBLE_EQ(x, 500.0);
    EXPECT_LT(y, 400.0);
    ASSERT_TRUE(c.PixelToGeo(&lat, &lon, x, y));
    EXPECT_NEAR(lat, 50.2 * kD, 1e-12);
    // 0.2 degrees of latitude: about 22 km, 222 pixels of 100 m.
    EXPECT_NEAR(400.0 - y, 0.2 * kD * DegreeScaleTable[150] / 100.0, 1e-9);
    // Off the meridian the two corrections differ: there and back lands near, not on, the start.
    EXPECT_TRUE(c.GeoToPixel(&x, &y, 10.3 * kD, 50.1 * kD));
    ASSERT_TRUE(c.PixelToGeo(&lat, &lon, x, y));
    // 1e-4 radian is about 640 m on the ground, or some six pixels at this scale, so callers must
    // not count on exact round trips away from the origin meridian.
    EXPECT_NEAR(lat, 50.1 * kD, 1e-4);
    EXPECT_NEAR(lon, 10.3 * kD, 1e-4);
}

TEST(GeoCalibration, DegreeTableRefusesScaleZeroAndLatitudesOffTheTable) {
    DegreeTableCalibration c;
    ASSERT_TRUE(CreateDegreeTableCalibration(1000, 800, 500, 400, 10.0, 50.0, 100.0, &c));
    double x = kSentinel, y = kSentinel;
    // Latitude 95 would read a zero entry at index 195, -101 would give index -1, before the start
    // of the table, and NaN has no integer index at all. Each is refused before the outputs are
    // written.
    EXPECT_FALSE(c.GeoToPixel(&x, &y, 10.0 * kD, 95.0 * kD));
    EXPECT_FALSE(c.GeoToPixel(&x, &y, 10.0 * kD, -101.0 * kD));
    EXPECT_FALSE(c.GeoToPixel(&x, &y, 10.0 * kD, std::nan("")));
    EXPECT_EQ(x, kSentinel);
    EXPECT_EQ(y, kSentinel);

    double lat = kSentinel, lon = kSentinel;
    // 40 degrees of latitude north of the origin leaves the table on the way.
    EXPECT_FALSE(c.PixelToGeo(&lat, &lon, 500.0, 400.0 - 45.0 * kD * 6.4e6 / 100.0));
    EXPECT_TRUE(std::isnan(lat));
    EXPECT_TRUE(std::isnan(lon));

    // The set-up refuses scale 0, so the member is overwritten afterwards to reach the
    // conversions' own handling of it.
    c.Scale = 0.0;
    x = y = kSentinel;
    EXPECT_FALSE(c.GeoToPixel(&x, &y, 10.0 * kD, 50.0 * kD));
    EXPECT_EQ(x, kSentinel);
    EXPECT_EQ(y, kSentinel);
    // PixelToGeo stores its working latitude in the record, in degrees although it returns
    // radians. The 1.0 shows that the call replaced it; calls sharing one record also share this
    // member.
    c.WorkLatitude = 1.0;
    EXPECT_TRUE(c.PixelToGeo(&lat, &lon, 0.0, 0.0)); // no move at scale 0: the origin
    EXPECT_DOUBLE_EQ(lat, 50.0 * kD);
    EXPECT_EQ(c.WorkLatitude, 50.0);
}

} // namespace
