// The sweep cases of the New Zealand map grid (see singular_sweep.h).
#pragma once

#include "singular_sweep.h"

namespace geo_test {

inline const std::vector<SingularCase>& NzMapGridSweepCases() {
    static const std::vector<SingularCase> cases = {
        // Its singular places are the edges of its fixed windows and its origin. Results that
        // land outside the grid's rectangle come with bits 4 and 8, written all the same; the
        // inverse takes only points inside the rectangle.
        {116,
         "NewZealandMapGrid",
         "+proj=nzmg +ellps=intl +lat_0=-41 +lon_0=173 +x_0=2510000 +y_0=6023150",
         3.01941960595019,
         PROJ_ERROR_EASTING | PROJ_ERROR_NORTHING,
         {1810000.0, 3170000.0},
         {5160000.0, 6900000.0},
         2.8885199120506155,
         kSweepPi,
         [] {
             const double d = kSweepPi / 180;
             const double minLat = -0.8464846872172498, maxLat = -0.5846852994181003;
             const double minLon = 2.8885199120506155, origin = 3.01941960595019;
             const std::vector<double> lats = {-47.9 * d, -44.0 * d, -41.0 * d, -37.5 * d,
                                               -34.1 * d};
             const std::vector<double> lons = {166.0 * d, 169.5 * d, 173.0 * d, 176.0 * d,
                                               179.6 * d};
             std::vector<SweepPoint> out;
             AddCross(out, Join(Join(Near(minLat, +1), Near(maxLat, -1)), Near(-41.0 * d)), lons);
             AddCross(out, lats, Join(Join(Near(minLon, +1), Near(kSweepPi, -1)), Near(origin)));
             const std::vector<double> edgeLats = {minLat, minLat + 1e-9, maxLat, maxLat - 1e-9};
             const std::vector<double> edgeLons = {minLon, minLon + 1e-9, kSweepPi,
                                                   kSweepPi - 1e-9};
             AddCross(out, edgeLats, edgeLons);
             return out;
         }},
    };
    return cases;
}

} // namespace geo_test
