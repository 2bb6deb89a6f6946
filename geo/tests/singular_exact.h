// Exact evaluations of a conversion's own formulas, for the cases where PROJ itself is
// inexact near a singular place (generator only; may use __float128).
#pragma once

#include "geo/projections.h"
#include "singular_exact_azimuthal.h"
#include "singular_exact_cylindrical.h"

#include <quadmath.h>

namespace geo_test {

namespace exact {

using Quad = __float128;

// From text: the Q literal suffix needs GNU extensions.
inline Quad Q(const char* text) {
    return strtoflt128(text, nullptr);
}

const Quad kPi = Q("3.14159265358979323846264338327950288");
const Quad kSphereRadius = Q("6371007.1810824");

// The longitude referred to the meridian 0 and wrapped by one step of 2pi.
inline Quad Dlam(double lon) {
    Quad d = lon;
    if (d > kPi)
        d -= 2 * kPi;
    if (d < -kPi)
        d += 2 * kPi;
    return d;
}

// The root of an increasing f on [lo, hi], by bisection down to the last bit.
template <typename F> Quad Bisect(F f, Quad lo, Quad hi) {
    for (int i = 0; i < 240 && lo < hi; ++i) {
        const Quad mid = (lo + hi) / 2;
        if (mid <= lo || mid >= hi)
            break;
        if (f(mid) < 0)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

// Van der Grinten's quadratic roots in 113 bits. Each root is taken in its conjugate form,
// x = piR (G^2 - P^2)/(A (G - P^2) - sqrt(D)) and y = piR ((2G - 1) A^2 + G^2)/(PQ + A sqrt(V)),
// which equals the written one and adds only terms of one sign (G - P^2 <= 0); and sin + cos - 1
// is s (1 + c - s)/(1 + c). Near the meridian and the equator the written forms cancel in any
// fixed precision (their A^4 and A^2 P^4 terms).
inline void VanDerGrinten(double lat, double lon, double* e, double* n) {
    const Quad R = kSphereRadius, piR = kPi * kSphereRadius;
    const Quad dlam = Dlam(lon);
    const Quad phi = lat;
    if (phi == 0) {
        *e = static_cast<double>(R * dlam);
        *n = 0;
        return;
    }
    Quad s = fabsq(2 * phi / kPi);
    if (s > 1)
        s = 1;
    const Quad theta = asinq(s);
    const Quad c = cosq(theta);
    if (dlam == 0 || s == 1) {
        const Quad y = piR * tanq(theta / 2);
        *e = 0;
        *n = static_cast<double>(phi < 0 ? -y : y);
        return;
    }
    const Quad A = fabsq(kPi / dlam - dlam / kPi) / 2;
    const Quad G = c * (1 + c) / (s * (1 + c - s));
    const Quad P = G * (2 / s - 1);
    const Quad A2 = A * A, P2 = P * P, Q = A2 + G;
    const Quad K = G - P2;
    const Quad D = A2 * K * K - (P2 + A2) * (G * G - P2);
    const Quad V = A2 * (P2 + 1 - 2 * G) + P2 - G * G; // (A^2 + 1)(P^2 + A^2) - Q^2
    Quad x = piR * (G * G - P2) / (A * K - sqrtq(D));
    Quad y = piR * ((2 * G - 1) * A2 + G * G) / (P * Q + A * sqrtq(V));
    if (dlam < 0)
        x = -x;
    if (phi < 0)
        y = -y;
    *e = static_cast<double>(x);
    *n = static_cast<double>(y);
}

// theta' + sin theta' = pi sin phi.
inline void Mollweide(double lat, double lon, double* e, double* n) {
    const Quad target = kPi * sinq(Quad(lat));
    const Quad thetaP = Bisect([&](Quad t) { return t + sinq(t) - target; }, -kPi, kPi);
    const Quad sqrt2R = Q("9009964.7614632"), sqrt8R = Q("18019929.522926");
    *e = static_cast<double>(sqrt8R / kPi * Dlam(lon) * cosq(thetaP / 2));
    *n = static_cast<double>(sqrt2R * sinq(thetaP / 2));
}

// theta + sin theta cos theta + 2 sin theta = (2 + pi/2) sin phi.
inline void EckertIV(double lat, double lon, double* e, double* n) {
    const Quad target = (2 + kPi / 2) * sinq(Quad(lat));
    const Quad theta = Bisect([&](Quad t) { return t + sinq(t) * cosq(t) + 2 * sinq(t) - target; },
                              -kPi / 2, kPi / 2);
    const Quad Ra0 = Q("2690082.6043273"), Ra1 = Q("8451143.5741087");
    *e = static_cast<double>(Ra0 * Dlam(lon) * (1 + cosq(theta)));
    *n = static_cast<double>(Ra1 * sinq(theta));
}

// theta + sin theta = (1 + pi/2) sin phi.
inline void EckertVI(double lat, double lon, double* e, double* n) {
    const Quad target = (1 + kPi / 2) * sinq(Quad(lat));
    const Quad theta = Bisect([&](Quad t) { return t + sinq(t) - target; }, -kPi / 2, kPi / 2);
    const Quad K = Q("2809695.5356062");
    *e = static_cast<double>(K * Dlam(lon) * (1 + cosq(theta)));
    *n = static_cast<double>(2 * K * theta);
}

} // namespace exact

// Writes the true forward image of (lat, lon) for `id`; false when `id` has no exact form.
inline bool ExactForward(ProjectionId id, double lat, double lon, double* e, double* n) {
    if (ExactCylindricalForward(id, lat, lon, e, n) || ExactAzimuthalForward(id, lat, lon, e, n))
        return true;
    switch (id) {
    case 105:
        exact::EckertIV(lat, lon, e, n);
        return true;
    case 106:
        exact::EckertVI(lat, lon, e, n);
        return true;
    case 109:
        exact::VanDerGrinten(lat, lon, e, n);
        return true;
    case 114:
        exact::Mollweide(lat, lon, e, n);
        return true;
    default:
        return false;
    }
}

} // namespace geo_test
