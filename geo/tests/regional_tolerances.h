// Tolerances of conversions 100, 103, 110, 111, 116, 117, 119, 120 and 123 against PROJ, and the
// warning bits that come with results written; shared by the table and live comparisons.
#pragma once

#include "geo/projections.h"

#include <cmath>

namespace regional {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Warning bits that come with results written, by id.
inline ProjectionError Warnings(int id) {
    switch (id) {
    case 103:
    case 120:
        return 0x100;
    case 117:
        return 0x4000;
    case 123:
        return 0x200;
    default:
        return 0;
    }
}

struct Tolerance {
    double forward; // metres
    double inverse; // metres on the ground
};

// Closed forms (Albers, the Lambert cones, oblique Mercator, polar stereographic, the map grid's
// forward series) agree with PROJ to the rounding of their constants: 1e-5 m. Their inverse
// iterations stop at a last change of 1e-10 to 4.85e-10 rad (under 3 mm) and contract by about
// e^2 per pass, so the point left is well inside 1 mm; the map grid's two Newton passes likewise.
// The Cassini and polyconic meridian series end at e^6 (about 1 mm at high latitudes). Transverse
// Mercator and Cassini are series in the distance from the central meridian: their tolerance
// grows by band of that distance (degrees). Transverse Mercator's arc coefficients come from
// b = 6356752.3142 m, 0.045 mm short of the ellipsoid's, which alone makes 0.05 mm at 80 degrees.
inline Tolerance TolerancesFor(int id, double longitude) {
    const double band = std::fabs(longitude);
    switch (id) {
    case 123:
        if (band <= 3.0)
            return {1e-4, 1e-4};
        if (band <= 6.0)
            return {1e-3, 1e-3};
        return {2e-2, 3e-2}; // out to 9 degrees, where its warning starts
    case 103:
        if (band <= 2.0)
            return {2e-3, 1e-2};
        if (band <= 4.0)
            return {2e-3, 0.1}; // out to 4 degrees, where its warning starts
        if (band <= 6.0)
            return {2e-3, 0.6};
        if (band <= 8.0)
            return {2e-3, 2.5};
        return {2e-3, 8.0};
    case 120:
        // The meridian series ends at e^6; the inverse's Newton steps stop at 1e-12 rad.
        return {2e-3, 2e-3};
    default:
        return {1e-5, 1e-3};
    }
}

inline double GroundDistance(double lat1, double lon1, double lat2, double lon2) {
    const double dlon = std::remainder(lon1 - lon2, 2.0 * 3.14159265358979323846);
    return 6371000.0 * std::hypot(lat1 - lat2, dlon * std::cos(0.5 * (lat1 + lat2)));
}

} // namespace regional
