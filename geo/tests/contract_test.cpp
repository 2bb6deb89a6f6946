// The contract every conversion keeps, row by row of the table: range checks before anything is
// computed, both bits at once, nothing written on an error, NaN refused by the range checks, the
// window bounds, the wrap of east longitudes, and the pass-through that copies anything.
#include "projection_common.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using geo_detail::kHalfPi;
using geo_detail::kPi;
using geo_detail::kTwoPi;

constexpr double kSentinel = -12345.5;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr double Deg(double degrees) {
    return degrees * kPi / 180.0;
}

// The inverse's accepted rectangle and the bits of its two checks.
struct Window {
    double eastMin, eastMax, northMin, northMax;
    double originEasting, originNorthing; // a point inside (the false origin)
    ProjectionError eastBit, northBit;
};

// The forward's accepted ranges; the other coordinate sits at the probe point while one is
// taken to its bounds.
struct Ranges {
    double latMin, latMax, lonMin, lonMax;
    double probeLat, probeLon;
};

// What a bound itself gives (result & 3): 0 when it projects, else the module's further bit
// for that point (the horizon of 108 and 118, the pole beyond the apex of 110, 111 and 115);
// and the bits besides 1 that a latitude just beyond either bound brings (the horizon test
// that 108 and 118 make with their range checks).
struct AtBounds {
    ProjectionError latMin, latMax, lonMin, lonMax;
    ProjectionError pastLatitudeBound;
};

struct ContractRow {
    ProjectionId id;
    bool passThrough; // 125: no checks, inputs copied
    Ranges ranges;
    AtBounds atBounds;
    ProjectionError rangeBits; // what (1.6, 7.0) returns
    Window window;
};

void PrintTo(const ContractRow& row, std::ostream* os) {
    *os << "id " << row.id;
}

constexpr double kR = geo_detail::kSphereRadius;

// The ranges of the contract: latitude within +-limit, longitude within [-pi, 2pi].
constexpr Ranges Geodetic(double latitudeLimit = kHalfPi) {
    return {-latitudeLimit, latitudeLimit, -kPi, kTwoPi, 0.3, 0.0};
}
constexpr AtBounds kAllPass = {0, 0, 0, 0, 0};
constexpr AtBounds kSouthPoleBeyondApex = {1, 0, 0, 0, 0};
// A window FE +- dE by FN +- dN about the false origin (0, fn).
constexpr Window W(double de, double dn, ProjectionError eb = 4, ProjectionError nb = 8,
                   double fn = 0.0) {
    return {-de, de, fn - dn, fn + dn, 0.0, fn, eb, nb};
}

// The cone of 110's initial parameters, and 111's equivalent false northing.
constexpr double kLambertOrigin = 0.7853981633974483;
constexpr double kLambert2FalseNorthing = 8204.221443849616;

const ContractRow kRows[] = {
    {100, false, Geodetic(), kAllPass, 3, W(40000000, 40000000)},
    {101, false, Geodetic(), kAllPass, 3, W(19903915, 19903915)},
    {102, false, Geodetic(), kAllPass, 3, W(20027474, 20003932)},
    {103, false, Geodetic(), kAllPass, 3, W(20037508.4, 56575846.0 + 0.1)},
    {104, false, Geodetic(), kAllPass, 3, W(20037509, 6363886)},
    {105, false, Geodetic(), kAllPass, 3, W(16902288, 8451144)},
    {106, false, Geodetic(), kAllPass, 3, W(17653838, 8826919)},
    {107, false, Geodetic(), kAllPass, 3, W(20015110, 10007555)},
    // Centre (0, 0): the poles lie on its horizon, -pi beyond it (2pi is the centre's meridian).
    {108, false, Geodetic(), {2, 2, 2, 0, 2}, 3, W(40000000, 40000000)},
    {109, false, Geodetic(), kAllPass, 3, W(20015109.356056 + 0.01, 20015109.356056 + 0.01)},
    {110, false, Geodetic(), kSouthPoleBeyondApex, 3, W(40000000, 40000000)},
    {111, false, Geodetic(), kSouthPoleBeyondApex, 3,
     W(40000000, 40000000, 4, 8, kLambert2FalseNorthing)},
    {112, false, Geodetic(1.562069680534925), kAllPass, 3, W(20237883, 23421740)},
    {113, false, Geodetic(), kAllPass, 3, W(20015110, 14675058)},
    {114, false, Geodetic(), kAllPass, 3, W(18019930, 9009965)},
    // Its own window FN +- dN, then 111's about FN': northings down to FN - dN + FN' pass.
    {115,
     false,
     Geodetic(),
     kSouthPoleBeyondApex,
     3,
     {-40000000, 40000000, kLambert2FalseNorthing - 40000000, 40000000, 0, 0, 4, 8}},
    // Fixed windows of latitude and longitude, and of easting and northing.
    {116,
     false,
     {-0.8464846872172498, -0.5846852994181003, 2.8885199120506155, kPi, Deg(-41), Deg(173)},
     kAllPass,
     3,
     {1810000, 3170000, 5160000, 6900000, 2510000, 6023150, 4, 8}},
    {117, false, Geodetic(), kAllPass, 3, W(40000000, 40000000, 0x200, 0x400)},
    // -pi lies beyond the horizon of the centre (0, 0), the poles on it.
    {118, false, Geodetic(), {0, 0, 2, 0, 2}, 3, W(kR, kR)},
    // Northern hemisphere only: the equator passes, anything south of it sets 1.
    {119,
     false,
     {0.0, kHalfPi, -kPi, kTwoPi, 0.3, 0.0},
     kAllPass,
     3,
     W(12713601, 12713601, 0x10, 0x20)},
    {120, false, Geodetic(), kAllPass, 3, W(20037509, 15348215)},
    {121, false, Geodetic(), kAllPass, 3, W(20037509, 10001966)},
    {122, false, Geodetic(), kAllPass, 3, W(1460090226, 1460090226, 0x10, 0x20)},
    // Its own longitude test: within 90 degrees of the central meridian (7.0 becomes 0.717).
    {123,
     false,
     {-1.570621793869697, 1.570621793869697, -kHalfPi, kHalfPi, 0.3, 0.0},
     kAllPass,
     1,
     W(40000000, 40000000)},
    {124, false, Geodetic(), kAllPass, 3, W(6398628, 20003931)},
    {125, true, Geodetic(), kAllPass, 0, W(0, 0)},
};

class GeoContract : public testing::TestWithParam<ContractRow> {
protected:
    void SetUp() override {
        row_ = &ProjectionTable[GetParam().id - kFirstProjectionId];
        // 111 and 115 leave their cone in 110's parameters: start 110 from its initial ones.
        if (GetParam().id == 110) {
            ASSERT_EQ(SetLambertConic1Parameters(geo_detail::kWgs84A, geo_detail::kWgs84F,
                                                 kLambertOrigin, 0.0, 0.0, 0.0, 1.0),
                      0u);
        }
    }

    // 125 makes no checks: whatever the others refuse, it copies, swapped, and returns 0.
    void ExpectForwardCopies(double latitude, double longitude) const {
        double e = kSentinel, n = kSentinel;
        EXPECT_EQ(row_->Forward(latitude, longitude, &e, &n), 0u);
        ExpectSame(e, longitude);
        ExpectSame(n, latitude);
    }
    void ExpectInverseCopies(double easting, double northing) const {
        double lat = kSentinel, lon = kSentinel;
        EXPECT_EQ(row_->Inverse(easting, northing, &lat, &lon), 0u);
        ExpectSame(lat, northing);
        ExpectSame(lon, easting);
    }
    static void ExpectSame(double got, double want) {
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got)) << got;
        } else {
            EXPECT_EQ(got, want);
        }
    }

    const ProjectionEntry* row_ = nullptr;
};

TEST_P(GeoContract, ForwardRangeErrorsComeTogetherAndWriteNothing) {
    const ContractRow& c = GetParam();
    const Ranges& r = c.ranges;
    const double latAbove = std::nextafter(r.latMax, 10.0);
    const double latBelow = std::nextafter(r.latMin, -10.0);
    const double lonAbove = std::nextafter(r.lonMax, 10.0);
    const double lonBelow = std::nextafter(r.lonMin, -10.0);
    if (c.passThrough) {
        ExpectForwardCopies(1.6, 7.0);
        ExpectForwardCopies(latAbove, lonBelow);
        ExpectForwardCopies(-100.0, 1e300);
        return;
    }
    double e = kSentinel, n = kSentinel;
    EXPECT_EQ(row_->Forward(1.6, 7.0, &e, &n), c.rangeBits);

    // Just outside each bound: the bit of that bound, nothing written; both at once.
    const ProjectionError pastLatitude = PROJ_ERROR_LATITUDE | c.atBounds.pastLatitudeBound;
    EXPECT_EQ(row_->Forward(latAbove, r.probeLon, &e, &n), pastLatitude);
    EXPECT_EQ(row_->Forward(latBelow, r.probeLon, &e, &n), pastLatitude);
    EXPECT_EQ(row_->Forward(r.probeLat, lonAbove, &e, &n), PROJ_ERROR_LONGITUDE);
    EXPECT_EQ(row_->Forward(r.probeLat, lonBelow, &e, &n), PROJ_ERROR_LONGITUDE);
    EXPECT_EQ(row_->Forward(latAbove, lonBelow, &e, &n),
              PROJ_ERROR_LATITUDE | PROJ_ERROR_LONGITUDE);
    EXPECT_EQ(row_->Forward(latBelow, lonAbove, &e, &n),
              PROJ_ERROR_LATITUDE | PROJ_ERROR_LONGITUDE);
    EXPECT_EQ(e, kSentinel);
    EXPECT_EQ(n, kSentinel);
}

TEST_P(GeoContract, ForwardBoundsThemselvesPass) {
    const ContractRow& c = GetParam();
    const Ranges& r = c.ranges;
    if (c.passThrough) {
        ExpectForwardCopies(r.latMin, r.lonMin);
        ExpectForwardCopies(r.latMax, r.lonMax);
        return;
    }
    const AtBounds& b = c.atBounds;
    double e = kSentinel, n = kSentinel;
    EXPECT_EQ(row_->Forward(r.latMin, r.probeLon, &e, &n) & 3u, b.latMin);
    EXPECT_EQ(row_->Forward(r.latMax, r.probeLon, &e, &n) & 3u, b.latMax);
    EXPECT_EQ(row_->Forward(r.probeLat, r.lonMin, &e, &n) & 3u, b.lonMin);
    EXPECT_EQ(row_->Forward(r.probeLat, r.lonMax, &e, &n) & 3u, b.lonMax);
}

TEST_P(GeoContract, ForwardInputThatIsNoNumberFailsItsRangeCheck) {
    const ContractRow& c = GetParam();
    if (c.passThrough) {
        ExpectForwardCopies(kNaN, 0.5);
        ExpectForwardCopies(0.5, kNaN);
        ExpectForwardCopies(kNaN, kNaN);
        return;
    }
    const Ranges& r = c.ranges;
    double e = kSentinel, n = kSentinel;
    EXPECT_EQ(row_->Forward(kNaN, r.probeLon, &e, &n), PROJ_ERROR_LATITUDE);
    EXPECT_EQ(row_->Forward(r.probeLat, kNaN, &e, &n), PROJ_ERROR_LONGITUDE);
    EXPECT_EQ(row_->Forward(kNaN, kNaN, &e, &n), PROJ_ERROR_LATITUDE | PROJ_ERROR_LONGITUDE);
    EXPECT_EQ(row_->Forward(-kNaN, r.lonMax + 1.0, &e, &n),
              PROJ_ERROR_LATITUDE | PROJ_ERROR_LONGITUDE);
    EXPECT_EQ(e, kSentinel);
    EXPECT_EQ(n, kSentinel);
}

TEST_P(GeoContract, EastLongitudesWrapByOneTurn) {
    const ContractRow& c = GetParam();
    if (c.passThrough) {
        ExpectForwardCopies(0.7, kTwoPi - 0.4); // copied as it is, not wrapped
        return;
    }
    // Longitude warnings test the plain difference, so only the error bits must agree.
    const ProjectionError warnings = 0x100 | 0x200 | 0x4000;
    for (double lat : {-1.2, 0.0, 0.7}) {
        for (double lon : {0.4, 1.0, 1.3}) {
            double e1 = 0, n1 = 0, e2 = 0, n2 = 0;
            const ProjectionError r1 = row_->Forward(lat, kTwoPi - lon, &e1, &n1);
            const ProjectionError r2 = row_->Forward(lat, -lon, &e2, &n2);
            ASSERT_EQ(r1 & ~warnings, r2 & ~warnings) << lat << ", " << lon;
            if (r1 & ~warnings)
                continue;
            EXPECT_NEAR(e1, e2, 1e-6) << lat << ", " << lon;
            EXPECT_NEAR(n1, n2, 1e-6) << lat << ", " << lon;
        }
    }
}

TEST_P(GeoContract, InverseWindowBoundsPassAndOneMetreBeyondFails) {
    const ContractRow& c = GetParam();
    const Window& w = c.window;
    if (c.passThrough) {
        ExpectInverseCopies(1e30, -1e30);
        ExpectInverseCopies(-7.0, 1.6);
        return;
    }
    const ProjectionError bits = w.eastBit | w.northBit;
    const double e0 = w.originEasting, n0 = w.originNorthing;
    double lat = kSentinel, lon = kSentinel;
    EXPECT_EQ(row_->Inverse(w.eastMax, n0, &lat, &lon) & bits, 0u);
    EXPECT_EQ(row_->Inverse(w.eastMin, n0, &lat, &lon) & bits, 0u);
    EXPECT_EQ(row_->Inverse(e0, w.northMax, &lat, &lon) & bits, 0u);
    EXPECT_EQ(row_->Inverse(e0, w.northMin, &lat, &lon) & bits, 0u);

    lat = lon = kSentinel;
    EXPECT_EQ(row_->Inverse(w.eastMax + 1.0, n0, &lat, &lon), w.eastBit);
    EXPECT_EQ(row_->Inverse(w.eastMin - 1.0, n0, &lat, &lon), w.eastBit);
    EXPECT_EQ(row_->Inverse(e0, w.northMax + 1.0, &lat, &lon), w.northBit);
    EXPECT_EQ(row_->Inverse(e0, w.northMin - 1.0, &lat, &lon), w.northBit);
    // Both at once, well past the corners: 115 refuses the strip between its own lower edge and
    // 111's with 111's bit 8 alone, after its own checks have passed.
    EXPECT_EQ(row_->Inverse(w.eastMax + 1e5, w.northMin - 1e5, &lat, &lon), bits);
    EXPECT_EQ(row_->Inverse(w.eastMin - 1e5, w.northMax + 1e5, &lat, &lon), bits);
    EXPECT_EQ(lat, kSentinel);
    EXPECT_EQ(lon, kSentinel);
}

TEST_P(GeoContract, InverseInputThatIsNoNumberFailsItsWindowCheck) {
    const ContractRow& c = GetParam();
    if (c.passThrough) {
        ExpectInverseCopies(kNaN, 0.5);
        ExpectInverseCopies(0.5, kNaN);
        ExpectInverseCopies(kNaN, kNaN);
        return;
    }
    const Window& w = c.window;
    double lat = kSentinel, lon = kSentinel;
    EXPECT_EQ(row_->Inverse(kNaN, w.originNorthing, &lat, &lon), w.eastBit);
    EXPECT_EQ(row_->Inverse(w.originEasting, kNaN, &lat, &lon), w.northBit);
    EXPECT_EQ(row_->Inverse(kNaN, kNaN, &lat, &lon), w.eastBit | w.northBit);
    EXPECT_EQ(row_->Inverse(-kNaN, w.northMax + 1.0, &lat, &lon), w.eastBit | w.northBit);
    EXPECT_EQ(lat, kSentinel);
    EXPECT_EQ(lon, kSentinel);
}

TEST_P(GeoContract, InverseOfTheFalseOriginIsInRange) {
    const ContractRow& c = GetParam();
    double lat = kSentinel, lon = kSentinel;
    ASSERT_EQ(row_->Inverse(c.window.originEasting, c.window.originNorthing, &lat, &lon), 0u);
    EXPECT_GE(lat, -kHalfPi);
    EXPECT_LE(lat, kHalfPi);
    EXPECT_GE(lon, -kPi);
    EXPECT_LE(lon, kPi);
}

INSTANTIATE_TEST_SUITE_P(Ids, GeoContract, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<ContractRow>& info) {
                             return "Id" + std::to_string(info.param.id);
                         });

TEST(GeoContractTable, EveryProjectionIdHasAContractRow) {
    ASSERT_EQ(sizeof kRows / sizeof kRows[0], static_cast<size_t>(kProjectionCount));
    for (int i = 0; i < kProjectionCount; ++i)
        EXPECT_EQ(kRows[i].id, kFirstProjectionId + i);
}

} // namespace
