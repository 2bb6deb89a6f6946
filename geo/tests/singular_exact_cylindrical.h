// Exact evaluation of the transverse cylindrical equal-area forward (124) on its ellipsoid, in
// __float128 (generator only). Its own formulas with its own series constants, rearranged so
// that nothing cancels next to the poles or 90 degrees from the central meridian: the
// co-latitudes of the authalic and the transverse latitudes are formed directly. Away from
// those places the straight formulas are evaluated as well and must agree.
#pragma once

#include "geo/projections.h"

#include <cstdio>
#include <cstdlib>

extern "C" {
#include <quadmath.h>
}

namespace geo_test {

inline bool ExactCylindricalForward(ProjectionId id, double lat, double lon, double* e, double* n) {
    if (id != 124)
        return false;
    typedef __float128 Q;
    const Q a = 6378137.0, es = 0.00669437999014138, ec = 0.081819190842622;
    const Q b1 = 0.0022392088624809, b2 = 2.8830839728915e-06, b3 = 5.0331826636906e-09;
    const Q c0 = 0.9983242984528, c1 = 0.0025146070605187, c2 = 2.6390465943377e-06,
            c3 = 3.4180460865959e-09;
    const Q halfPi = 2 * atanq(1);
    // The longitude as the module wraps it (one step of 2pi in doubles).
    double dlamD = lon;
    if (dlamD > 3.14159265358979323846)
        dlamD -= 2 * 3.14159265358979323846;
    if (dlamD < -3.14159265358979323846)
        dlamD += 2 * 3.14159265358979323846;
    const Q dlam = dlamD, phi = lat;
    const Q s = fabsq(sinq(phi));
    // qp - q(phi) and qp, with q(phi) = (1 - e^2)(s/(1 - e^2 s^2) + atanh(e s)/e):
    // qp - q = (1 - s)(1 + e^2 s)/(1 - e^2 s^2) + (1 - e^2)/e atanh(e (1 - s)/(1 - e^2 s)).
    const Q qp = (1 - es) * (1 / (1 - es) + atanhq(ec) / ec);
    const Q q = (1 - es) * (s / (1 - es * s * s) + atanhq(ec * s) / ec);
    const Q c = cosq(phi);
    const Q oneMinusS = c * c / (1 + s);
    const Q gap = oneMinusS * (1 + es * s) / (1 - es * s * s) +
                  (1 - es) / ec * atanhq(ec * oneMinusS / (1 - es * s));
    // sin and cos of the authalic latitude (its size); x = 1 at the pole itself.
    Q sinB = s < 0.5 ? q / qp : 1 - gap / qp;
    Q cosB = s < 0.5 ? sqrtq((1 - sinB) * (1 + sinB)) : sqrtq(gap / qp * (1 + sinB));
    if (lat == 1.5707963267948966 || lat == -1.5707963267948966) {
        sinB = 1;
        cosB = 0;
    }
    const Q cosL = cosq(dlam), sinL = sinq(dlam);
    // Co-latitude of the transverse latitude beta_c = atan(tan beta / cos dlam), and of phi_c.
    const Q chi = atan2q(cosB * fabsq(cosL), sinB);
    const Q psi = chi - b1 * sinq(2 * chi) + b2 * sinq(4 * chi) - b3 * sinq(6 * chi);
    const int sign = ((phi < 0) != (cosL < 0)) ? -1 : 1;
    const Q phiC = sign * (halfPi - psi);
    const Q ratio = chi > 0 ? sinq(psi) / sinq(chi) : 1; // cos phi_c / cos beta_c
    const Q w = sqrtq(1 - es * cosq(psi) * cosq(psi));
    const Q east = a * cosB * ratio * sinL / w;
    const Q north =
        a * (c0 * phiC - c1 * sinq(2 * phiC) + c2 * sinq(4 * phiC) - c3 * sinq(6 * phiC));
    // The straight formulas where they hold.
    if (fabsq(cosL) > 1e-6 && fabsq(fabsq(phi) - halfPi) > 1e-6) {
        const Q beta = asinq(q / qp) * (phi < 0 ? -1 : 1);
        const Q betaC = atanq(tanq(beta) / cosL);
        const Q phiC2 = betaC + b1 * sinq(2 * betaC) + b2 * sinq(4 * betaC) + b3 * sinq(6 * betaC);
        const Q sp = sinq(phiC2);
        const Q east2 =
            a * cosq(beta) * cosq(phiC2) * sinL / (cosq(betaC) * sqrtq(1 - es * sp * sp));
        const Q north2 =
            a * (c0 * phiC2 - c1 * sinq(2 * phiC2) + c2 * sinq(4 * phiC2) - c3 * sinq(6 * phiC2));
        if (fabsq(east2 - east) > 1e-9 || fabsq(north2 - north) > 1e-9) {
            std::fprintf(stderr, "124 exact forms disagree at %.17g, %.17g\n", lat, lon);
            std::abort();
        }
    }
    *e = static_cast<double>(east);
    *n = static_cast<double>(north);
    return true;
}

} // namespace geo_test
