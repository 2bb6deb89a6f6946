// The sweep cases of the transverse mercator conversions (see singular_sweep.h).
#pragma once

#include "singular_sweep.h"

namespace geo_test {

constexpr double kMeridianSweepDeg = kSweepPi / 180;

// 123 accepts latitudes to 89.99 degrees and longitudes within 90 degrees of its meridian (2pi
// taken off above pi); it warns beyond 9 degrees. Its singular places are those limits, the
// meridian, the equator, 2pi and the warning's edge.
inline std::vector<SweepPoint> TransverseMercatorSweepPoints() {
    const double limit = 1.570621793869697;
    const std::vector<double> lats = Join(Join(Near(limit, -1), Near(-limit, +1)), Near(0.0));
    std::vector<double> lons = Join(Near(0.0), Near(2 * kSweepPi, -1));
    lons = Join(lons, Join(Near(9 * kMeridianSweepDeg), Near(-9 * kMeridianSweepDeg)));
    lons = Join(lons, Join(Near(kSweepPi / 2, -1), Near(-kSweepPi / 2, +1)));
    std::vector<SweepPoint> out;
    AddCross(out, lats, {-1.2, -0.1, 0.02, 0.15, 0.5, 1.5, 6.0});
    AddCross(out, {-1.2, -0.4, 0.7, 1.5, 1.5705}, lons);
    const std::vector<double> corners = {0.0, 1e-300, 1e-15, 1e-12, 1e-8, 1e-5, 1e-3};
    std::vector<double> cornerLats, cornerLons;
    for (double d : corners) {
        cornerLats.push_back(limit - d);
        cornerLats.push_back(-limit + d);
        cornerLats.push_back(d);
        cornerLons.push_back(d);
        cornerLons.push_back(-d);
        cornerLons.push_back(kSweepPi / 2 - d);
    }
    AddCross(out, cornerLats, cornerLons);
    return out;
}

// 103 and 120 take every latitude and the longitudes of [-pi, 2pi]. Cassini warns beyond 4
// degrees and snaps the pole itself; the polyconic warns beyond 90 degrees, puts northings
// within a metre of the equator on it (up to 1.58e-7 rad of latitude on the meridian) and the
// longitude of points within 1e-10 rad of a pole on the meridian.
inline std::vector<SweepPoint> CassiniSweepPoints() {
    std::vector<SweepPoint> out =
        StandardSweep(0.0, {-1.2, -0.4, 0.7, 1.5}, {-3.0, -0.05, 0.01, 0.06, 0.5, 4.0});
    AddCross(out, {-1.5, 0.3, 1.2},
             Join(Near(4 * kMeridianSweepDeg), Near(-4 * kMeridianSweepDeg)));
    return out;
}

inline std::vector<SweepPoint> PolyconicSweepPoints() {
    std::vector<SweepPoint> out =
        StandardSweep(0.0, {-1.2, -0.4, 0.7, 1.5}, {-3.0, -1.0, 0.05, 0.5, 2.0, 4.0});
    AddCross(out, {-1.0, 0.3, 1.4}, Join(Near(kSweepPi / 2), Near(-kSweepPi / 2)));
    AddCross(out, {1.5e-7, 1.58e-7, 1.6e-7, -1.58e-7}, {0.0, 1e-6, 0.3, 1.5, 3.1});
    return out;
}

inline const std::vector<SingularCase>& TransverseMercatorSweepCases() {
    static const std::vector<SingularCase> cases = {
        {103,
         "Cassini",
         "+proj=cass +ellps=WGS84",
         0.0,
         0x100,
         {-20037508.4, 20037508.4},
         {-56575846.1, 56575846.1},
         -kSweepPi,
         kSweepPi,
         CassiniSweepPoints},
        {120,
         "Polyconic",
         "+proj=poly +ellps=WGS84",
         0.0,
         0x100,
         {-20037509.0, 20037509.0},
         {-15348215.0, 15348215.0},
         -kSweepPi,
         kSweepPi,
         PolyconicSweepPoints},
        {123,
         "TransverseMercator",
         "+proj=tmerc +ellps=WGS84",
         0.0,
         0x200,
         {-4e7, 4e7},
         {-4e7, 4e7},
         -kSweepPi,
         2 * kSweepPi,
         TransverseMercatorSweepPoints},
    };
    return cases;
}

} // namespace geo_test
