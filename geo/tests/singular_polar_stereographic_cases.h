// The sweep cases of the polar stereographic conversion (see singular_sweep.h).
#pragma once

#include "singular_sweep.h"

namespace geo_test {

// Supplies case 119, whose points crowd around the pole, the equator and the longitudes 0 and
// +-pi. Two crosses take one singular coordinate at a time against ordinary values of the other,
// and a third combines them.
inline const std::vector<SingularCase>& PolarStereographicSweepCases() {
    static const std::vector<SingularCase> cases = {
        // North of the equator only: southern latitudes are refused.
        {119,
         "PolarStereographic",
         "+proj=stere +lat_0=90 +lat_ts=90 +lon_0=0 +k_0=1 +ellps=WGS84",
         0.0,
         0,
         {-12713601.0, 12713601.0},
         {-12713601.0, 12713601.0},
         -kSweepPi,
         kSweepPi,
         [] {
             const std::vector<double> lats = {0.3, 0.9, 1.4};
             // 4.0 lies past pi and so tests the wrap: ProjSweepRows hands PROJ 4.0 - 2pi, about
             // -2.283.
             const std::vector<double> lons = {-3.0, -1.0, 0.5, 2.0, 4.0};
             std::vector<SweepPoint> out;
             AddCross(out, Join(Near(kSweepPi / 2, -1), Near(0.0, +1)), lons);
             AddCross(out, lats, SingularLongitudes(0.0));
             std::vector<double> cornerLats, cornerLons;
             // The 9 offsets give 18 latitudes and 36 longitudes. Latitudes move only inward from
             // 0 and pi/2, which keeps them out of the south. 1e-300 stays distinct from 0, but
             // pi/2 - 1e-300 rounds to pi/2.
             for (double d : {0.0, 1e-300, 1e-15, 1e-12, 1e-10, 1.01e-10, 1e-8, 1e-5, 1e-3}) {
                 cornerLats.push_back(kSweepPi / 2 - d);
                 cornerLats.push_back(d);
                 cornerLons.push_back(d);
                 cornerLons.push_back(-d);
                 cornerLons.push_back(kSweepPi - d);
                 cornerLons.push_back(-kSweepPi + d);
             }
             AddCross(out, cornerLats, cornerLons);
             return out;
         }},
    };
    return cases;
}

} // namespace geo_test
