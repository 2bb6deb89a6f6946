// Conversions on the ellipsoid about a central meridian, resting on the meridian arc:
// 123 transverse Mercator (series to the eighth power of the longitude difference),
// 103 Cassini and 120 polyconic (the classical ellipsoidal formulas). Each keeps its own
// constant parameters; none has a setter.
#include "projection_common.h"

#include <cmath>

using namespace geo_detail;

namespace {

// Sines and cosines of 2phi to 8phi from sin phi and cos phi by the double- and sum-angle rules:
// one sine and cosine per evaluation of a meridian series instead of one sine per term.
struct MultipleAngles {
    double s2, c2, s4, c4, s6, c6, s8;
};

MultipleAngles Multiples(double s, double c) {
    MultipleAngles m;
    m.s2 = 2.0 * s * c;
    m.c2 = (c - s) * (c + s);
    m.s4 = 2.0 * m.s2 * m.c2;
    m.c4 = (m.c2 - m.s2) * (m.c2 + m.s2);
    m.s6 = m.s4 * m.c2 + m.c4 * m.s2;
    m.c6 = m.c4 * m.c2 - m.s4 * m.s2;
    m.s8 = 2.0 * m.s4 * m.c4;
    return m;
}

// sin and cos of phi + d from those of phi: by the Taylor series of sin d and 1 - cos d when d is
// small (their first dropped terms lie below 1e-18: d^9/9! and d^10/10! for |d| < 0.05, d^5/5! and
// d^6/6! for |d| < 1e-4, the size of every step after the first), else afresh from phi (the angle
// after the step).
inline void RotateBy(double d, double phi, double* s, double* c) {
    const double d2 = d * d;
    double sd, vd; // sin d, 1 - cos d
    if (std::fabs(d) < 1e-4) {
        sd = d - d * d2 * (1.0 / 6.0);
        vd = d2 * (0.5 - d2 * (1.0 / 24.0));
    } else if (std::fabs(d) < 0.05) {
        constexpr double k6 = 1.0 / 6.0, k20 = 1.0 / 20.0, k42 = 1.0 / 42.0;
        constexpr double k12 = 1.0 / 12.0, k30 = 1.0 / 30.0, k56 = 1.0 / 56.0;
        sd = d * (1.0 - d2 * k6 * (1.0 - d2 * k20 * (1.0 - d2 * k42)));
        vd = d2 * 0.5 * (1.0 - d2 * k12 * (1.0 - d2 * k30 * (1.0 - d2 * k56)));
    } else {
        *s = std::sin(phi);
        *c = std::cos(phi);
        return;
    }
    const double rotated = *s + (*c * sd - *s * vd);
    *c = *c - (*s * sd + *c * vd);
    *s = rotated;
}

// M(phi) = a (c0 phi - c1 sin 2phi + c2 sin 4phi - c3 sin 6phi), with s = sin phi, c = cos phi.
double MeridianDistance(double a, const MeridianSeries& k, double phi, const MultipleAngles& m) {
    return a * (k.c0 * phi - k.c1 * m.s2 + k.c2 * m.s4 - k.c3 * m.s6);
}

// ---------------------------------------------------------------------------------------
// 123 Transverse Mercator on WGS-84; the arc coefficients follow from a and b = 6356752.3142 m.
namespace tm {

constexpr double kA = kWgs84A;
constexpr double kB = 6356752.3142;
constexpr double kEs = kWgs84Es;
constexpr double kEps = (kA * kA - kB * kB) / (kB * kB); // second eccentricity squared
constexpr double kN = (kA - kB) / (kA + kB);
constexpr double kN2 = kN * kN, kN3 = kN2 * kN, kN4 = kN3 * kN, kN5 = kN4 * kN;
constexpr double kAp = kA * (1.0 - kN + 5.0 / 4.0 * (kN2 - kN3) + 81.0 / 64.0 * (kN4 - kN5));
constexpr double kBp = 3.0 * kA / 2.0 * (kN - kN2 + 7.0 / 8.0 * (kN3 - kN4) + 55.0 / 64.0 * kN5);
constexpr double kCp = 15.0 * kA / 16.0 * (kN2 - kN3 + 3.0 / 4.0 * (kN4 - kN5));
constexpr double kDp = 35.0 * kA / 48.0 * (kN3 - kN4 + 11.0 / 16.0 * kN5);
constexpr double kEp = 315.0 * kA / 512.0 * (kN4 - kN5);

constexpr bool Agrees(double value, double literal) {
    return (value - literal) / literal < 1e-13 && (literal - value) / literal < 1e-13;
}
static_assert(Agrees(kEps, 0.0067394967565869), "second eccentricity");
static_assert(Agrees(kAp, 6367449.1458008) && Agrees(kBp, 16038.508696861) &&
                  Agrees(kCp, 16.832613334334) && Agrees(kDp, 0.021984404273757) &&
                  Agrees(kEp, 3.1148371319283e-05),
              "meridian-arc coefficients");

constexpr double kScale = 1.0; // k0 on the central meridian
constexpr double kCentralMeridian = 0.0;
constexpr double kFalseEasting = 0.0;
constexpr double kFalseNorthing = 0.0;
constexpr double kDeltaEasting = 40000000.0;
constexpr double kDeltaNorthing = 40000000.0;

constexpr double kLatitudeLimit = 1.570621793869697;   // 89.99 degrees
constexpr double kWarnLongitude = 0.15707963267948966; // 9 degrees
// The inverse series' first term D/(nu1 cos phi1 k0) lies between the true longitude difference
// and its tangent (on the sphere; within 2e-8 of that on the ellipsoid): past tan 9 degrees, with
// a margin, the point lies past 9 degrees.
constexpr double kWarnFirstTerm = 0.15838444032453627 * (1.0 + 1e-7);

// M(phi) = ap phi - bp sin 2phi + cp sin 4phi - dp sin 6phi + ep sin 8phi
double Meridian(double phi, const MultipleAngles& m) {
    return kAp * phi - kBp * m.s2 + kCp * m.s4 - kDp * m.s6 + kEp * m.s8;
}
constexpr double kOriginMeridian = 0.0; // M(phi0), phi0 = 0

// nu(phi) = a / sqrt(1 - e^2 sin^2 phi), from s = sin phi
double PrimeVerticalRadius(double s) {
    return kA / std::sqrt(1.0 - kEs * s * s);
}

// rho(phi) = a (1 - e^2) / (1 - e^2 sin^2 phi)^(3/2), from s = sin phi
double MeridianRadius(double s) {
    const double w = 1.0 - kEs * s * s;
    return kA * (1.0 - kEs) / (w * std::sqrt(w));
}

// A point outside [0, 2pi) moved into it by one turn.
double IntoTurn(double angle) {
    return angle < 0.0 ? angle + kTwoPi : angle;
}

} // namespace tm

// ---------------------------------------------------------------------------------------
// 103 Cassini on WGS-84 (USGS formulas; meridian distance and footpoint series of e^2).
namespace cassini {

constexpr double kA = kWgs84A;
constexpr double kEs = kWgs84Es;
constexpr double kOneMinusEs = 0.99330562000986;
constexpr MeridianSeries kSeries = kWgs84Meridian;
constexpr FootpointSeries kFootpoint = kWgs84Footpoint;
constexpr double kM0 = 0.0; // meridian distance of the origin latitude (0)
constexpr double kCentralMeridian = 0.0;
constexpr double kFalseEasting = 0.0;
constexpr double kFalseNorthing = 0.0;
constexpr double kDeltaEasting = 20037508.4;
constexpr double kDeltaNorthing = 56575846.0 + 0.1;

constexpr double kWarnLongitude = 0.06981317007977318; // 4 degrees
// The inverse series' first term D/cos phi1 lies between the true longitude difference and its
// tangent (on the sphere): past tan 4 degrees, with a margin, the point lies past 4 degrees.
constexpr double kWarnFirstTerm = 0.06992681194351041 * (1.0 + 1e-7);
constexpr double kPoleBand = 1e-9; // a footpoint within 6.4 mm of a pole on the meridian is it

} // namespace cassini

// ---------------------------------------------------------------------------------------
// 120 Polyconic on WGS-84 (USGS formulas, same meridian series as Cassini).
namespace poly {

constexpr double kA = kWgs84A;
constexpr double kEs = kWgs84Es;
constexpr MeridianSeries kSeries = kWgs84Meridian;
constexpr double kM0 = 0.0;
constexpr double kCentralMeridian = 0.0;
constexpr double kFalseEasting = 0.0;
constexpr double kFalseNorthing = 0.0;
constexpr double kDeltaEasting = 20037509.0;
constexpr double kDeltaNorthing = 15348215.0;

constexpr double kStepTolerance = 1e-12;
constexpr double kPoleBand =
    1e-10;                      // within 0.64 mm of a pole the longitude is the central meridian
constexpr int kPassLimit = 100; // past every bisection of [0, pi/2] down to the tolerance

// The latitude of the point (x, aa) in units of a (x = E/a, aa = N/a; aa != 0) and its
// longitude difference. The point lies on the parallel of phi where
//   f(phi) = aa Ma C + (aa - Ma) - (Ma^2 + B) C / 2 = (aa - Ma) - C ((aa - Ma)^2 + x^2) / 2 = 0,
// Ma = M(phi)/a, C = sqrt(1 - e^2 sin^2 phi) tan phi, B = x^2 + aa^2 (the second form gathers
// the terms of the first, leaving no difference of nearly equal products). The parallels'
// circles are nested, so for aa > 0 f has one root in (0, pi/2), above which it is negative:
// Newton's steps with the true f', kept inside that bracket, and halving it where a step would
// leave it or shrinks too slowly, so that rounding noise near the root still ends the loop.
// South of the equator the figure is the mirror image.
double Latitude(double x, double aa, double* dlam) {
    const MeridianSeries& m = kSeries;
    const double a = std::fabs(aa);
    const double x2 = x * x;
    double lo = 0.0, hi = kHalfPi;
    double phi = a < 1.5 ? a : 1.5;
    double s = std::sin(phi), c = std::cos(phi);
    double cc = 0.0, u = 0.0, dcc = 0.0, mp = 0.0; // C, aa - Ma and their slopes, last evaluated
    double step = hi - lo, before = step, moved = 0.0;
    for (int pass = 0; pass < kPassLimit; ++pass) {
        moved = 0.0;
        const MultipleAngles k = Multiples(s, c);
        const double es2 = kEs * s * s;
        const double w = std::sqrt(1.0 - es2);
        const double inverseC = 1.0 / c;
        cc = w * s * inverseC;
        const double ma = m.c0 * phi - m.c1 * k.s2 + m.c2 * k.s4 - m.c3 * k.s6;
        mp = m.c0 - 2.0 * m.c1 * k.c2 + 4.0 * m.c2 * k.c4 - 6.0 * m.c3 * k.c6;
        u = a - ma;
        const double r = u * u + x2;
        const double f = u - 0.5 * cc * r;
        if (f == 0.0)
            break;
        (f > 0.0 ? lo : hi) = phi;
        // C' = W / cos^2 phi - e^2 sin^2 phi / W.
        dcc = w * inverseC * inverseC - es2 / w;
        const double fp = mp * (cc * u - 1.0) - 0.5 * dcc * r;
        const double newton = f / fp;
        const double last = before;
        before = step;
        double next = phi - newton;
        if (std::fabs(newton) <= kStepTolerance ||
            (next > lo && next < hi && std::fabs(2.0 * f) <= std::fabs(last * fp))) {
            step = newton;
        } else {
            next = 0.5 * (lo + hi);
            step = phi - next;
        }
        RotateBy(-step, next, &s, &c);
        phi = next;
        moved = step;
        if (std::fabs(step) <= kStepTolerance)
            break;
    }
    // C and aa - Ma carried to the last step's end (to first order: the step is at most 1e-12).
    cc -= dcc * moved;
    u += mp * moved;
    // sin theta = x C and cos theta = 1 - (aa - Ma) C on the parallel; theta = dlam sin phi.
    *dlam = phi > kHalfPi - kPoleBand ? 0.0 : std::atan2(x * cc, 1.0 - u * cc) / s;
    return aa < 0.0 ? -phi : phi;
}

} // namespace poly

} // namespace

// ---------------------------------------------------------------------------------------

ProjectionError TransverseMercatorForward(double latitude, double longitude, double* easting,
                                          double* northing) {
    using namespace tm;
    ProjectionError result = 0;
    if (OutsideRange(latitude, -kLatitudeLimit, kLatitudeLimit))
        result |= PROJ_ERROR_LATITUDE;
    // This module's own longitude test: within 90 degrees of the central meridian, on either
    // side of the 0/2pi seam (NaN fails both).
    if (longitude > kPi)
        longitude -= kTwoPi;
    if (OutsideWindow(longitude, kCentralMeridian, kHalfPi)) {
        const double l = IntoTurn(longitude);
        const double l0 = IntoTurn(kCentralMeridian);
        if (OutsideWindow(l, l0, kHalfPi))
            result |= PROJ_ERROR_LONGITUDE;
    }
    if (result)
        return result;

    double dlam = longitude - kCentralMeridian;
    if (std::fabs(dlam) > kWarnLongitude)
        result = 0x200;
    dlam = WrapOnce(dlam);
    if (std::fabs(dlam) < 2e-10)
        dlam = 0.0;

    const double s = std::sin(latitude);
    const double c = std::cos(latitude);
    const double t = s / c;
    const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const double eta = kEps * c * c;
    const double eta2 = eta * eta, eta3 = eta2 * eta, eta4 = eta3 * eta;
    const double nu = PrimeVerticalRadius(s);
    const double c2 = c * c, c3 = c2 * c, c5 = c3 * c2, c7 = c5 * c2;
    const double k = kScale;
    const double l2 = dlam * dlam;

    const double tn1 = nu * s * c * k / 2.0;
    const double tn2 = nu * s * c3 * k * (5.0 - t2 + 9.0 * eta + 4.0 * eta2) / 24.0;
    const double tn3 =
        nu * s * c5 * k *
        (61.0 - 58.0 * t2 + t4 + 270.0 * eta - 330.0 * t2 * eta + 445.0 * eta2 + 324.0 * eta3 -
         680.0 * t2 * eta2 + 88.0 * eta4 - 600.0 * t2 * eta3 - 192.0 * t2 * eta4) /
        720.0;
    const double tn4 = nu * s * c7 * k * (1385.0 - 3111.0 * t2 + 543.0 * t4 - t6) / 40320.0;
    const double n = kFalseNorthing + k * (Meridian(latitude, Multiples(s, c)) - kOriginMeridian) +
                     l2 * (tn1 + l2 * (tn2 + l2 * (tn3 + l2 * tn4)));

    const double te1 = nu * c * k;
    const double te2 = nu * c3 * k * (1.0 - t2 + eta) / 6.0;
    const double te3 = nu * c5 * k *
                       (5.0 - 18.0 * t2 + t4 + 14.0 * eta - 58.0 * t2 * eta + 13.0 * eta2 +
                        4.0 * eta3 - 64.0 * t2 * eta2 - 24.0 * t2 * eta3) /
                       120.0;
    const double te4 = nu * c7 * k * (61.0 - 479.0 * t2 + 179.0 * t4 - t6) / 5040.0;
    const double e = kFalseEasting + dlam * (te1 + l2 * (te2 + l2 * (te3 + l2 * te4)));

    *easting = e;
    *northing = n;
    return result;
}

ProjectionError TransverseMercatorInverse(double easting, double northing, double* latitude,
                                          double* longitude) {
    using namespace tm;
    const ProjectionError bits =
        CheckGrid(easting, northing, kFalseEasting, kDeltaEasting, kFalseNorthing, kDeltaNorthing);
    if (bits)
        return bits;

    const double k = kScale;
    const double mt = kOriginMeridian + (northing - kFalseNorthing) / k;

    // Footpoint latitude: a fixed five passes of refinement, phi1 += (Mt - M(phi1))/rho(phi1).
    // The steps are Newton's and small, so the sine and cosine follow each by rotation.
    constexpr double kInverseRho0 = 1.0 / (kA * (1.0 - kEs));
    double phi1 = mt / MeridianRadius(0.0);
    double s = std::sin(phi1), c = std::cos(phi1);
    for (int pass = 0; pass < 5; ++pass) {
        const double w = 1.0 - kEs * s * s;
        const double step =
            (mt - Meridian(phi1, Multiples(s, c))) * (w * std::sqrt(w)) * kInverseRho0;
        phi1 += step;
        RotateBy(step, phi1, &s, &c);
    }

    // 1/nu1 = sqrt(1 - e^2 sin^2 phi1)/a and 1/rho1 = (1 - e^2 sin^2 phi1)^(3/2)/(a (1 - e^2)).
    const double wf = 1.0 - kEs * s * s;
    const double inverseNu = std::sqrt(wf) * (1.0 / kA);
    const double inverseRho = wf * std::sqrt(wf) * kInverseRho0;
    const double inverseC = 1.0 / c;
    const double t = s * inverseC;
    const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const double eta = kEps * c * c;
    const double eta2 = eta * eta, eta3 = eta2 * eta, eta4 = eta3 * eta;
    double d = easting - kFalseEasting;
    if (std::fabs(d) < 0.0001)
        d = 0.0;
    const double d2 = d * d;
    // Each term's denominator is the previous one's times (nu1 k)^2.
    const double w = inverseNu * inverseNu / (k * k);
    const double w2 = w * w, w3 = w2 * w;
    const double u = t * inverseRho * inverseNu / (k * k);

    const double p1 = u * 0.5;
    const double p2 = u * w * (5.0 + 3.0 * t2 + eta - 4.0 * eta2 - 9.0 * t2 * eta) * (1.0 / 24.0);
    const double p3 = u * w2 *
                      (61.0 + 90.0 * t2 + 46.0 * eta + 45.0 * t4 - 252.0 * t2 * eta - 3.0 * eta2 +
                       100.0 * eta3 - 66.0 * t2 * eta2 - 90.0 * t4 * eta + 88.0 * eta4 +
                       225.0 * t4 * eta2 + 84.0 * t2 * eta3 - 192.0 * t2 * eta4) *
                      (1.0 / 720.0);
    const double p4 = u * w3 * (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6) * (1.0 / 40320.0);
    double phi = phi1 - d2 * (p1 - d2 * (p2 - d2 * (p3 - d2 * p4)));

    const double q1 = inverseNu * inverseC / k;
    const double q2 = q1 * w * (1.0 + 2.0 * t2 + eta) * (1.0 / 6.0);
    const double q3 = q1 * w2 *
                      (5.0 + 6.0 * eta + 28.0 * t2 - 3.0 * eta2 + 8.0 * t2 * eta + 24.0 * t4 -
                       4.0 * eta3 + 4.0 * t2 * eta2 + 24.0 * t2 * eta3) *
                      (1.0 / 120.0);
    const double q4 = q1 * w3 * (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6) * (1.0 / 5040.0);
    const double dlam = d * (q1 - d2 * (q2 - d2 * (q3 - d2 * q4)));
    double lambda = kCentralMeridian + dlam;

    // Far outside the series' reach the values can overflow: refuse rather than fold them.
    if (!std::isfinite(phi) || !std::isfinite(lambda))
        return PROJ_ERROR_EASTING | PROJ_ERROR_NORTHING;

    // Fold the latitude back into [-pi/2, pi/2], each fold moving the longitude by pi. Two
    // folds (one over each pole) take 2pi off the latitude and leave the longitude where it
    // was, so whole turns come off first and at most two folds remain.
    if (std::fabs(phi) > kPi)
        phi = std::remainder(phi, kTwoPi);
    while (phi > kHalfPi || phi < -kHalfPi) {
        phi = phi > kHalfPi ? kPi - phi : -(phi + kPi);
        lambda += kPi;
        if (lambda > kPi)
            lambda -= kTwoPi;
    }

    // One step only: a longitude between pi and 2pi is returned as it is.
    if (lambda > kTwoPi)
        lambda -= kTwoPi;
    if (lambda < -kPi)
        lambda += kTwoPi;
    // A series far beyond its reach (warned of below) can leave whole turns more.
    if (lambda > kTwoPi || lambda < -kPi)
        lambda = std::remainder(lambda, kTwoPi);

    // Near the poles the series diverges and its longitude may come back small: its first term,
    // which does not, is tested too.
    const double first = d * q1;
    *latitude = phi;
    *longitude = lambda;
    return std::fabs(dlam) > kWarnLongitude || std::fabs(first) > kWarnFirstTerm ? 0x200 : 0;
}

// ---------------------------------------------------------------------------------------

ProjectionError CassiniForward(double latitude, double longitude, double* easting,
                               double* northing) {
    using namespace cassini;
    ProjectionError result = CheckGeodetic(latitude, longitude);
    if (result)
        return result;

    double dlam = longitude - kCentralMeridian;
    if (std::fabs(dlam) > kWarnLongitude)
        result = 0x100;
    dlam = WrapOnce(dlam);

    const double s = std::sin(latitude);
    const double c = std::cos(latitude);
    const double tanphi = s / c;
    const double nu = kA / std::sqrt(1.0 - kEs * s * s);
    const double tt = tanphi * tanphi;
    const double a1 = dlam * c;
    const double a2 = a1 * a1, a3 = a2 * a1, a4 = a2 * a2, a5 = a4 * a1;
    const double cc = kEs * c * c / kOneMinusEs;
    const double m = MeridianDistance(kA, kSeries, latitude, Multiples(s, c));

    *easting = kFalseEasting + nu * (a1 - tt * a3 / 6.0 - (8.0 - tt + 8.0 * cc) * tt * a5 / 120.0);
    *northing =
        kFalseNorthing + m - kM0 + nu * tanphi * (a2 / 2.0 + (5.0 - tt + 6.0 * cc) * a4 / 24.0);
    return result;
}

ProjectionError CassiniInverse(double easting, double northing, double* latitude,
                               double* longitude) {
    using namespace cassini;
    const ProjectionError bits =
        CheckGrid(easting, northing, kFalseEasting, kDeltaEasting, kFalseNorthing, kDeltaNorthing);
    if (bits)
        return bits;

    const double m1 = kM0 + (northing - kFalseNorthing);
    double phi1 = FootpointLatitude(kA, kSeries.c0, kFootpoint, m1);
    // The window reaches past both poles and round again: whole turns of the meridian off (the
    // footpoint series less its argument has a period of pi).
    if (std::fabs(phi1) > kPi)
        phi1 = std::remainder(phi1, kTwoPi);

    double phi, lambda;
    ProjectionError result = 0;
    if (easting == kFalseEasting && std::fabs(std::fabs(phi1) - kHalfPi) < kPoleBand) {
        phi = phi1 > 0.0 ? kHalfPi : -kHalfPi;
        lambda = kCentralMeridian;
    } else {
        const double t = std::tan(phi1);
        const double t1 = t * t;
        const double s = std::sin(phi1);
        const double w = std::sqrt(1.0 - kEs * s * s);
        const double nu1 = kA / w;
        const double rho1 = nu1 * kOneMinusEs / (w * w);
        const double d = (easting - kFalseEasting) / nu1;
        const double d2 = d * d, d3 = d2 * d, d4 = d2 * d2, d5 = d4 * d;
        const double inverseCos = 1.0 / std::cos(phi1);
        phi = phi1 - (nu1 * t / rho1) * (d2 / 2.0 - (1.0 + 3.0 * t1) * d4 / 24.0);
        const double dlam = (d - t1 * d3 / 3.0 + (1.0 + 3.0 * t1) * t1 * d5 / 15.0) * inverseCos;
        lambda = kCentralMeridian + dlam;
        // Near the poles the series diverges and its longitude may come back small: its first
        // term, which does not, is tested too.
        if (!(std::fabs(dlam) <= kWarnLongitude && std::fabs(d * inverseCos) <= kWarnFirstTerm))
            result = 0x100;
        // A footpoint past a pole carries the point over it to the far side of the meridian.
        if (std::fabs(phi) > kPi)
            phi = std::remainder(phi, kTwoPi);
        if (phi > kHalfPi || phi < -kHalfPi) {
            phi = phi > 0.0 ? kPi - phi : -kPi - phi;
            lambda += kPi;
        }
        ClampGeodetic(&phi, &lambda);
    }

    *latitude = phi;
    *longitude = lambda;
    if (std::fabs(lambda - kCentralMeridian) > kWarnLongitude)
        result = 0x100;
    return result;
}

// ---------------------------------------------------------------------------------------

ProjectionError PolyconicForward(double latitude, double longitude, double* easting,
                                 double* northing) {
    using namespace poly;
    ProjectionError result = CheckGeodetic(latitude, longitude);
    if (result)
        return result;

    double dlam = longitude - kCentralMeridian;
    if (std::fabs(dlam) > kHalfPi)
        result = 0x100;
    dlam = WrapOnce(dlam);

    if (latitude == 0.0) {
        *easting = kFalseEasting + kA * dlam;
        *northing = kFalseNorthing - kM0;
        return result;
    }
    // K sin theta and K (1 - cos theta), K = nu cos phi / sin phi, theta = dlam sin phi, with
    // K theta = nu cos phi dlam taken out: no division by sin phi, which may be a denormal.
    const double s = std::sin(latitude);
    const double c = std::cos(latitude);
    const double nu = kA / std::sqrt(1.0 - kEs * s * s);
    const double ktheta = nu * c * dlam;
    const double theta = dlam * s;
    double sinc = 1.0, versc = 0.0; // sin theta / theta, (1 - cos theta) / theta
    if (theta != 0.0) {
        const double st = std::sin(theta), ct = std::cos(theta);
        sinc = st / theta;
        versc = (ct > 0.0 ? st * st / (1.0 + ct) : 1.0 - ct) / theta;
    }
    *easting = kFalseEasting + ktheta * sinc;
    *northing = kFalseNorthing + MeridianDistance(kA, kSeries, latitude, Multiples(s, c)) - kM0 +
                ktheta * versc;
    return result;
}

ProjectionError PolyconicInverse(double easting, double northing, double* latitude,
                                 double* longitude) {
    using namespace poly;
    const ProjectionError bits =
        CheckGrid(easting, northing, kFalseEasting, kDeltaEasting, kFalseNorthing, kDeltaNorthing);
    if (bits)
        return bits;

    const double dy = northing - kFalseNorthing;
    const double x = (easting - kFalseEasting) / kA;
    double phi, lambda;
    if (dy > -kM0 - 1.0 && dy < -kM0 + 1.0) {
        phi = 0.0;
        lambda = kCentralMeridian + x;
    } else {
        phi = Latitude(x, (kM0 + dy) / kA, &lambda);
        lambda += kCentralMeridian;
    }
    *latitude = phi;
    *longitude = Limit(WrapOnce(lambda), -kPi, kPi);
    return 0;
}
