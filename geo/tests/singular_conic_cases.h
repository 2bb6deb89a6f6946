// The sweep cases of the conic conversions (see singular_sweep.h).
//
// 111 and 115 set 110's parameters to 111's equivalent one-parallel cone on every call, and the
// rows are checked in the order of the cases: 110 comes after them and is compared with that
// cone (standard parallel phi0', scale k0', false northing FN').
#pragma once

#include "singular_sweep.h"

namespace geo_test {

// The cone's apex is the north pole. Within 1e-10 of the south pole the forward refuses the
// point (the pole beyond the apex): those points are left out, and so are those within `gap` of
// it.
inline std::vector<SweepPoint> LambertSweepPoints(double gap) {
    std::vector<SweepPoint> all = StandardSweep(0.0);
    // The inverse's snaps to the equator and to the meridian 0, and their band edges.
    const std::vector<double> band = {1.4e-7, 1.49e-7, 1.5e-7, 1.6e-7, 1.9e-7, 2e-7, 2.1e-7};
    std::vector<double> lats, lons;
    for (double d : band) {
        lats.push_back(d);
        lats.push_back(-d);
        lons.push_back(d);
        lons.push_back(-d);
        lons.push_back(kSweepPi - d);
        lons.push_back(-kSweepPi + d);
    }
    AddCross(all, lats, {-1.0, 0.5, 2.0});
    AddCross(all, {-0.4, 0.0, 0.7, 1.5}, lons);
    std::vector<SweepPoint> kept;
    for (const SweepPoint& p : all)
        if (!(p.lat < 0 && std::fabs(std::fabs(p.lat) - kSweepPi / 2) <= gap))
            kept.push_back(p);
    return kept;
}

inline std::vector<SweepPoint> LambertSweepPoints() {
    return LambertSweepPoints(1e-10);
}

// PROJ's two-parallel cone is its own: 1e-10 from the south pole its images pass 2e14 m and
// its rounding there reaches 4 m.
inline std::vector<SweepPoint> Lambert2SweepPoints() {
    return LambertSweepPoints(1.5e-10);
}

inline std::vector<SweepPoint> AlbersSweepPoints() {
    std::vector<SweepPoint> all = StandardSweep(0.0);
    // Where a test of q within 1e-6 of its polar value would have snapped to the poles
    // (about 9.97e-4 rad from them), and points between that and the poles.
    std::vector<double> lats;
    for (double d : {9.9e-4, 9.96e-4, 9.97e-4, 1.01e-3, 2e-3, 5e-4, 2e-4, 5e-5, 3e-7, 1.5e-7}) {
        lats.push_back(kSweepPi / 2 - d);
        lats.push_back(-kSweepPi / 2 + d);
    }
    AddCross(all, lats, {-3.1, -1.0, 0.0, 0.5, 2.0, 3.1});
    return all;
}

inline const std::vector<SingularCase>& ConicSweepCases() {
    constexpr double kFalseNorthing111 = 8204.221443849616;
    static const std::vector<SingularCase> cases = {
        {100,
         "Albers",
         "+proj=aea +lat_1=40 +lat_2=50 +lat_0=45 +lon_0=0 +ellps=WGS84",
         0.0,
         0,
         {-4e7, 4e7},
         {-4e7, 4e7},
         -kSweepPi,
         kSweepPi,
         AlbersSweepPoints},
        {111,
         "LambertConic2",
         "+proj=lcc +lat_1=40 +lat_2=50 +lat_0=45 +lon_0=0 +ellps=WGS84",
         0.0,
         0,
         {-4e7, 4e7},
         {kFalseNorthing111 - 4e7, kFalseNorthing111 + 4e7},
         -kSweepPi,
         kSweepPi,
         Lambert2SweepPoints,
         2e-7,
         2e-7},
        // Its own window about 0 and 111's about FN'.
        {115,
         "ModifiedLambertConic",
         "+proj=lcc +lat_1=40 +lat_2=50 +lat_0=45 +lon_0=0 +ellps=WGS84",
         0.0,
         0,
         {-4e7, 4e7},
         {kFalseNorthing111 - 4e7, 4e7},
         -kSweepPi,
         kSweepPi,
         Lambert2SweepPoints,
         2e-7,
         2e-7},
        {110,
         "LambertConic1",
         "+proj=lcc +lat_1=0.786691540421928r +lat_0=0.786691540421928r +k_0=0.9962042474518141 "
         "+y_0=8204.221443849616 +lon_0=0 +ellps=WGS84",
         0.0,
         0,
         {-4e7, 4e7},
         {kFalseNorthing111 - 4e7, kFalseNorthing111 + 4e7},
         -kSweepPi,
         kSweepPi,
         LambertSweepPoints,
         2e-7,
         2e-7},
    };
    return cases;
}

} // namespace geo_test
