// The conversions near their singular places against the PROJ library itself (native tree).
#include "singular_check.h"
#include "singular_proj.h"

namespace {

// Runs once per family: projects the points of its cases through PROJ at run time, gathers the
// rows in one list and checks the conversions against them.
class GeoSingularLive : public testing::TestWithParam<geo_test::SweepFamily> {};

TEST_P(GeoSingularLive, ProjValuesNearSingularPlaces) {
    const geo_test::SweepFamily& family = GetParam();
    PJ_CONTEXT* ctx = proj_context_create();
    std::vector<geo_test::SingularCase> live;
    std::vector<geo_test::SweepRow> rows;
    for (const geo_test::SingularCase& c : family.cases()) {
        // Cases such as 114 and 124 stay out of both lists: listed without rows, they would fail
        // the minimum row count.
        if (!c.definition)
            continue;
        EXPECT_TRUE(geo_test::ProjSweepRows(ctx, c, &rows)) << c.definition;
        live.push_back(c);
    }
    // The rows hold plain numbers, so the context can go before they are checked.
    proj_context_destroy(ctx);
    if (live.empty())
        GTEST_SKIP() << family.name << " has no case with a PROJ reference";
    geo_test::ExpectSweepRowsHold(live, rows);
}

INSTANTIATE_TEST_SUITE_P(All, GeoSingularLive, testing::ValuesIn(geo_test::SweepFamilies()),
                         [](const testing::TestParamInfo<geo_test::SweepFamily>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
