// Conversions 100, 103, 110, 111, 116, 117, 119, 120 and 123 against grids projected by PROJ
// (regional_reference.inc, made by make_regional_reference.sh), in every tree.
#include "geo/projections.h"

#include <gtest/gtest.h>

#include <cmath>

#include "regional_tolerances.h"

namespace {

using namespace regional;

struct ReferenceRow {
    int id;
    double latitude, longitude; // degrees
    double easting, northing;   // metres
};

const ReferenceRow kRows[] = {
#include "regional_reference.inc"
};

// Inverse windows (half-widths about the false origin) where the module refuses with bits.
bool InsideInverseWindow(const ReferenceRow& r) {
    switch (r.id) {
    case 116:
        return r.easting >= 1810000.0 && r.easting <= 3170000.0 && r.northing >= 5160000.0 &&
               r.northing <= 6900000.0;
    case 111:
        return std::fabs(r.easting) <= 4e7 && std::fabs(r.northing - 8204.2214438468) <= 4e7;
    case 119:
        return std::hypot(r.easting, r.northing) <= 12713601.0;
    default:
        return std::fabs(r.easting) <= 4e7 && std::fabs(r.northing) <= 4e7;
    }
}

// Conversion 111 leaves its cone in 110's parameters: 110's rows need 110's own back.
void PrepareRow(const ReferenceRow& r) {
    if (r.id == 110)
        SetLambertConic1Parameters(6378137.0, 1.0 / 298.257223563, 45.0 * kDeg, 0.0, 0.0, 0.0, 1.0);
}

TEST(GeoRegionalReference, ForwardMatchesProjOverItsGrid) {
    int checked = 0;
    for (const ReferenceRow& r : kRows) {
        const ProjectionEntry& p = ProjectionTable[r.id - kFirstProjectionId];
        PrepareRow(r);
        double e = 0.0, n = 0.0;
        const ProjectionError bits = p.Forward(r.latitude * kDeg, r.longitude * kDeg, &e, &n);
        SCOPED_TRACE(testing::Message() << r.id << " at " << r.latitude << ", " << r.longitude);
        ASSERT_EQ(bits & ~Warnings(r.id), 0u);
        const double tol = TolerancesFor(r.id, r.longitude).forward;
        EXPECT_NEAR(e, r.easting, tol);
        EXPECT_NEAR(n, r.northing, tol);
        ++checked;
    }
    EXPECT_GT(checked, 1800);
}

TEST(GeoRegionalReference, InverseFindsProjsPointOrRefusesOutsideItsWindow) {
    int checked = 0, refused = 0;
    for (const ReferenceRow& r : kRows) {
        const ProjectionEntry& p = ProjectionTable[r.id - kFirstProjectionId];
        PrepareRow(r);
        double lat = -99.0, lon = -99.0;
        const ProjectionError bits = p.Inverse(r.easting, r.northing, &lat, &lon);
        SCOPED_TRACE(testing::Message() << r.id << " at " << r.latitude << ", " << r.longitude);
        if (!InsideInverseWindow(r)) {
            EXPECT_NE(bits, 0u);
            EXPECT_EQ(lat, -99.0);
            ++refused;
            continue;
        }
        ASSERT_EQ(bits & ~Warnings(r.id), 0u);
        const double tol = TolerancesFor(r.id, r.longitude).inverse;
        EXPECT_LE(GroundDistance(lat, lon, r.latitude * kDeg, r.longitude * kDeg), tol);
        ++checked;
    }
    EXPECT_GT(checked, 1800);
    EXPECT_GT(refused, 0);
}

} // namespace
