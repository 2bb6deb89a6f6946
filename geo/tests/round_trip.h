// Forward then inverse over a grid of a conversion's valid area.
#pragma once

#include "geo/projections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace geo_test {

using ForwardFn = std::function<ProjectionError(double, double, double*, double*)>;
using InverseFn = std::function<ProjectionError(double, double, double*, double*)>;

// Steps through latitudes and longitudes (degrees) and checks that every point accepted by
// `inArea` converts and comes back within `tolerance` radians (the longitude scaled by cos lat).
inline void ExpectRoundTrips(const ForwardFn& forward, const InverseFn& inverse,
                             const std::function<bool(double, double)>& inArea, double tolerance,
                             double step = 3.7) {
    const double d = 3.14159265358979323846 / 180.0;
    int count = 0;
    for (double latDeg = -90.0; latDeg <= 90.0; latDeg += step) {
        for (double lonDeg = -180.0; lonDeg <= 180.0; lonDeg += step) {
            if (!inArea(latDeg, lonDeg))
                continue;
            const double lat = latDeg * d, lon = lonDeg * d;
            double e = 0, n = 0, lat2 = 0, lon2 = 0;
            ASSERT_EQ(forward(lat, lon, &e, &n) & ~0x4300u, 0u) << latDeg << ", " << lonDeg;
            ASSERT_EQ(inverse(e, n, &lat2, &lon2) & ~0x4300u, 0u) << latDeg << ", " << lonDeg;
            EXPECT_NEAR(lat2, lat, tolerance) << latDeg << ", " << lonDeg;
            double dl = std::fabs(lon2 - lon);
            if (dl > 3.14159265358979323846)
                dl = 2.0 * 3.14159265358979323846 - dl;
            EXPECT_LE(dl * std::cos(lat), tolerance) << latDeg << ", " << lonDeg;
            ++count;
        }
    }
    EXPECT_GT(count, 50);
}

inline ForwardFn Row(ProjectionId id) {
    return ProjectionTable[id - kFirstProjectionId].Forward;
}
inline InverseFn RowInverse(ProjectionId id) {
    return ProjectionTable[id - kFirstProjectionId].Inverse;
}

} // namespace geo_test
