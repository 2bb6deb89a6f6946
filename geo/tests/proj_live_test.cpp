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
