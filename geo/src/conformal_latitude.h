// The latitude whose conformal-latitude function t(phi) has a given value, by the fixed-point
// passes phi = pi/2 - 2 atan(t ((1 - e sin phi)/(1 + e sin phi))^(e/2)) from the sphere's
// phi = pi/2 - 2 atan(t), the previous value starting at 0. Private to geo/.
#pragma once

#include "projection_common.h"

#include <cmath>

namespace geo_detail {

// ((1 - es)/(1 + es))^(e/2) for |es| <= e <= 0.09 (flattenings up to 1/250), as exp(y) with
// y = -e atanh(es), |y| < 0.0081: atanh(es)/es by its series to es^12 and exp by its Taylor
// series to y^6, each split in halves that run side by side. Their first dropped terms change the
// factor by less than 2e-18: the same value as the power to the last bits, at a fraction of its
// cost.
inline double ConformalFactor(double halfE, double es) {
    const double z = es * es, z2 = z * z, z4 = z2 * z2;
    const double a = (1.0 + z * (1.0 / 3.0)) + z2 * (1.0 / 5.0 + z * (1.0 / 7.0)) +
                     z4 * ((1.0 / 9.0 + z * (1.0 / 11.0)) + z2 * (1.0 / 13.0));
    const double y = -2.0 * halfE * es * a;
    const double y2 = y * y, y4 = y2 * y2;
    return (1.0 + y) + y2 * (0.5 + y * (1.0 / 6.0)) +
           y4 * ((1.0 / 24.0 + y * (1.0 / 120.0)) + y2 * (1.0 / 720.0));
}

// Runs passes while the last one changed phi by more than `tolerance` and, when `passLimit` is
// positive, until passLimit passes have run. Returns false when the limit was used up (whatever
// the last pass's change), true otherwise; *phi is written either way.
//
// The passes work on x = tan(pi/4 - phi/2): sin phi = (1 - x^2)/(1 + x^2), and the change of phi
// between x0 and x is 2 atan((x0 - x)/(1 + x0 x)), which exceeds the tolerance exactly when
// |x0 - x|/(1 + x0 x) exceeds tan(tolerance/2), the same as tolerance/2 for tolerances this
// small. So a pass costs a few products, and only the result one arc tangent.
inline bool ConformalLatitude(double t, double e, double halfE, double tolerance, int passLimit,
                              double* phi) {
    const double halfTolerance = 0.5 * tolerance;
    double x = t;
    double previous = 1.0; // phi = 0
    int counter = passLimit;
    while (std::fabs(previous - x) > halfTolerance * (1.0 + previous * x) &&
           (passLimit <= 0 || counter != 0)) {
        previous = x;
        const double es = e * (1.0 - x * x) / (1.0 + x * x);
        x = t * ConformalFactor(halfE, es);
        --counter;
    }
    *phi = kHalfPi - 2.0 * std::atan(x);
    return passLimit <= 0 || counter != 0;
}

} // namespace geo_detail
