// The conversions against PROJ's results, from the committed table (every tree).
#include "proj_compare.h"

#include <map>

namespace {

struct ReferenceRow {
    ProjectionId id;
    double latDeg, lonDeg, easting, northing;
};

const ReferenceRow kReference[] = {
#include "proj_reference.inc"
};

TEST(GeoProjReference, EveryCaseHasRows) {
    std::map<ProjectionId, int> rows;
    for (const ReferenceRow& r : kReference)
        ++rows[r.id];
    for (const geo_test::ProjCase& c : geo_test::ProjCases())
        EXPECT_GE(rows[c.id], 50) << c.name;
}

TEST(GeoProjReference, ForwardAndInverseAgreeWithProj) {
    for (const ReferenceRow& r : kReference) {
        const geo_test::ProjCase* c = geo_test::FindProjCase(r.id);
        ASSERT_NE(c, nullptr);
        if (!c->inArea(r.latDeg, r.lonDeg))
            continue;
        geo_test::ExpectMatchesProj(*c, r.latDeg, r.lonDeg, r.easting, r.northing);
    }
}

} // namespace
