// The sweep cases of the azimuthal conversions (see singular_sweep.h).
#pragma once

#include "singular_sweep.h"

#include <functional>

namespace geo_test {

// Points of `all` for which `keep` (given the point's cos phi cos(lambda), its cosine of the
// distance from the centre (0, 0)) holds.
inline std::vector<SweepPoint> KeepByCentreCosine(const std::vector<SweepPoint>& all,
                                                  const std::function<bool(double)>& keep) {
    std::vector<SweepPoint> kept;
    for (const SweepPoint& p : all) {
        const double dlam = p.lon > kSweepPi ? p.lon - 2 * kSweepPi : p.lon;
        if (keep(std::cos(p.lat) * std::cos(dlam)))
            kept.push_back(p);
    }
    return kept;
}

// The standard sweep and the horizon of the centre: 90 degrees of longitude on the equator and
// on a few parallels (more where the horizon is singular), and the corners of the poles with it.
inline std::vector<SweepPoint> AzimuthalSweep(bool singularHorizon) {
    const double h = kSweepPi / 2;
    std::vector<SweepPoint> out = StandardSweep(0.0);
    const std::vector<double> horizon = Join(Join(Near(h), Near(-h)), Near(3 * h));
    if (singularHorizon)
        AddCross(out, {-1.2, -0.4, 0.0, 1e-300, 1e-12, 1e-6, 0.7, 1.5}, horizon);
    else
        AddCross(out, {0.0, 1e-12, 0.7}, horizon);
    AddCross(out, Join(Near(kSweepPi / 2, -1), Near(-kSweepPi / 2, +1)),
             {h, -h, h - 1e-12, h - 1e-6, 3 * h + 1e-9});
    // The edges of the stereographic inverse's snaps to 0 (2.2e-8 rad of latitude, 2e-7 rad of
    // longitude).
    const std::vector<double> snap = {-2e-7, -1.9e-7, -1.6e-7, 1.6e-7, 1.9e-7, 2e-7};
    AddCross(out, {0.0, 2.1e-8, 2.3e-8, 1e-3, 0.3, -0.9}, snap);
    AddCross(out, {-2.3e-8, -2.1e-8, 2.1e-8, 2.3e-8}, {0.0, 0.5, -2.0});
    return out;
}

inline const std::vector<SingularCase>& AzimuthalSweepCases() {
    static const std::vector<SingularCase> cases = {
        // PROJ forms the distance from the antipode as acos of a value next to -1, so its values
        // there are not exact; the table's values are the formulas evaluated exactly. Within
        // 1e-14 of the antipode's cosine the point is refused.
        {101,
         "AzimuthalEquidistant",
         nullptr,
         0.0,
         0,
         {-19903915.0, 19903915.0},
         {-19903915.0, 19903915.0},
         -kSweepPi,
         kSweepPi,
         [] {
             return KeepByCentreCosine(AzimuthalSweep(false),
                                       [](double c) { return c + 1.0 > 2e-14; });
         }},
        // On or beyond the horizon (cosine at most 1e-10) the point is refused; closer to it
        // than 1e-8 the grid values pass 6e14 m, where a few roundings exceed 1 m.
        {108,
         "Gnomonic",
         "+proj=gnom +lat_0=0 +lon_0=0 +R=6371007.1810824",
         0.0,
         0,
         {-40000000.0, 40000000.0},
         {-40000000.0, 40000000.0},
         -kSweepPi,
         kSweepPi,
         [] {
             return KeepByCentreCosine(AzimuthalSweep(true), [](double c) { return c >= 1e-8; });
         }},
        // Beyond the horizon (negative cosine) the point is refused.
        {118,
         "Orthographic",
         "+proj=ortho +lat_0=0 +lon_0=0 +R=6371007.1810824",
         0.0,
         0,
         {-6371007.1810824, 6371007.1810824},
         {-6371007.1810824, 6371007.1810824},
         -kSweepPi,
         kSweepPi,
         [] {
             return KeepByCentreCosine(AzimuthalSweep(true), [](double c) { return c >= 0.0; });
         }},
        // PROJ forms 1 + cos c next to the antipode by a difference of nearly equal terms; the
        // table's values are the formulas evaluated exactly. Within 1e-10 of the antipode's
        // 1 + cos c the point is refused.
        {122,
         "Stereographic",
         nullptr,
         0.0,
         0,
         {-1460090226.0, 1460090226.0},
         {-1460090226.0, 1460090226.0},
         -kSweepPi,
         kSweepPi,
         [] {
             return KeepByCentreCosine(AzimuthalSweep(false),
                                       [](double c) { return 1.0 + c > 2e-10; });
         },
         2.2e-8,
         2e-7},
    };
    return cases;
}

} // namespace geo_test
