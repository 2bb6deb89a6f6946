// Conic conversions on WGS-84: 100 Albers equal-area, 110 Lambert conformal with one standard
// parallel (the library's only settable parameters), 111 Lambert conformal with two standard
// parallels (run as its equivalent one-parallel cone through 110) and 115, a thin wrapper over
// 111. Calls of 110, 111, 115 and SetLambertConic1Parameters share 110's statics and must be
// serialised by their callers.
#include "conformal_latitude.h"
#include "projection_common.h"

#include <cmath>
#include <limits>

using namespace geo_detail;

namespace {

double Square(double x) {
    return x * x;
}

// cos phi, beyond 45 degrees as the sine of the exact complement: to the last bits next to the
// poles, where some libraries' cosines keep only the bits of their own pi.
double CosLatitude(double phi) {
    return std::fabs(phi) > 0.25 * kPi ? std::sin(CoAngle(phi)) : std::cos(phi);
}

// m(phi) = cos phi / sqrt(1 - e^2 sin^2 phi)
double ConicM(double e, double phi) {
    const double es = e * std::sin(phi);
    return CosLatitude(phi) / std::sqrt(1.0 - es * es);
}

// t(phi) = tan(pi/4 - phi/2) / ((1 - e sin phi)/(1 + e sin phi))^(e/2), the tangent taken as
// cos phi/(1 + sin phi) or (1 - sin phi)/cos phi: exact to the last bits next to either pole,
// where the tangent's argument would lie within rounding of 0 or pi/2.
double ConicT(double e, double halfE, double phi) {
    const double s = std::sin(phi), c = CosLatitude(phi);
    const double tangent = s >= 0.0 ? c / (1.0 + s) : (1.0 - s) / c;
    return tangent / ConformalFactor(halfE, e * s);
}

// ---------------------------------------------------------------------------------------
// 100 Albers: standard parallels 40 and 50 degrees, origin latitude 45, derived once:
//   q(phi) = (1 - e^2)(sin phi/(1 - e^2 sin^2 phi) - ln((1 - e sin phi)/(1 + e sin phi))/(2e)),
//   n = (m1^2 - m2^2)/(q2 - q1), C = m1^2 + n q1, rho0 = a sqrt(C - n q(phi0))/n.
namespace albers {

constexpr double kA = kWgs84A;
constexpr double kE = 0.08181919084262188;
constexpr double kN = 0.7044399870175609;
constexpr double kC = 1.4896626908850386;
constexpr double kRho0 = 6388749.339106303;
constexpr double kAOverN = 9054194.988282232;
constexpr double kOneMinusEs = 0.9933056200098587;
constexpr double kTwoE = 0.16363838168524375;
constexpr double kCentralMeridian = 0.0;
constexpr double kFalseEasting = 0.0;
constexpr double kFalseNorthing = 0.0;
constexpr double kDeltaEasting = 40000000.0;
constexpr double kDeltaNorthing = 40000000.0;

// q at the poles, qc = 1 - ((1 - e^2)/(2e)) ln((1 - e)/(1 + e)), and the radii of the poles'
// arcs as the forward computes them.
const double kQc = 1.0 - (kOneMinusEs / kTwoE) * std::log((1.0 - kE) / (1.0 + kE));
double PoleRadius(double s) {
    const double es = kE * s;
    const double q =
        kOneMinusEs * (s / (1.0 - es * es) - std::log((1.0 - es) / (1.0 + es)) / kTwoE);
    return kAOverN * std::sqrt(kC - kN * q);
}
const double kRhoNorth = PoleRadius(1.0);
const double kRhoSouth = PoleRadius(-1.0);

// q(pi/2) - q(pi/2 - chi), with s = cos chi and 1 - s = sin^2 chi/(1 + s), and its derivative
// 2 (1 - e^2) sin chi/(1 - e^2 s^2)^2.
double PolarDeficit(double chi, double* slope) {
    const double s = std::cos(chi), c = std::sin(chi);
    const double es2 = 1.0 - kOneMinusEs; // e^2
    const double w = 1.0 - es2 * s * s;
    *slope = 2.0 * kOneMinusEs * c / (w * w);
    return AuthalicPolarGap(s, c * c / (1.0 + s), kE, es2);
}

} // namespace albers

// ---------------------------------------------------------------------------------------
// 110 Lambert conformal conic, one standard parallel. The initial values are those that the
// setter derives from a = 6378137, f = 1/298.257223563, phi0 = 45 degrees, k0 = 1.
struct Cone {
    double a, f, originLatitude, scale, centralMeridian, falseEasting, falseNorthing;
    double e, halfE, n, t0, rho0, rhoOrigin; // derived
    bool nearlyFlat;                         // |n| < 1e-3: rho within a hair of rho0 over the map
};
Cone cone = {
    kWgs84A,             // a
    kWgs84F,             // f
    0.7853981633974483,  // origin latitude, 45 degrees
    1.0,                 // k0
    0.0,                 // central meridian
    0.0,                 // false easting
    0.0,                 // false northing
    0.08181919084262188, // e
    0.04090959542131094, // e/2
    0.7071067811865475,  // n = sin phi0
    0.4161811513897423,  // t0 = t(phi0)
    6388838.290121149,   // rho0 = a k0 m(phi0)/n
    6388838.290121149,   // the radius at the origin latitude, equal to rho0
    false,               // |n| < 1e-3
};

namespace lambert1 {
constexpr double kDeltaEasting = 40000000.0;
constexpr double kDeltaNorthing = 40000000.0;
constexpr double kMaxOriginLatitude = 1.5707914786580854; // 90 degrees less one arc-second
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kMinNormal = std::numeric_limits<double>::min();
} // namespace lambert1

// ---------------------------------------------------------------------------------------
// 111 Lambert conformal conic, two standard parallels (40 and 50 degrees, origin latitude 45),
// kept as its equivalent one-parallel cone:
//   n = (ln m1 - ln m2)/(ln t1 - ln t2), phi0' = asin n, k0' = m1 (t(phi0')/t1)^n / m(phi0'),
//   FN' = FN + rho(45) - rho(phi0') with rho(phi) = a F t(phi)^n, F = m1/(n t1^n).
namespace lambert2 {

constexpr double kA = kWgs84A;
constexpr double kF = kWgs84F;
constexpr double kOriginLatitude = 0.786691540421928;
constexpr double kScale = 0.9962042474518141;
constexpr double kFalseNorthing = 8204.221443849616;
constexpr double kCentralMeridian = 0.0;
constexpr double kFalseEasting = 0.0;
constexpr double kDeltaEasting = 40000000.0;
constexpr double kDeltaNorthing = 40000000.0;

} // namespace lambert2

// 115 Modified Lambert conic: its own window; everything else is 111's.
namespace modified {

constexpr double kFalseEasting = 0.0;
constexpr double kFalseNorthing = 0.0;
constexpr double kDeltaEasting = 40000000.0;
constexpr double kDeltaNorthing = 40000000.0;

} // namespace modified

} // namespace

// ---------------------------------------------------------------------------------------

ProjectionError AlbersForward(double latitude, double longitude, double* easting,
                              double* northing) {
    using namespace albers;
    const ProjectionError bits = CheckGeodetic(latitude, longitude);
    if (bits)
        return bits;

    const double dlam = ReferToMeridian(longitude, kCentralMeridian);
    const double s = std::sin(latitude);
    const double es = kE * s;
    const double q =
        kOneMinusEs * (s / (1.0 - es * es) - std::log((1.0 - es) / (1.0 + es)) / kTwoE);
    const double rho = kN * q <= kC ? kAOverN * std::sqrt(kC - kN * q) : 0.0;
    const double theta = kN * dlam;
    *easting = kFalseEasting + rho * std::sin(theta);
    *northing = kFalseNorthing + kRho0 - rho * std::cos(theta);
    return 0;
}

ProjectionError AlbersInverse(double easting, double northing, double* latitude,
                              double* longitude) {
    using namespace albers;
    const ProjectionError bits =
        CheckGrid(easting, northing, kFalseEasting, kDeltaEasting, kFalseNorthing, kDeltaNorthing);
    if (bits)
        return bits;

    double dx = easting - kFalseEasting;
    double dy = kRho0 - (northing - kFalseNorthing);
    double rho = std::sqrt(dx * dx + dy * dy);
    if (kN < 0.0) {
        rho = -rho;
        dx = -dx;
        dy = -dy;
    }
    const double theta = rho != 0.0 ? std::atan2(dx, dy) : 0.0;
    const double rn = rho * kN;
    const double q = (kC - rn * rn / (kA * kA)) / kN;

    double phi;
    if (std::fabs(q) >= kQc - 1e-6) {
        // Within about 1e-3 rad of a pole, or inside a pole's arc (off the map: the pole).
        // qc - |q| from the radii, exactly: (rho^2 - rhoPole^2) n/a^2 with the sign that makes
        // it grow away from the pole.
        const double r = std::fabs(rho);
        const double deficit = q >= 0.0 ? (r - kRhoNorth) * (r + kRhoNorth) * kN / (kA * kA)
                                        : (kRhoSouth - r) * (kRhoSouth + r) * kN / (kA * kA);
        double chi = 0.0;
        // Below 1e-14 (0.64 m from the pole) the rounding of the pole's own image.
        if (deficit > 1e-14) {
            // Newton's method on the distance from the pole, from its limit chi^2/(1 - e^2).
            chi = std::sqrt(deficit * kOneMinusEs);
            double step = 1.0;
            int passes = 30;
            while (std::fabs(step) > 4.85e-10 && passes != 0) {
                double slope;
                step = (PolarDeficit(chi, &slope) - deficit) / slope;
                chi -= step;
                --passes;
            }
            if (passes == 0)
                return PROJ_ERROR_NORTHING;
        }
        phi = q >= 0.0 ? kHalfPi - chi : chi - kHalfPi;
    } else {
        phi = std::asin(0.5 * q);
        if (kE >= 1e-10) {
            double step = 1.0;
            int passes = 30;
            while (std::fabs(step) > 4.85e-10 && passes != 0) {
                const double s = std::sin(phi);
                const double es = kE * s;
                const double w = 1.0 - es * es;
                step = (w * w / (2.0 * std::cos(phi))) *
                       (q / kOneMinusEs - s / w + std::log((1.0 - es) / (1.0 + es)) / kTwoE);
                phi += step;
                --passes;
            }
            if (passes == 0)
                return PROJ_ERROR_NORTHING;
            phi = Limit(phi, -kHalfPi, kHalfPi);
        }
    }
    double lambda = theta / kN + kCentralMeridian;
    lambda = Limit(WrapOnce(lambda), -kPi, kPi);
    *latitude = phi;
    *longitude = lambda;
    return 0;
}

// ---------------------------------------------------------------------------------------

ProjectionError SetLambertConic1Parameters(double a, double f, double originLatitude,
                                           double centralMeridian, double falseEasting,
                                           double falseNorthing, double scaleFactor) {
    using namespace lambert1;
    // Each test is written so that a value that is no number fails it too.
    ProjectionError bits = 0;
    if (!(a > 0.0 && a < kInfinity))
        bits |= PROJ_ERROR_SEMI_MAJOR_AXIS;
    const double inverseF = 1.0 / f;
    if (!(inverseF >= 250.0 && inverseF <= 350.0))
        bits |= PROJ_ERROR_FLATTENING;
    if (!(originLatitude >= -kMaxOriginLatitude && originLatitude <= kMaxOriginLatitude) ||
        originLatitude == 0.0)
        bits |= PROJ_ERROR_ORIGIN_LATITUDE;
    if (!(centralMeridian >= -kPi && centralMeridian <= kTwoPi))
        bits |= PROJ_ERROR_CENTRAL_MERIDIAN;
    if (!(scaleFactor >= 0.3 && scaleFactor <= 3.0))
        bits |= PROJ_ERROR_SCALE_FACTOR;
    if (!std::isfinite(falseEasting))
        bits |= PROJ_ERROR_EASTING;
    if (!std::isfinite(falseNorthing))
        bits |= PROJ_ERROR_NORTHING;
    if (bits)
        return bits;

    const double meridian = centralMeridian > kPi ? centralMeridian - kTwoPi : centralMeridian;
    // 111 and 115 set the same cone on every call: derive it only when something changes.
    if (a == cone.a && f == cone.f && originLatitude == cone.originLatitude &&
        meridian == cone.centralMeridian && falseEasting == cone.falseEasting &&
        falseNorthing == cone.falseNorthing && scaleFactor == cone.scale)
        return 0;
    Cone c;
    c.a = a;
    c.f = f;
    c.originLatitude = originLatitude;
    c.centralMeridian = meridian;
    c.falseEasting = falseEasting;
    c.falseNorthing = falseNorthing;
    c.scale = scaleFactor;
    c.e = std::sqrt(2.0 * f - f * f);
    c.halfE = 0.5 * c.e;
    c.n = std::sin(originLatitude);
    c.t0 = ConicT(c.e, c.halfE, originLatitude);
    c.rho0 = a * scaleFactor * ConicM(c.e, originLatitude) / c.n;
    c.rhoOrigin = c.rho0;
    c.nearlyFlat = std::fabs(c.n) < 1e-3;

    // The cone must give a finite position for every point that the conversions accept: the
    // radius nearest the pole beyond the apex (1e-10 from it, at most about 1e16 rho0) and the
    // inverse's squares of radii within its window stay finite, and rho0 does not underflow.
    // An origin latitude next to 0 gives no such cone whatever the axis; otherwise the axis
    // (with its scale) is too large or too small.
    const double farPole = std::copysign(kHalfPi - 0.99e-10, -c.n);
    const double farRatio = std::pow(ConicT(c.e, c.halfE, farPole) / c.t0, c.n);
    const double unitRadius = std::fabs(ConicM(c.e, originLatitude) / c.n) * farRatio;
    if (!std::isfinite(unitRadius * unitRadius))
        return PROJ_ERROR_ORIGIN_LATITUDE;
    const double rho0 = std::fabs(c.rho0), reach = rho0 + kDeltaNorthing;
    if (!(rho0 >= kMinNormal && std::isfinite(rho0 * farRatio) && std::isfinite(reach * reach)))
        return PROJ_ERROR_SEMI_MAJOR_AXIS;
    cone = c;
    return 0;
}

ProjectionError LambertConic1Forward(double latitude, double longitude, double* easting,
                                     double* northing) {
    using namespace lambert1;
    const Cone& c = cone;
    const ProjectionError bits = CheckGeodetic(latitude, longitude);
    if (bits)
        return bits;

    const bool pole = std::fabs(std::fabs(latitude) - kHalfPi) <= 1e-10;
    if (pole && latitude * c.n <= 0.0)
        return PROJ_ERROR_LATITUDE; // the pole beyond the cone's apex
    const double theta = c.n * ReferToMeridian(longitude, c.centralMeridian);
    if (c.nearlyFlat) {
        // rho0 - rho cos theta = -rho0 g + 2 rho sin^2(theta/2), g = (t/t0)^n - 1: without the
        // cancellation of two radii far larger than the map.
        const double g =
            pole ? -1.0 : std::expm1(c.n * std::log(ConicT(c.e, c.halfE, latitude) / c.t0));
        const double rho = c.rho0 * (1.0 + g);
        const double s = std::sin(0.5 * theta), co = std::cos(0.5 * theta);
        *easting = c.falseEasting + 2.0 * rho * s * co;
        *northing = c.falseNorthing + (2.0 * rho * s * s - c.rhoOrigin * g);
        return 0;
    }
    const double rho = pole ? 0.0 : c.rho0 * std::pow(ConicT(c.e, c.halfE, latitude) / c.t0, c.n);
    *easting = c.falseEasting + rho * std::sin(theta);
    *northing = c.falseNorthing + c.rhoOrigin - rho * std::cos(theta);
    return 0;
}

ProjectionError LambertConic1Inverse(double easting, double northing, double* latitude,
                                     double* longitude) {
    using namespace lambert1;
    const Cone& c = cone;
    const ProjectionError bits = CheckGrid(easting, northing, c.falseEasting, kDeltaEasting,
                                           c.falseNorthing, kDeltaNorthing);
    if (bits)
        return bits;

    double dx = easting - c.falseEasting;
    double dy = c.rhoOrigin - (northing - c.falseNorthing);
    double rho = std::sqrt(dx * dx + dy * dy);
    if (c.n < 0.0) {
        rho = -rho;
        dx = -dx;
        dy = -dy;
    }
    if (rho == 0.0) {
        *latitude = c.n > 0.0 ? kHalfPi : -kHalfPi;
        *longitude = c.centralMeridian;
        return 0;
    }
    const double theta = std::atan2(dx, dy);
    double t;
    const double y = northing - c.falseNorthing;
    const double u = c.nearlyFlat ? Square(dx / c.rho0) + (y / c.rho0) * (y / c.rho0 - 2.0) : 1.0;
    if (std::fabs(u) <= 0.5) // (rho/rho0)^2 - 1, for a cone whose radii dwarf the map
        t = c.t0 * std::exp(0.5 * std::log1p(u) / c.n);
    else
        t = c.t0 * std::pow(rho / c.rho0, 1.0 / c.n);

    // t past 1e150: within 2e-150 rad of the south pole, where the passes' t^2 would overflow.
    double phi = -kHalfPi;
    if (t < 1e150 && !ConformalLatitude(t, c.e, c.halfE, 4.85e-10, 30, &phi))
        return PROJ_ERROR_NORTHING; // the thirtieth pass has run

    double lambda = theta / c.n + c.centralMeridian;
    if (std::fabs(phi) < 2e-7)
        phi = 0.0;
    phi = Limit(phi, -kHalfPi, kHalfPi);
    if (lambda > kPi)
        lambda = lambda - kPi < 3.5e-6 ? kPi : lambda - kTwoPi;
    if (lambda < -kPi)
        lambda = std::fabs(lambda + kPi) < 3.5e-6 ? -kPi : lambda + kTwoPi;
    if (std::fabs(lambda) < 2e-7)
        lambda = 0.0;
    lambda = Limit(lambda, -kPi, kPi);
    *latitude = phi;
    *longitude = lambda;
    return 0;
}

// ---------------------------------------------------------------------------------------

ProjectionError LambertConic2Forward(double latitude, double longitude, double* easting,
                                     double* northing) {
    using namespace lambert2;
    const ProjectionError bits = CheckGeodetic(latitude, longitude);
    if (bits)
        return bits;
    SetLambertConic1Parameters(kA, kF, kOriginLatitude, kCentralMeridian, kFalseEasting,
                               kFalseNorthing, kScale);
    return LambertConic1Forward(latitude, longitude, easting, northing);
}

ProjectionError LambertConic2Inverse(double easting, double northing, double* latitude,
                                     double* longitude) {
    using namespace lambert2;
    const ProjectionError bits =
        CheckGrid(easting, northing, kFalseEasting, kDeltaEasting, kFalseNorthing, kDeltaNorthing);
    if (bits)
        return bits;
    SetLambertConic1Parameters(kA, kF, kOriginLatitude, kCentralMeridian, kFalseEasting,
                               kFalseNorthing, kScale);
    return LambertConic1Inverse(easting, northing, latitude, longitude);
}

ProjectionError ModifiedLambertConicForward(double latitude, double longitude, double* easting,
                                            double* northing) {
    const ProjectionError bits = CheckGeodetic(latitude, longitude);
    if (bits)
        return bits;
    return LambertConic2Forward(latitude, longitude, easting, northing) & PROJ_ERROR_LATITUDE;
}

ProjectionError ModifiedLambertConicInverse(double easting, double northing, double* latitude,
                                            double* longitude) {
    using namespace modified;
    const ProjectionError bits =
        CheckGrid(easting, northing, kFalseEasting, kDeltaEasting, kFalseNorthing, kDeltaNorthing);
    if (bits)
        return bits;
    return LambertConic2Inverse(easting, northing, latitude, longitude) &
           (PROJ_ERROR_EASTING | PROJ_ERROR_NORTHING);
}
