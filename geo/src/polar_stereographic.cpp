// Conversion 119: polar stereographic on WGS-84, true scale at the north pole, the pole at the
// false origin and the central meridian pointing down the grid from it.
#include "conformal_latitude.h"
#include "projection_common.h"

#include <cmath>

using namespace geo_detail;

namespace {

constexpr double kE = 0.08181919084262188;
constexpr double kHalfE = 0.04090959542131094;
constexpr double kTrueScaleLatitude = kHalfPi;
constexpr double kE4 = 1.0033565552493153; // sqrt((1 + e)^(1 + e) (1 - e)^(1 - e))
constexpr double kTwoA = 2.0 * kWgs84A;
constexpr double kAmc = kWgs84A; // a m(phi_c) and t(phi_c): only for a true-scale latitude
constexpr double kTc = 1.0;      // off the pole
constexpr bool kSouthern = false;
constexpr double kCentralMeridian = 0.0;
constexpr double kFalseEasting = 0.0;
constexpr double kFalseNorthing = 0.0;
constexpr double kDeltaEasting = 12713601.0;
constexpr double kDeltaNorthing = 12713601.0;

constexpr bool kScaleAtPole =
    kTrueScaleLatitude > kHalfPi - 1e-10 || kTrueScaleLatitude < -kHalfPi + 1e-10;

double Ts(double phi) {
    const double es = kE * std::sin(phi);
    return std::tan(0.25 * kPi - 0.5 * phi) / ConformalFactor(kHalfE, es);
}

} // namespace

ProjectionError PolarStereographicForward(double latitude, double longitude, double* easting,
                                          double* northing) {
    ProjectionError result = CheckGeodetic(latitude, longitude);
    if ((!kSouthern && latitude < 0.0) || (kSouthern && latitude > 0.0))
        result |= PROJ_ERROR_LATITUDE;
    if (result)
        return result;

    if (std::fabs(std::fabs(latitude) - kHalfPi) < 1e-10) {
        *easting = kFalseEasting;
        *northing = kFalseNorthing;
        return 0;
    }
    if (kSouthern) {
        latitude = -latitude;
        longitude = -longitude;
    }
    const double dlam = ReferToMeridian(longitude, kCentralMeridian);
    const double rho = kScaleAtPole ? kTwoA * Ts(latitude) / kE4 : kAmc * Ts(latitude) / kTc;
    if (kSouthern) {
        *easting = kFalseEasting - rho * std::sin(dlam);
        *northing = kFalseNorthing + rho * std::cos(dlam);
    } else {
        *easting = kFalseEasting + rho * std::sin(dlam);
        *northing = kFalseNorthing - rho * std::cos(dlam);
    }
    return 0;
}

ProjectionError PolarStereographicInverse(double easting, double northing, double* latitude,
                                          double* longitude) {
    const ProjectionError bits = CheckGrid(easting, northing, kFalseEasting, kDeltaEasting,
                                           kFalseNorthing, kDeltaNorthing, 0x10, 0x20);
    if (bits)
        return bits;

    double dy = northing - kFalseNorthing;
    double dx = easting - kFalseEasting;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d > kDeltaEasting || d > kDeltaNorthing)
        return 0x100;

    double phi, lambda;
    if (dx == 0.0 && dy == 0.0) {
        phi = kHalfPi;
        lambda = kCentralMeridian;
    } else {
        if (kSouthern) {
            dx = -dx;
            dy = -dy;
        }
        const double rho = std::sqrt(dx * dx + dy * dy);
        const double t = kScaleAtPole ? rho * kE4 / kTwoA : rho * kTc / kAmc;
        ConformalLatitude(t, kE, kHalfE, 1e-10, 0, &phi); // no limit on the passes
        lambda = kCentralMeridian + std::atan2(dx, -dy);
        if (lambda > kPi)
            lambda -= kTwoPi;
        else if (lambda < -kPi)
            lambda += kTwoPi;
        phi = Limit(phi, -kHalfPi, kHalfPi);
        lambda = Limit(lambda, -kPi, kPi);
    }
    if (kSouthern) {
        phi = -phi;
        lambda = -lambda;
    }
    *latitude = phi;
    *longitude = lambda;
    return 0;
}
