// The conversions against the PROJ library itself over a dense grid (native tree).
#include "proj_compare.h"

#include <proj.h>

namespace {

class GeoProjLive : public testing::TestWithParam<geo_test::ProjCase> {};

TEST_P(GeoProjLive, DenseGridAgreesWithProj) {
    const geo_test::ProjCase& c = GetParam();
    PJ* p = proj_create(PJ_DEFAULT_CTX, c.definition);
    ASSERT_NE(p, nullptr) << c.definition;
    int compared = 0;
    for (double lat = -90.0; lat <= 90.0; lat += 2.5) {
        for (double lon = -180.0; lon <= 180.0; lon += 2.5) {
            if (!c.inArea(lat, lon))
                continue;
            PJ_COORD in = proj_coord(geo_test::Radians(lon), geo_test::Radians(lat), 0, 0);
            PJ_COORD out = proj_trans(p, PJ_FWD, in);
            if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y) || out.xy.x == HUGE_VAL)
                continue;
            geo_test::ExpectMatchesProj(c, lat, lon, out.xy.x, out.xy.y);
            ++compared;
        }
    }
    EXPECT_GT(compared, 1000);
    proj_destroy(p);
}

INSTANTIATE_TEST_SUITE_P(All, GeoProjLive, testing::ValuesIn(geo_test::ProjCases()),
                         [](const testing::TestParamInfo<geo_test::ProjCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

#include "azimuthal.h"

namespace {

// The azimuthal modules for centres other than the table's (0, 0): polar and oblique aspects.
TEST(GeoProjLiveAzimuthal, PolarAndObliqueAspectsAgreeWithProj) {
    using namespace geo_detail;
    using Fn = ProjectionError (*)(const AzimuthalCentre&, double, double, double*, double*);
    struct Module {
        const char* proj;
        Fn forward;
        Fn inverse;
        double maxDistanceDeg;
    };
    const Module modules[] = {
        {"stere +k_0=1", StereographicForwardAt, StereographicInverseAt, 150.0},
        {"ortho", OrthographicForwardAt, OrthographicInverseAt, 85.0},
        {"gnom", GnomonicForwardAt, GnomonicInverseAt, 75.0},
        {"aeqd", AzimuthalEquidistantForwardAt, AzimuthalEquidistantInverseAt, 170.0},
    };
    const double d = geo_test::kPi / 180.0;
    for (const Module& m : modules) {
        for (double lat0Deg : {90.0, -90.0, 40.0, -25.0}) {
            const std::string def = std::string("+proj=") + m.proj +
                                    " +lat_0=" + std::to_string(lat0Deg) +
                                    " +lon_0=0 +R=6371007.1810824";
            SCOPED_TRACE(def);
            PJ* p = proj_create(PJ_DEFAULT_CTX, def.c_str());
            ASSERT_NE(p, nullptr);
            const AzimuthalCentre c = MakeAzimuthalCentre(6371007.1810824, lat0Deg * d, 0, 0, 0);
            int compared = 0;
            for (double lat = -89.0; lat <= 89.0; lat += 4.0) {
                for (double lon = -178.0; lon <= 178.0; lon += 4.0) {
                    const double cosZ =
                        std::sin(lat0Deg * d) * std::sin(lat * d) +
                        std::cos(lat0Deg * d) * std::cos(lat * d) * std::cos(lon * d);
                    if (std::acos(std::fmax(-1.0, std::fmin(1.0, cosZ))) / d > m.maxDistanceDeg)
                        continue;
                    PJ_COORD out = proj_trans(p, PJ_FWD, proj_coord(lon * d, lat * d, 0, 0));
                    double e = 0, n = 0, lat2 = 0, lon2 = 0;
                    ASSERT_EQ(m.forward(c, lat * d, lon * d, &e, &n), 0u) << lat << ", " << lon;
                    EXPECT_NEAR(e, out.xy.x, 1e-5) << lat << ", " << lon;
                    EXPECT_NEAR(n, out.xy.y, 1e-5) << lat << ", " << lon;
                    ASSERT_EQ(m.inverse(c, out.xy.x, out.xy.y, &lat2, &lon2), 0u);
                    EXPECT_NEAR(lat2, lat * d, 1e-9) << lat << ", " << lon;
                    EXPECT_LE(geo_test::LongitudeDifference(lon2, lon * d) * std::cos(lat * d),
                              1e-9)
                        << lat << ", " << lon;
                    ++compared;
                }
            }
            EXPECT_GT(compared, 200);
            proj_destroy(p);
        }
    }
}

} // namespace
