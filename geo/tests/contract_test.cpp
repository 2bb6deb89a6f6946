// The contract every conversion keeps, row by row of the table: range checks before anything is
// computed, both bits at once, nothing written on an error, the window bounds, the wrap of
// east longitudes, and the pass-through.
#include "projection_common.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using geo_detail::kHalfPi;
using geo_detail::kPi;
using geo_detail::kProjectionUnavailable;
using geo_detail::kTwoPi;

constexpr double kSentinel = -12345.5;

struct Window {
    bool known;
    double falseEasting, deltaEasting, falseNorthing, deltaNorthing;
    ProjectionError eastBit, northBit;
};

struct ContractRow {
    ProjectionId id;
    double latitudeLimit;      // forward latitude bound
    bool polesPass;            // the bounds +-latitudeLimit project (at longitude 0)
    bool longitudesPass;       // the bounds -pi and 2pi project (at latitude 0.3)
    ProjectionError rangeBits; // what (1.6, 7.0) returns
    Window window;
};

void PrintTo(const ContractRow& row, std::ostream* os) {
    *os << "id " << row.id;
}

constexpr double kR = geo_detail::kSphereRadius;
constexpr Window kUnknown = {false, 0, 0, 0, 0, 0, 0};
constexpr Window W(double de, double dn, ProjectionError eb = 4, ProjectionError nb = 8) {
    return {true, 0.0, de, 0.0, dn, eb, nb};
}

const ContractRow kRows[] = {
    {100, kHalfPi, true, true, 3, kUnknown},
    {101, kHalfPi, true, true, 3, W(19903915, 19903915)},
    {102, kHalfPi, true, true, 3, W(20027474, 20003932)},
    {103, kHalfPi, true, true, 3, kUnknown},
    {104, kHalfPi, true, true, 3, W(20037509, 6363886)},
    {105, kHalfPi, true, true, 3, W(16902288, 8451144)},
    {106, kHalfPi, true, true, 3, W(17653838, 8826919)},
    {107, kHalfPi, true, true, 3, W(20015110, 10007555)},
    {108, kHalfPi, false, false, 3, W(40000000, 40000000)},
    {109, kHalfPi, true, true, 3, W(20015109.356056 + 0.01, 20015109.356056 + 0.01)},
    {110, kHalfPi, true, true, 3, kUnknown},
    {111, kHalfPi, true, true, 3, kUnknown},
    {112, 1.562069680534925, true, true, 3, W(20237883, 23421740)},
    {113, kHalfPi, true, true, 3, W(20015110, 14675058)},
    {114, kHalfPi, true, true, 3, W(18019930, 9009965)},
    {115, kHalfPi, true, true, 3, kUnknown},
    {116, kHalfPi, true, true, 3, kUnknown},
    {117, kHalfPi, true, true, 3, kUnknown},
    {118, kHalfPi, true, false, 3, W(kR, kR)},
    {119, kHalfPi, true, true, 3, kUnknown},
    {120, kHalfPi, true, true, 3, kUnknown},
    {121, kHalfPi, true, true, 3, W(20037509, 10001966)},
    {122, kHalfPi, true, false, 3, W(1460090226, 1460090226, 0x10, 0x20)},
    {123, kHalfPi, true, true, 1, kUnknown},
    {124, kHalfPi, true, true, 3, W(6398628, 20003931)},
};

class GeoContract : public testing::TestWithParam<ContractRow> {
protected:
    void SetUp() override {
        row_ = &ProjectionTable[GetParam().id - kFirstProjectionId];
        double e = 0, n = 0;
        if (row_->Forward(0.1, 0.1, &e, &n) == kProjectionUnavailable)
            GTEST_SKIP() << "conversion " << GetParam().id << " is not in this build yet";
    }
    const ProjectionEntry* row_ = nullptr;
};

TEST_P(GeoContract, ForwardRangeErrorsComeTogetherAndWriteNothing) {
    const ContractRow& c = GetParam();
    double e = kSentinel, n = kSentinel;
    EXPECT_EQ(row_->Forward(1.6, 7.0, &e, &n), c.rangeBits);
    EXPECT_EQ(e, kSentinel);
    EXPECT_EQ(n, kSentinel);

    // Just outside each bound: the bit of that bound, nothing written.
    const double lat = std::nextafter(c.latitudeLimit, 10.0);
    EXPECT_TRUE(row_->Forward(lat, 0.0, &e, &n) & PROJ_ERROR_LATITUDE);
    EXPECT_TRUE(row_->Forward(-lat, 0.0, &e, &n) & PROJ_ERROR_LATITUDE);
    if (c.id != 123) {
        EXPECT_TRUE(row_->Forward(0.3, std::nextafter(kTwoPi, 10.0), &e, &n) &
                    PROJ_ERROR_LONGITUDE);
        EXPECT_TRUE(row_->Forward(0.3, std::nextafter(-kPi, -10.0), &e, &n) & PROJ_ERROR_LONGITUDE);
    }
    EXPECT_EQ(e, kSentinel);
    EXPECT_EQ(n, kSentinel);
}

TEST_P(GeoContract, ForwardBoundsThemselvesPass) {
    const ContractRow& c = GetParam();
    double e = kSentinel, n = kSentinel;
    if (c.polesPass) {
        EXPECT_EQ(row_->Forward(c.latitudeLimit, 0.0, &e, &n) & 3u, 0u);
        EXPECT_EQ(row_->Forward(-c.latitudeLimit, 0.0, &e, &n) & 3u, 0u);
    }
    if (c.longitudesPass && c.id != 123) {
        EXPECT_EQ(row_->Forward(0.3, -kPi, &e, &n) & 3u, 0u);
        EXPECT_EQ(row_->Forward(0.3, kTwoPi, &e, &n) & 3u, 0u);
    }
}

TEST_P(GeoContract, EastLongitudesWrapByOneTurn) {
    const ContractRow& c = GetParam();
    if (c.id == 123)
        GTEST_SKIP() << "conversion 123 makes its own longitude test";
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
    if (!c.window.known)
        GTEST_SKIP() << "window of " << c.id << " not listed here";
    const Window& w = c.window;
    const ProjectionError bits = w.eastBit | w.northBit;
    const double eEdge = w.falseEasting + w.deltaEasting;
    const double nEdge = w.falseNorthing + w.deltaNorthing;
    double lat = kSentinel, lon = kSentinel;
    EXPECT_EQ(row_->Inverse(eEdge, w.falseNorthing, &lat, &lon) & bits, 0u);
    EXPECT_EQ(row_->Inverse(-eEdge, w.falseNorthing, &lat, &lon) & bits, 0u);
    EXPECT_EQ(row_->Inverse(w.falseEasting, nEdge, &lat, &lon) & bits, 0u);
    EXPECT_EQ(row_->Inverse(w.falseEasting, -nEdge, &lat, &lon) & bits, 0u);

    lat = lon = kSentinel;
    EXPECT_EQ(row_->Inverse(eEdge + 1.0, w.falseNorthing, &lat, &lon), w.eastBit);
    EXPECT_EQ(row_->Inverse(-eEdge - 1.0, w.falseNorthing, &lat, &lon), w.eastBit);
    EXPECT_EQ(row_->Inverse(w.falseEasting, nEdge + 1.0, &lat, &lon), w.northBit);
    EXPECT_EQ(row_->Inverse(w.falseEasting, -nEdge - 1.0, &lat, &lon), w.northBit);
    EXPECT_EQ(row_->Inverse(eEdge + 1.0, -nEdge - 1.0, &lat, &lon), bits);
    EXPECT_EQ(lat, kSentinel);
    EXPECT_EQ(lon, kSentinel);
}

TEST_P(GeoContract, InverseOfTheFalseOriginIsInRange) {
    const ContractRow& c = GetParam();
    if (!c.window.known)
        GTEST_SKIP();
    double lat = kSentinel, lon = kSentinel;
    ASSERT_EQ(row_->Inverse(c.window.falseEasting, c.window.falseNorthing, &lat, &lon), 0u);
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
    ASSERT_EQ(sizeof kRows / sizeof kRows[0], static_cast<size_t>(kProjectionCount - 1));
    for (int i = 0; i < kProjectionCount - 1; ++i)
        EXPECT_EQ(kRows[i].id, kFirstProjectionId + i);
}

} // namespace
