// A sweep case's reference rows from the PROJ library (native tree and generator).
#pragma once

#include "singular_sweep.h"

#include <proj.h>

namespace geo_test {

// Appends PROJ's forward image of every point of `c` that PROJ can project; false when `c` has
// no PROJ definition or PROJ does not take it.
// PROJ is given the longitude brought into [lon0 - pi, lon0 + pi] as the conversions bring it
// (its own wrap leaves a few 1e-13 rad past pi as they are).
inline bool ProjSweepRows(PJ_CONTEXT* ctx, const SingularCase& c, std::vector<SweepRow>* rows) {
    if (!c.definition)
        return false;
    PJ* p = proj_create(ctx, c.definition);
    if (!p)
        return false;
    for (const SweepPoint& s : c.points()) {
        double lon = s.lon;
        if (lon - c.lon0 > kSweepPi)
            lon -= 2 * kSweepPi;
        else if (lon - c.lon0 < -kSweepPi)
            lon += 2 * kSweepPi;
        const PJ_COORD out = proj_trans(p, PJ_FWD, proj_coord(lon, s.lat, 0, 0));
        if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y) || out.xy.x == HUGE_VAL)
            continue;
        const int inverse = InWindow(c.eastings, out.xy.x) && InWindow(c.northings, out.xy.y);
        rows->push_back({c.id, s.lat, s.lon, out.xy.x, out.xy.y, inverse});
    }
    proj_destroy(p);
    return true;
}

} // namespace geo_test
