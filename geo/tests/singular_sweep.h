// Dense sweeps of the conversions near their singular places (poles, central meridian,
// equator, 2pi, bounds, denormals), checked against true values by one rule:
//   - a point that the checks accept is never refused;
//   - written results are finite, latitudes in [-pi/2, pi/2], longitudes in the case's range;
//   - a result of 0 carries the true value: within 1 m on the grid for a forward, within 1 m
//     on the ground for an inverse of the true image.
// A warning bit excuses only the last of these.
#pragma once

#include "geo/projections.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace geo_test {

constexpr double kSweepPi = 3.14159265358979323846;

struct SweepPoint {
    double lat, lon; // radians
};

// One row of a reference table: a geodetic point and its true image.
struct SweepRow {
    ProjectionId id;
    double lat, lon;          // radians
    double easting, northing; // metres
    int inverse;              // 1: the image lies in the inverse's window and is inverted too
};

struct Window {
    double min, max;
};

struct SingularCase {
    ProjectionId id;
    const char* name;
    // PROJ definition of the reference, or null where the table's values come from the
    // family's exact evaluation (the generator's ExactForward).
    const char* definition;
    double lon0;                // central meridian
    ProjectionError warnings;   // bits that come with results written
    Window eastings, northings; // what the inverse's checks accept
    double lonMin, lonMax;      // range of the inverse's longitudes
    std::vector<SweepPoint> (*points)();
    // The inverse's documented tidying of results next to 0: a latitude or longitude smaller
    // than these comes back as exactly 0, so the true point so tidied is the answer there.
    double latitudeSnap = 0.0, longitudeSnap = 0.0;
};

// Distances from a singular place: denormals, the rounding scale of 1 and the band edges that
// the modules' snaps and series use.
inline const std::vector<double>& SweepOffsets() {
    static const std::vector<double> offsets = {4.9406564584124654e-324,
                                                2.2250738585072014e-308,
                                                1e-300,
                                                1e-200,
                                                1e-160,
                                                1e-100,
                                                1e-30,
                                                1e-20,
                                                1e-17,
                                                1.1e-16,
                                                2.3e-16,
                                                1e-15,
                                                1e-14,
                                                1e-13,
                                                1e-12,
                                                3e-12,
                                                1e-11,
                                                1e-10,
                                                1e-9,
                                                1e-8,
                                                1e-7,
                                                1e-6,
                                                3e-6,
                                                9.9e-6,
                                                1e-5,
                                                1.01e-5,
                                                3e-5,
                                                1e-4,
                                                3e-4,
                                                1e-3};
    return offsets;
}

// `value` itself, one ulp either side, and `value` +- every offset (the side toward `inside`
// only, when a side is given: +1 above, -1 below).
inline std::vector<double> Near(double value, int side = 0) {
    std::vector<double> v = {value};
    if (side >= 0)
        v.push_back(std::nextafter(value, std::numeric_limits<double>::infinity()));
    if (side <= 0)
        v.push_back(std::nextafter(value, -std::numeric_limits<double>::infinity()));
    for (double d : SweepOffsets()) {
        if (side >= 0 && value + d != value)
            v.push_back(value + d);
        if (side <= 0 && value - d != value)
            v.push_back(value - d);
    }
    return v;
}

template <class T> std::vector<T> Join(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Latitudes near both poles (from inside) and about the equator.
inline std::vector<double> SingularLatitudes() {
    return Join(Join(Near(kSweepPi / 2, -1), Near(-kSweepPi / 2, +1)), Near(0.0));
}

// Longitudes near the central meridian `lon0`, near +-pi from it, and near 2pi (the top of the
// accepted range), kept inside [-pi, 2pi].
inline std::vector<double> SingularLongitudes(double lon0 = 0.0) {
    std::vector<double> v = Near(lon0);
    for (double x : Join(Near(lon0 + kSweepPi), Near(lon0 - kSweepPi)))
        v.push_back(x);
    for (double x : Near(2 * kSweepPi, -1))
        v.push_back(x);
    std::vector<double> kept;
    for (double x : v)
        if (x >= -kSweepPi && x <= 2 * kSweepPi)
            kept.push_back(x);
    return kept;
}

inline void AddCross(std::vector<SweepPoint>& out, const std::vector<double>& lats,
                     const std::vector<double>& lons) {
    for (double lat : lats)
        for (double lon : lons)
            out.push_back({lat, lon});
}

// The usual sweep: singular latitudes across a few ordinary longitudes, singular longitudes
// across a few ordinary latitudes, and the corners where both are singular (a coarser set).
inline std::vector<SweepPoint> StandardSweep(double lon0, const std::vector<double>& lats,
                                             const std::vector<double>& lons) {
    std::vector<SweepPoint> out;
    AddCross(out, SingularLatitudes(), lons);
    AddCross(out, lats, SingularLongitudes(lon0));
    const std::vector<double> corners = {0.0, 1e-300, 1e-15, 1e-12, 1e-8, 1e-5, 1e-3};
    std::vector<double> cornerLats, cornerLons;
    for (double d : corners) {
        cornerLats.push_back(kSweepPi / 2 - d);
        cornerLats.push_back(-kSweepPi / 2 + d);
        cornerLats.push_back(d);
        cornerLons.push_back(lon0 + d);
        cornerLons.push_back(lon0 - d);
        cornerLons.push_back(lon0 + kSweepPi - d);
    }
    AddCross(out, cornerLats, cornerLons);
    return out;
}

// The ordinary latitudes and longitudes that most cases cross their singular places with.
inline const std::vector<double>& OrdinaryLatitudes() {
    static const std::vector<double> lats = {-1.2, -0.4, 0.7, 1.5};
    return lats;
}
inline const std::vector<double>& OrdinaryLongitudes() {
    static const std::vector<double> lons = {-3.0, -1.0, 0.5, 2.0, 4.0};
    return lons;
}

inline std::vector<SweepPoint> StandardSweep(double lon0) {
    return StandardSweep(lon0, OrdinaryLatitudes(), OrdinaryLongitudes());
}

// Distance in metres between two points on the sphere of WGS-84's semi-major axis.
inline double GroundDistance(double lat1, double lon1, double lat2, double lon2) {
    const double s = std::sin((lat2 - lat1) / 2), t = std::sin((lon2 - lon1) / 2);
    const double h = s * s + std::cos(lat1) * std::cos(lat2) * t * t;
    return 2 * 6378137.0 * std::asin(std::sqrt(std::fmin(1.0, h)));
}

inline bool InWindow(const Window& w, double v) {
    return v >= w.min && v <= w.max;
}

// Checks one row by the rule; returns what is wrong, or an empty text.
inline std::string CheckSweepRow(const SingularCase& c, const SweepRow& r) {
    const ProjectionEntry& row = ProjectionTable[c.id - kFirstProjectionId];
    char text[400];
    const double kUnset = -7777.25;
    double e = kUnset, n = kUnset;
    const ProjectionError f = row.Forward(r.lat, r.lon, &e, &n);
    if (f & ~c.warnings) {
        std::snprintf(text, sizeof text, "forward(%.17g, %.17g) refused: %#x", r.lat, r.lon, f);
        return text;
    }
    if (!std::isfinite(e) || !std::isfinite(n) ||
        (f == 0 && (std::fabs(e - r.easting) > 1.0 || std::fabs(n - r.northing) > 1.0))) {
        std::snprintf(text, sizeof text,
                      "forward(%.17g, %.17g) = %#x (%.17g, %.17g), true (%.17g, %.17g)", r.lat,
                      r.lon, f, e, n, r.easting, r.northing);
        return text;
    }
    if (!r.inverse)
        return std::string();
    double lat = kUnset, lon = kUnset;
    const ProjectionError i = row.Inverse(r.easting, r.northing, &lat, &lon);
    if (i & ~c.warnings) {
        std::snprintf(text, sizeof text, "inverse(%.17g, %.17g) of (%.17g, %.17g) refused: %#x",
                      r.easting, r.northing, r.lat, r.lon, i);
        return text;
    }
    const bool inRange = std::isfinite(lat) && std::isfinite(lon) && lat >= -kSweepPi / 2 &&
                         lat <= kSweepPi / 2 && lon >= c.lonMin && lon <= c.lonMax;
    // A result tidied to 0 is compared with the true point tidied likewise (the true value may
    // lie a hair past the threshold that the computed one met).
    const double trueLat = lat == 0.0 && std::fabs(r.lat) < c.latitudeSnap + 1e-12 ? 0.0 : r.lat;
    const double trueLon =
        lon == 0.0 && std::fabs(std::remainder(r.lon, 2 * kSweepPi)) < c.longitudeSnap + 1e-12
            ? 0.0
            : r.lon;
    if (!inRange || (i == 0 && GroundDistance(lat, lon, trueLat, trueLon) > 1.0)) {
        std::snprintf(text, sizeof text,
                      "inverse(%.17g, %.17g) = %#x (%.17g, %.17g), true (%.17g, %.17g), %.3g m",
                      r.easting, r.northing, i, lat, lon, r.lat, r.lon,
                      GroundDistance(lat, lon, r.lat, r.lon));
        return text;
    }
    return std::string();
}

} // namespace geo_test
