// The sweep cases of the oblique Mercator conversion (see singular_sweep.h).
#pragma once

#include "singular_sweep.h"

namespace geo_test {

inline const std::vector<SingularCase>& ObliqueMercatorSweepCases() {
    static const std::vector<SingularCase> cases = {
        // lon0 is the reference longitude of the rectified plane, from which the warning counts.
        {117,
         "ObliqueMercator",
         "+proj=omerc +ellps=WGS84 +lat_0=45 +lat_1=40 +lon_1=-5 +lat_2=50 +lon_2=5",
         -0.46732023406899537,
         0x4000,
         {-40000000.0, 40000000.0},
         {-40000000.0, 40000000.0},
         -kSweepPi,
         kSweepPi,
         [] {
             const double lonC = -0.46732023406899537;
             const std::vector<double> lats = {-1.2, -0.4, 0.7, 0.785398163397448, 1.5};
             std::vector<SweepPoint> out = StandardSweep(lonC, lats, OrdinaryLongitudes());
             AddCross(out, lats, Join(Near(lonC + kSweepPi / 2), Near(lonC - kSweepPi / 2)));
             // The edges of the inverse's snaps of latitude and longitude to 0 (2e-7 rad).
             const std::vector<double> snap = {-2e-7, -1.9e-7, -1.6e-7, 1.6e-7, 1.9e-7, 2e-7};
             AddCross(out, snap, {-1.0, 0.0, 0.5, lonC});
             AddCross(out, {0.0, 1e-3, 0.7, 1.2}, snap);
             return out;
         },
         2e-7,
         2e-7},
    };
    return cases;
}

} // namespace geo_test
