// The sweep cases of the pseudocylindrical conversions (see singular_sweep.h).
#pragma once

#include "singular_sweep.h"

namespace geo_test {

// Latitudes across the band next to each pole where the Newton iterations of Mollweide and
// Eckert IV meet their multiple root, and either side of 0.1 rad from the poles, where
// Mollweide's forward changes its form.
inline std::vector<double> NearPoleBand() {
    std::vector<double> v;
    for (double d : {2e-5, 5e-5, 2e-4, 5e-4, 2e-3, 5e-3, 1e-2, 2e-2, 5e-2, 0.1 - 1e-12, 0.1,
                     0.1 + 1e-12, 0.2, 0.3}) {
        v.push_back(kSweepPi / 2 - d);
        v.push_back(-kSweepPi / 2 + d);
    }
    return v;
}

inline std::vector<SweepPoint> PoleBandSweep(const std::vector<double>& lons) {
    std::vector<SweepPoint> out;
    AddCross(out, NearPoleBand(), lons);
    return out;
}

inline const std::vector<SingularCase>& PseudocylindricalSweepCases() {
    static const std::vector<SingularCase> cases = {
        {121,
         "Sinusoidal",
         "+proj=sinu +lon_0=0 +ellps=WGS84",
         0.0,
         0,
         {-20037509.0, 20037509.0},
         {-10001966.0, 10001966.0},
         -kSweepPi,
         kSweepPi,
         [] { return StandardSweep(0.0); }},
        // PROJ's iterations give up short of the root next to the poles (Mollweide, Eckert IV):
        // the true values.
        {114,
         "Mollweide",
         nullptr,
         0.0,
         0,
         {-18019930.0, 18019930.0},
         {-9009965.0, 9009965.0},
         -kSweepPi,
         kSweepPi,
         [] {
             return Join(StandardSweep(0.0), PoleBandSweep({-kSweepPi, -1.0, 2.0, kSweepPi}));
         }},
        {105,
         "EckertIV",
         nullptr,
         0.0,
         0,
         {-16902288.0, 16902288.0},
         {-8451144.0, 8451144.0},
         -kSweepPi,
         kSweepPi,
         [] {
             return Join(StandardSweep(0.0), PoleBandSweep({-kSweepPi, -1.0, 2.0, kSweepPi}));
         }},
        {106,
         "EckertVI",
         "+proj=eck6 +R=6371007.1810824",
         0.0,
         0,
         {-17653838.0, 17653838.0},
         {-8826919.0, 8826919.0},
         -kSweepPi,
         kSweepPi,
         [] {
             return Join(StandardSweep(0.0), PoleBandSweep({-kSweepPi, -1.0, 2.0, kSweepPi}));
         }},
        {102,
         "Bonne",
         "+proj=bonne +lat_1=45 +lon_0=0 +ellps=WGS84",
         0.0,
         0,
         {-20027474.0, 20027474.0},
         {-20003932.0, 20003932.0},
         -kSweepPi,
         kSweepPi,
         [] {
             std::vector<SweepPoint> out = StandardSweep(0.0);
             // The standard parallel, where rho is am1sin and the arcs centre lies above.
             AddCross(out, Near(0.7853981633974483), {-3.0, 0.0, 1e-9, 2.5});
             // Either side of the inverse's pole band.
             AddCross(out,
                      {kSweepPi / 2 - 0.99e-8, kSweepPi / 2 - 1.01e-8, -kSweepPi / 2 + 0.99e-8,
                       -kSweepPi / 2 + 1.01e-8},
                      {-kSweepPi, -1.0, 2.0, kSweepPi});
             return out;
         }},
        // PROJ's own formula snaps to the meridian within 1e-10 rad of it: the true values.
        {109,
         "VanDerGrinten",
         nullptr,
         0.0,
         0,
         {-20015109.366056, 20015109.366056},
         {-20015109.366056, 20015109.366056},
         -kSweepPi,
         kSweepPi,
         [] {
             std::vector<SweepPoint> out = StandardSweep(0.0);
             // East longitudes counted to 360 degrees, just short of it.
             const double lon360 = 359.99999 * kSweepPi / 180;
             AddCross(out, {kSweepPi / 4, 1.5707789, -1.0, 1e-10}, {lon360, 2 * kSweepPi - 1e-9});
             return out;
         }},
    };
    return cases;
}

} // namespace geo_test
