// Exact evaluations of the azimuthal equidistant (101) and stereographic (122) forward on their
// sphere about the centre (0, 0), in __float128 (generator only).
#pragma once

#include "geo/projections.h"

#include <cmath>

extern "C" {
#include <quadmath.h>
}

namespace geo_test {

inline bool ExactAzimuthalForward(ProjectionId id, double lat, double lon, double* e, double* n) {
    if (id != 101 && id != 122)
        return false;
    typedef __float128 Q;
    const Q R = 6371007.1810824;
    double dlamD = lon; // wrapped as the modules wrap it
    if (dlamD > 3.14159265358979323846)
        dlamD -= 2 * 3.14159265358979323846;
    if (dlamD < -3.14159265358979323846)
        dlamD += 2 * 3.14159265358979323846;
    const Q phi = lat, dlam = dlamD;
    const Q cosZ = cosq(phi) * cosq(dlam);
    Q k;
    if (id == 101) {
        // The centre itself: within 1e-14 of its cosine, as the module tests it.
        if (std::fabs(std::fabs(std::cos(lat) * std::cos(dlamD)) - 1.0) < 1e-14) {
            *e = *n = 0.0;
            return true;
        }
        const Q z = acosq(cosZ);
        k = z / sinq(z);
    } else {
        k = 2 / (1 + cosZ);
    }
    *e = static_cast<double>(R * k * cosq(phi) * sinq(dlam));
    *n = static_cast<double>(R * k * sinq(phi));
    return true;
}

} // namespace geo_test
