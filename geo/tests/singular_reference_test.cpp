// The conversions near their singular places against the committed true values (every tree).
#include "singular_check.h"

#include <cstring>

namespace {

using geo_test::SweepRow;

struct Table {
    const char* family;
    std::vector<SweepRow> rows;
};

const std::vector<Table>& Tables() {
    static const std::vector<Table> tables = {
        {"azimuthal",
         {
#include "singular_azimuthal.inc"
         }},
        {"conic",
         {
#include "singular_conic.inc"
         }},
        {"cylindrical",
         {
#include "singular_cylindrical.inc"
         }},
        {"nz_map_grid",
         {
#include "singular_nz_map_grid.inc"
         }},
        {"oblique_mercator",
         {
#include "singular_oblique_mercator.inc"
         }},
        {"polar_stereographic",
         {
#include "singular_polar_stereographic.inc"
         }},
        {"pseudocylindrical",
         {
#include "singular_pseudocylindrical.inc"
         }},
        {"transverse_mercator",
         {
#include "singular_transverse_mercator.inc"
         }},
    };
    return tables;
}

class GeoSingularReference : public testing::TestWithParam<geo_test::SweepFamily> {};

TEST_P(GeoSingularReference, TrueValuesNearSingularPlaces) {
    const geo_test::SweepFamily& family = GetParam();
    if (family.cases().empty())
        GTEST_SKIP() << family.name << " has no sweep cases";
    for (const Table& t : Tables())
        if (std::strcmp(t.family, family.name) == 0)
            geo_test::ExpectSweepRowsHold(family.cases(), t.rows);
}

INSTANTIATE_TEST_SUITE_P(All, GeoSingularReference, testing::ValuesIn(geo_test::SweepFamilies()),
                         [](const testing::TestParamInfo<geo_test::SweepFamily>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
