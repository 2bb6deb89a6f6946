// Conversion 117: Hotine oblique Mercator on WGS-84, centre line through two points. The point
// goes to the rectified (u, v) plane of the aposphere and is turned by the azimuth of the centre
// line; grid coordinates count from the projection's centre.
#include "conformal_latitude.h"
#include "projection_common.h"

#include <cmath>

using namespace geo_detail;

namespace {

// Derived once from: origin latitude 45 degrees, centre line through 40N 5W and 50N 5E, k0 = 1
// on the centre line. With t(phi) = tan(pi/4 - phi/2) / ((1 - e sin phi)/(1 + e sin phi))^(e/2):
//   B = sqrt(1 + e^2 cos^4 phi0 / (1 - e^2)), A = a B k0 sqrt(1 - e^2) / (1 - e^2 sin^2 phi0),
//   D = B sqrt(1 - e^2) / (cos phi0 sqrt(1 - e^2 sin^2 phi0)), F = D + sqrt(D^2 - 1),
//   Ec = F t(phi0)^B; H = t(phi1)^B, L = t(phi2)^B, F' = Ec/H, G = (F' - 1/F')/2,
//   J = (Ec^2 - LH)/(Ec^2 + LH), P = (L - H)/(L + H);
//   lambda_c = (l1 + l2)/2 - atan(J tan(B (l1 - l2)/2) / P) / B,
//   gamma0 = atan(sin(B (l1 - lambda_c)) / G), alpha_c = asin(D sin gamma0),
//   u_c = (A/B) atan(sqrt(D^2 - 1) / cos alpha_c).
constexpr double kE = 0.08181919084262188;
constexpr double kHalfE = 0.04090959542131094;
constexpr double kB = 1.0008420825412814;
constexpr double kAA = 6383471.91772508; // A, metres
constexpr double kEc = 1.0028158089753627;
constexpr double kGamma0 = 0.4170589498358032;
constexpr double kLambdaC = -0.46732023406899537;
constexpr double kCosGamma0 = 0.914284233526282;
constexpr double kSinGamma0 = 0.4050732530361133;
constexpr double kSinAlphaC = 0.5723789082991114;
constexpr double kCosAlphaC = 0.8199892592798502;
constexpr double kAOverB = 6378101.030201019;
constexpr double kBOverA = 1.56786478493346e-07;
constexpr double kUc = 5632885.227205079;
constexpr double kFalseEasting = 0.0;
constexpr double kFalseNorthing = 0.0;
constexpr double kDeltaEasting = 40000000.0;
constexpr double kDeltaNorthing = 40000000.0;

constexpr ProjectionError kEastingBit = 0x200;
constexpr ProjectionError kNorthingBit = 0x400;
constexpr ProjectionError kFarLongitude = 0x4000;

double Ts(double phi) {
    const double es = kE * std::sin(phi);
    return std::tan(0.25 * kPi - 0.5 * phi) / ConformalFactor(kHalfE, es);
}

} // namespace

ProjectionError ObliqueMercatorForward(double latitude, double longitude, double* easting,
                                       double* northing) {
    ProjectionError result = CheckGeodetic(latitude, longitude);
    if (result)
        return result;

    double dlam = longitude - kLambdaC;
    if (std::fabs(dlam) >= kHalfPi)
        result = kFarLongitude;
    dlam = WrapOnce(dlam);

    double u = 0.0, v = 0.0;
    if (std::fabs(std::fabs(latitude) - kHalfPi) <= 1e-10) {
        v = kAOverB * std::log(std::tan(0.25 * kPi + (latitude > 0.0 ? -0.5 : 0.5) * kGamma0));
        u = kAOverB * latitude;
    } else {
        const double q = kEc / std::pow(Ts(latitude), kB);
        const double s = 0.5 * (q - 1.0 / q);
        const double t = 0.5 * (q + 1.0 / q);
        const double vv = std::sin(kB * dlam);
        const double uu = (-vv * kCosGamma0 + s * kSinGamma0) / t;
        if (std::fabs(std::fabs(uu) - 1.0) < 1e-10) {
            result |= PROJ_ERROR_LONGITUDE; // the point maps to infinity
        } else {
            v = 0.5 * kAOverB * std::log((1.0 - uu) / (1.0 + uu));
            // atan2 keeps u on the right branch beyond 90 degrees of B dlam; near the branch
            // point u tends to (A/B)(+-pi/2) = A |dlam| on the side of the numerator's sign.
            const double num = s * kCosGamma0 + vv * kSinGamma0;
            const double den = std::cos(kB * dlam);
            if (std::fabs(den) >= 1e-10)
                u = kAOverB * std::atan2(num, den);
            else
                u = std::copysign(kAA * std::fabs(dlam), num);
        }
    }
    u -= kUc;
    *easting = kFalseEasting + v * kCosAlphaC + u * kSinAlphaC;
    *northing = kFalseNorthing + u * kCosAlphaC - v * kSinAlphaC;
    return result;
}

ProjectionError ObliqueMercatorInverse(double easting, double northing, double* latitude,
                                       double* longitude) {
    const ProjectionError bits =
        CheckGrid(easting, northing, kFalseEasting, kDeltaEasting, kFalseNorthing, kDeltaNorthing,
                  kEastingBit, kNorthingBit);
    if (bits)
        return bits;

    const double dx = easting - kFalseEasting;
    const double dy = northing - kFalseNorthing;
    const double v = dx * kCosAlphaC - dy * kSinAlphaC;
    const double u = dy * kCosAlphaC + dx * kSinAlphaC + kUc;

    const double q = std::exp(-kBOverA * v);
    const double s = 0.5 * (q - 1.0 / q);
    const double t = 0.5 * (q + 1.0 / q);
    const double vv = std::sin(kBOverA * u);
    const double uu = (vv * kCosGamma0 + s * kSinGamma0) / t;

    // A pole when |U| is 1 to 1e-14: points that close to the pole lie within 1 m of it.
    double phi, lambda;
    if (std::fabs(std::fabs(uu) - 1.0) < 1e-14) {
        phi = uu > 0.0 ? kHalfPi : -kHalfPi;
        lambda = kLambdaC;
    } else {
        const double ts = std::pow(kEc / std::sqrt((1.0 + uu) / (1.0 - uu)), 1.0 / kB);
        ConformalLatitude(ts, kE, kHalfE, 1e-10, 0, &phi); // no limit on the passes
        lambda =
            kLambdaC - std::atan2(s * kCosGamma0 - vv * kSinGamma0, std::cos(kBOverA * u)) / kB;
    }

    if (std::fabs(phi) < 2e-7)
        phi = 0.0;
    phi = Limit(phi, -kHalfPi, kHalfPi);
    lambda = WrapOnce(lambda);
    if (std::fabs(lambda) < 2e-7)
        lambda = 0.0;
    lambda = Limit(lambda, -kPi, kPi);

    *latitude = phi;
    *longitude = lambda;
    return std::fabs(lambda - kLambdaC) >= kHalfPi ? kFarLongitude : 0;
}
