// Conversions 100, 103, 110, 111, 115, 116, 117, 119, 120 and 123 against the installed PROJ
// library, on random points of each conversion's area (native tree only).
#include "geo/projections.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <random>

#include "regional_tolerances.h"

namespace {

using namespace regional;

struct LiveCase {
    int id;
    const char* definition;
    double minLat, maxLat, minLon, maxLon; // degrees
};

const LiveCase kCases[] = {
    {123, "+proj=tmerc +ellps=WGS84", -85, 85, -9, 9},
    {103, "+proj=cass +ellps=WGS84", -85, 85, -10, 10},
    {120, "+proj=poly +ellps=WGS84", -80, 80, -60, 60},
    {117, "+proj=omerc +ellps=WGS84 +lat_0=45 +lat_1=40 +lon_1=-5 +lat_2=50 +lon_2=5", -10, 85,
     -150, 95},
    {100, "+proj=aea +ellps=WGS84 +lat_0=45 +lat_1=40 +lat_2=50", -89, 89, -180, 180},
    {110, "+proj=lcc +ellps=WGS84 +lat_0=45 +lat_1=45", -60, 89, -180, 180},
    {111, "+proj=lcc +ellps=WGS84 +lat_0=45 +lat_1=40 +lat_2=50", -60, 89, -180, 180},
    {115, "+proj=lcc +ellps=WGS84 +lat_0=45 +lat_1=40 +lat_2=50", -60, 89, -180, 180},
    {119, "+proj=stere +ellps=WGS84 +lat_0=90 +lat_ts=90", 0, 89.9, -180, 180},
    {116, "+proj=nzmg +ellps=intl +lat_0=-41 +lon_0=173 +x_0=2510000 +y_0=6023150", -48, -34, 166,
     179},
};

class ProjLive : public testing::TestWithParam<LiveCase> {};

TEST_P(ProjLive, ForwardAndInverseAgreeWithProj) {
    const LiveCase& c = GetParam();
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, c.definition);
    ASSERT_NE(pj, nullptr) << c.definition;
    const ProjectionEntry& p = ProjectionTable[c.id - kFirstProjectionId];
    const int toleranceId = c.id == 115 ? 111 : c.id;

    std::mt19937_64 random(c.id);
    std::uniform_real_distribution<double> lats(c.minLat, c.maxLat), lons(c.minLon, c.maxLon);
    for (int i = 0; i < 2000; ++i) {
        const double lat = lats(random), lon = lons(random);
        PJ_COORD in = proj_coord(lon * kDeg, lat * kDeg, 0, 0);
        const PJ_COORD ref = proj_trans(pj, PJ_FWD, in);
        SCOPED_TRACE(testing::Message() << c.id << " at " << lat << ", " << lon);
        ASSERT_TRUE(std::isfinite(ref.xy.x) && std::isfinite(ref.xy.y));

        if (c.id == 110)
            SetLambertConic1Parameters(6378137.0, 1.0 / 298.257223563, 45.0 * kDeg, 0, 0, 0, 1);
        double e = 0, n = 0;
        const ProjectionError bits = p.Forward(lat * kDeg, lon * kDeg, &e, &n);
        // The map grid writes a result outside its rectangle with bits 4 and 8.
        const ProjectionError written = Warnings(c.id) | (c.id == 116 ? 0xCu : 0u);
        ASSERT_EQ(bits & ~written, 0u);
        const Tolerance tol = TolerancesFor(toleranceId, lon);
        EXPECT_NEAR(e, ref.xy.x, tol.forward);
        EXPECT_NEAR(n, ref.xy.y, tol.forward);

        double la = 0, lo = 0;
        const ProjectionError back = p.Inverse(ref.xy.x, ref.xy.y, &la, &lo);
        if (c.id == 116 && back != 0) // the grid rectangle does not hold its whole window
            continue;
        ASSERT_EQ(back & ~Warnings(c.id), 0u);
        EXPECT_LE(GroundDistance(la, lo, lat * kDeg, lon * kDeg), tol.inverse);
    }
    proj_destroy(pj);
    proj_context_destroy(ctx);
}

INSTANTIATE_TEST_SUITE_P(Regional, ProjLive, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LiveCase>& info) {
                             return "Id" + std::to_string(info.param.id);
                         });

} // namespace
