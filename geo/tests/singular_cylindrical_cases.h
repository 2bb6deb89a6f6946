// The sweep cases of the cylindrical conversions (see singular_sweep.h).
#pragma once

#include "singular_sweep.h"

namespace geo_test {

// Points of `all` within `limit` of the central meridian 0 (longitudes above pi counted less 2pi).
inline std::vector<SweepPoint> NearHemisphere(const std::vector<SweepPoint>& all, double limit) {
    std::vector<SweepPoint> kept;
    for (const SweepPoint& p : all) {
        const double dlam = p.lon > kSweepPi ? p.lon - 2 * kSweepPi : p.lon;
        if (std::fabs(dlam) <= limit)
            kept.push_back(p);
    }
    return kept;
}

inline const std::vector<SingularCase>& CylindricalSweepCases() {
    static const std::vector<SingularCase> cases = {
        {104,
         "CylindricalEqualArea",
         "+proj=cea +lon_0=0 +ellps=WGS84",
         0.0,
         0,
         {-20037509.0, 20037509.0},
         {-6363886.0, 6363886.0},
         -kSweepPi,
         kSweepPi,
         [] { return StandardSweep(0.0); }},
        {107,
         "EquidistantCylindrical",
         "+proj=eqc +lon_0=0 +R=6371007.1810824",
         0.0,
         0,
         {-20015110.0, 20015110.0},
         {-10007555.0, 10007555.0},
         -kSweepPi,
         kSweepPi,
         [] { return StandardSweep(0.0); }},
        // The latitude limit is +-89.5 degrees: its bounds take the place of the poles.
        {112,
         "Mercator",
         "+proj=merc +lon_0=0 +ellps=WGS84",
         0.0,
         0,
         {-20237883.0, 20237883.0},
         {-23421740.0, 23421740.0},
         -kSweepPi,
         kSweepPi,
         [] {
             const double limit = 1.562069680534925;
             std::vector<SweepPoint> out;
             AddCross(out, Join(Join(Near(limit, -1), Near(-limit, +1)), Near(0.0)),
                      OrdinaryLongitudes());
             AddCross(out, Join(OrdinaryLatitudes(), {-limit, limit}), SingularLongitudes(0.0));
             return out;
         }},
        {113,
         "Miller",
         "+proj=mill +lon_0=0 +R=6371007.1810824",
         0.0,
         0,
         {-20015110.0, 20015110.0},
         {-14675058.0, 14675058.0},
         -kSweepPi,
         kSweepPi,
         [] { return StandardSweep(0.0); }},
        // PROJ's form is the sphere's; the table's values are the module's own formulas on the
        // ellipsoid. 90 degrees from the central meridian is its singular place too (the poles
        // of the transverse graticule on the equator). Beyond it the forward folds the far
        // hemisphere onto the near one with its warning, and the inverse gives the near point:
        // only points up to 90 degrees are swept.
        {124,
         "TransverseCylindricalEqualArea",
         nullptr,
         0.0,
         0x200,
         {-6398628.0, 6398628.0},
         {-20003931.0, 20003931.0},
         -kSweepPi / 2,
         kSweepPi / 2,
         [] {
             const double h = kSweepPi / 2;
             std::vector<SweepPoint> out =
                 StandardSweep(0.0, OrdinaryLatitudes(), {-1.0, 0.5, 1.2});
             const std::vector<double> quarter =
                 Join(Join(Near(h, -1), Near(-h, +1)), Near(3 * h, +1));
             AddCross(out, Join(OrdinaryLatitudes(), {0.0, 1e-300, 1e-15, 1e-8, 1e-3}), quarter);
             AddCross(out, Join(Near(kSweepPi / 2, -1), Near(-kSweepPi / 2, +1)),
                      {h, -h, h - 1e-12, h - 1e-6, 3 * h + 1e-9});
             AddCross(out, {1e-300, -1e-20, 1e-12, -1e-9, 1e-6}, {h - 1e-12, -h + 1e-9, h - 1e-6});
             return NearHemisphere(out, h);
         }},
    };
    return cases;
}

} // namespace geo_test
