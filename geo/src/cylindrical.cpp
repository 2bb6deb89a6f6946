// Cylindrical conversions: Mercator (112), Miller (113), equidistant cylindrical (107),
// cylindrical equal-area (104) and transverse cylindrical equal-area (124).
#include "projection_common.h"

#include <cmath>

using namespace geo_detail;

namespace {

// q(phi) of the authalic latitude, with 1 - e^2 and 1/(2e) taken from the given e^2 and e.
double AuthalicQ(double sinPhi, double e, double es) {
    const double esin = e * sinPhi;
    return (1.0 - es) * (sinPhi / (1.0 - es * sinPhi * sinPhi) -
                         (1.0 / (2.0 * e)) * std::log((1.0 - esin) / (1.0 + esin)));
}

// The same with the logarithm -ln((1 - e s)/(1 + e s))/(2e) taken as atanh(e s)/e, which keeps
// its digits for tiny latitudes.
double AuthalicQTiny(double sinPhi, double e, double es) {
    return (1.0 - es) * (sinPhi / (1.0 - es * sinPhi * sinPhi) + std::atanh(e * sinPhi) / e);
}

// The sine (with the sign of phi) and the cosine of the authalic latitude asin(q(phi)/qp), the
// sine limited to [-1, 1]. Near a pole 1 - q/qp comes from the co-latitude (qp - q with
// 1 - s = cos^2 phi/(1 + s), s = |sin phi|), so that the cosine keeps its digits there.
void AuthalicSinCos(double phi, double e, double es, double qp, double* sinBeta, double* cosBeta) {
    if (std::fabs(phi) == kHalfPi) {
        *sinBeta = phi > 0.0 ? 1.0 : -1.0;
        *cosBeta = 0.0;
        return;
    }
    const double s = std::fabs(std::sin(phi));
    double x, rest; // q/qp and 1 - q/qp
    if (s < 0.5) {
        x = AuthalicQTiny(s, e, es) / qp;
        rest = 1.0 - x;
    } else {
        const double c = CosOfAngle(phi);
        const double oneMinusS = c * c / (1.0 + s);
        rest = AuthalicPolarGap(s, oneMinusS, e, es) / qp;
        x = 1.0 - rest;
    }
    x = Limit(x, 0.0, 1.0);
    rest = Limit(rest, 0.0, 1.0);
    *sinBeta = phi < 0.0 ? -x : x;
    *cosBeta = std::sqrt(rest * (1.0 + x));
}

// Geodetic from authalic latitude.
double FromAuthalic(double beta, double b1, double b2, double b3) {
    return beta + b1 * std::sin(2.0 * beta) + b2 * std::sin(4.0 * beta) + b3 * std::sin(6.0 * beta);
}

// The same series for co-latitudes: pi/2 - phi from pi/2 - beta.
double CoFromAuthalic(double chi, double b1, double b2, double b3) {
    return chi - b1 * std::sin(2.0 * chi) + b2 * std::sin(4.0 * chi) - b3 * std::sin(6.0 * chi);
}

} // namespace

// ---- 112 Mercator ----------------------------------------------------------------------------

namespace {
namespace merc {
const double a = 6378137.0;
const double e = 0.08181919084262188;
const double k0 = 1.0;
const double centralMeridian = 0.0;
const double falseEasting = 0.0;
const double falseNorthing = 0.0;
const double latitudeLimit = 1.562069680534925; // 89.5 degrees
// Conformal to geodetic latitude.
const double m1 = 0.003356551468879694;
const double m2 = 6.57187271079536e-06;
const double m3 = 1.764564338702e-08;
const double m4 = 5.328478445e-11;
const double deltaEasting = 20237883.0;
const double deltaNorthing = 23421740.0;
} // namespace merc
} // namespace

ProjectionError MercatorForward(double latitude, double longitude, double* easting,
                                double* northing) {
    using namespace merc;
    const ProjectionError bits = CheckGeodetic(latitude, longitude, latitudeLimit);
    if (bits)
        return bits;
    if (longitude > kPi)
        longitude -= kTwoPi;
    const double esin = e * std::sin(latitude);
    const double n = k0 * a *
                         std::log(std::tan(kPi / 4.0 + latitude / 2.0) *
                                  std::pow((1.0 - esin) / (1.0 + esin), e / 2.0)) +
                     falseNorthing;
    const double dlam = WrapOnce(longitude - centralMeridian);
    *easting = k0 * a * dlam + falseEasting;
    *northing = n;
    return 0;
}

ProjectionError MercatorInverse(double easting, double northing, double* latitude,
                                double* longitude) {
    using namespace merc;
    const ProjectionError bits =
        CheckGrid(easting, northing, falseEasting, deltaEasting, falseNorthing, deltaNorthing);
    if (bits)
        return bits;
    const double dx = easting - falseEasting;
    const double dy = northing - falseNorthing;
    const double lam = dx / (k0 * a) + centralMeridian;
    const double t = 1.0 / std::exp(dy / (k0 * a));
    const double chi = kHalfPi - 2.0 * std::atan(t);
    *latitude = chi + m1 * std::sin(2.0 * chi) + m2 * std::sin(4.0 * chi) +
                m3 * std::sin(6.0 * chi) + m4 * std::sin(8.0 * chi);
    *longitude = WrapOnce(lam);
    return 0;
}

// ---- 113 Miller cylindrical (sphere) ---------------------------------------------------------

namespace {
namespace mill {
const double R = kSphereRadius;
const double centralMeridian = 0.0;
const double falseEasting = 0.0;
const double falseNorthing = 0.0;
const double deltaEasting = 20015110.0;
const double deltaNorthing = 14675058.0;
} // namespace mill
} // namespace

ProjectionError MillerForward(double latitude, double longitude, double* easting,
                              double* northing) {
    using namespace mill;
    const ProjectionError bits = CheckGeodetic(latitude, longitude);
    if (bits)
        return bits;
    const double dlam = ReferToMeridian(longitude, centralMeridian);
    const double s = std::sin(0.8 * latitude);
    *easting = R * dlam + falseEasting;
    *northing = (R / 1.6) * std::log((1.0 + s) / (1.0 - s)) + falseNorthing;
    return 0;
}

ProjectionError MillerInverse(double easting, double northing, double* latitude,
                              double* longitude) {
    using namespace mill;
    const ProjectionError bits =
        CheckGrid(easting, northing, falseEasting, deltaEasting, falseNorthing, deltaNorthing);
    if (bits)
        return bits;
    const double dx = easting - falseEasting;
    const double dy = northing - falseNorthing;
    double lat = std::atan(std::sinh(0.8 * dy / R)) / 0.8;
    double lon = dx / R + centralMeridian;
    ClampGeodetic(&lat, &lon);
    *latitude = lat;
    *longitude = lon;
    return 0;
}

// ---- 107 Equidistant cylindrical (sphere) ----------------------------------------------------

namespace {
namespace eqc {
const double R = kSphereRadius;
const double standardParallel = 0.0;
const double centralMeridian = 0.0;
const double falseEasting = 0.0;
const double falseNorthing = 0.0;
const double rCosParallel = R * std::cos(standardParallel); // 6371007.1810824
const double deltaEasting = 20015110.0;
const double deltaNorthing = 10007555.0;
} // namespace eqc
} // namespace

ProjectionError EquidistantCylindricalForward(double latitude, double longitude, double* easting,
                                              double* northing) {
    using namespace eqc;
    const ProjectionError bits = CheckGeodetic(latitude, longitude);
    if (bits)
        return bits;
    const double dlam = ReferToMeridian(longitude, centralMeridian);
    *easting = rCosParallel * dlam + falseEasting;
    *northing = R * latitude + falseNorthing;
    return 0;
}

ProjectionError EquidistantCylindricalInverse(double easting, double northing, double* latitude,
                                              double* longitude) {
    using namespace eqc;
    const ProjectionError bits =
        CheckGrid(easting, northing, falseEasting, deltaEasting, falseNorthing, deltaNorthing);
    if (bits)
        return bits;
    const double dx = easting - falseEasting;
    const double dy = northing - falseNorthing;
    double lat = dy / R;
    double lon = rCosParallel == 0.0 ? 0.0 : dx / rCosParallel + centralMeridian;
    ClampGeodetic(&lat, &lon);
    *latitude = lat;
    *longitude = lon;
    return 0;
}

// ---- 104 Cylindrical equal-area --------------------------------------------------------------

namespace {
namespace cea {
const double a = 6378137.0;
const double es = 0.00669437999014138;
const double e = 0.081819190842622;
const double centralMeridian = 0.0;
const double falseEasting = 0.0;
const double falseNorthing = 0.0;
// k0 = 1 at standard parallel 0.
const double ak0 = 6378137.0;
const double twoK0 = 2.0;
const double b1 = 0.0022392088624809;
const double b2 = 2.8830839728915e-06;
const double b3 = 5.0331826636906e-09;
const double deltaEasting = 20037509.0;
const double deltaNorthing = 6363886.0;
} // namespace cea
} // namespace

ProjectionError CylindricalEqualAreaForward(double latitude, double longitude, double* easting,
                                            double* northing) {
    using namespace cea;
    const ProjectionError bits = CheckGeodetic(latitude, longitude);
    if (bits)
        return bits;
    const double dlam = ReferToMeridian(longitude, centralMeridian);
    const double q = AuthalicQ(std::sin(latitude), e, es);
    *easting = ak0 * dlam + falseEasting;
    *northing = a * q / twoK0 + falseNorthing;
    return 0;
}

ProjectionError CylindricalEqualAreaInverse(double easting, double northing, double* latitude,
                                            double* longitude) {
    using namespace cea;
    const ProjectionError bits = CheckGrid(easting, northing, falseEasting, deltaEasting,
                                           falseNorthing, std::fabs(deltaNorthing));
    if (bits)
        return bits;
    const double dx = easting - falseEasting;
    const double dy = northing - falseNorthing;
    const double qp = AuthalicQ(std::sin(kHalfPi), e, es);
    const double beta = std::asin(LimitUnit(twoK0 * dy / (a * qp)));
    double lat = FromAuthalic(beta, b1, b2, b3);
    double lon = dx / ak0 + centralMeridian;
    ClampGeodetic(&lat, &lon);
    *latitude = lat;
    *longitude = lon;
    return 0;
}

// ---- 124 Transverse cylindrical equal-area ---------------------------------------------------

namespace {
namespace tcea {
const double a = 6378137.0;
const double es = 0.00669437999014138;
const double e = 0.081819190842622;
const double k0 = 1.0;
const double centralMeridian = 0.0;
const double falseEasting = 0.0;
const double falseNorthing = 0.0;
const double qp = 1.9955310875028368; // q(pi/2)
const double b1 = 0.0022392088624809;
const double b2 = 2.8830839728915e-06;
const double b3 = 5.0331826636906e-09;
const MeridianSeries meridian = kWgs84Meridian;
const FootpointSeries footpoint = kWgs84Footpoint;
const double M0 = 0.0; // meridian distance of the origin latitude 0
const double deltaEasting = 6398628.0;
const double deltaNorthing = 20003931.0;
const ProjectionError kFarFromMeridian = 0x200;
} // namespace tcea
} // namespace

ProjectionError TransverseCylindricalEqualAreaForward(double latitude, double longitude,
                                                      double* easting, double* northing) {
    using namespace tcea;
    ProjectionError result = CheckGeodetic(latitude, longitude);
    if (result)
        return result;
    double dlam = longitude - centralMeridian;
    if (std::fabs(dlam) >= kHalfPi)
        result |= kFarFromMeridian;
    dlam = WrapOnce(dlam);
    double sinBeta, cosBeta;
    AuthalicSinCos(latitude, e, es, qp, &sinBeta, &cosBeta);
    const double sinLam = std::sin(dlam), cosLam = CosOfAngle(dlam);
    // beta_c = atan(tan beta / cos dlam) by its co-latitude chi, and phi_c by its co-latitude
    // psi (the authalic series with pi/2 - chi for beta: the sines of 2, 4 and 6 beta_c are
    // those of 2chi, -4chi and 6chi), so that both keep their digits next to the poles of the
    // transverse graticule. cos phi_c / cos beta_c = sin psi / sin chi.
    const double chi = std::atan2(cosBeta * std::fabs(cosLam), std::fabs(sinBeta));
    const double psi = CoFromAuthalic(chi, b1, b2, b3);
    const bool south = (sinBeta < 0.0) != (cosLam < 0.0);
    const double phiC = south ? psi - kHalfPi : kHalfPi - psi;
    const double ratio = chi > 0.0 ? std::sin(psi) / std::sin(chi) : 1.0;
    const double cosPsi = std::cos(psi);
    *easting =
        a * cosBeta * ratio * sinLam / (k0 * std::sqrt(1.0 - es * cosPsi * cosPsi)) + falseEasting;
    *northing = (MeridianDistance(a, meridian, phiC) - M0) * k0 + falseNorthing;
    return result;
}

ProjectionError TransverseCylindricalEqualAreaInverse(double easting, double northing,
                                                      double* latitude, double* longitude) {
    using namespace tcea;
    const ProjectionError bits =
        CheckGrid(easting, northing, falseEasting, deltaEasting, falseNorthing, deltaNorthing);
    if (bits)
        return bits;
    const double dx = easting - falseEasting;
    const double dy = northing - falseNorthing;
    const double mC = dy / k0 + M0;
    double phiC = FootpointLatitude(a, meridian.c0, footpoint, mC);
    double sinPhiC = std::sin(phiC);
    double sinBetaC, cosBetaC;
    AuthalicSinCos(phiC, e, es, qp, &sinBetaC, &cosBetaC);
    double y =
        k0 * dx * cosBetaC * std::sqrt(1.0 - es * sinPhiC * sinPhiC) / (a * CosOfAngle(phiC));
    if (std::fabs(y) > 0.9999) {
        // Next to the poles of the transverse graticule (|y| -> 1) the latitude follows
        // sqrt(1 - |y|), and the 1e-10 rad by which the footpoint and authalic series miss the
        // forward's would move it by metres. So phi_c is taken to the root of the meridian
        // series, and beta_c (by its co-latitude chi) to that of the forward's authalic series,
        // by one Newton step each from the series' values.
        const double slope = a * (meridian.c0 - 2.0 * meridian.c1 * std::cos(2.0 * phiC) +
                                  4.0 * meridian.c2 * std::cos(4.0 * phiC) -
                                  6.0 * meridian.c3 * std::cos(6.0 * phiC));
        phiC -= (MeridianDistance(a, meridian, phiC) - mC) / slope;
        sinPhiC = std::sin(phiC);
        AuthalicSinCos(phiC, e, es, qp, &sinBetaC, &cosBetaC);
        const double psi = kHalfPi - std::fabs(phiC);
        double chi = std::atan2(cosBetaC, std::fabs(sinBetaC));
        chi -= (CoFromAuthalic(chi, b1, b2, b3) - psi) /
               (1.0 - 2.0 * b1 * std::cos(2.0 * chi) + 4.0 * b2 * std::cos(4.0 * chi) -
                6.0 * b3 * std::cos(6.0 * chi));
        chi = Limit(chi, 0.0, kHalfPi);
        cosBetaC = std::sin(chi);
        sinBetaC = std::copysign(std::cos(chi), phiC);
        // cos beta_c / cos phi_c, and its limit at the pole.
        const double ratio =
            psi > 0.0 ? cosBetaC / std::sin(psi) : 1.0 / (1.0 - 2.0 * b1 + 4.0 * b2 - 6.0 * b3);
        const double cosPsi = std::cos(psi);
        y = k0 * dx * ratio * std::sqrt(1.0 - es * cosPsi * cosPsi) / a;
    }
    y = LimitUnit(y);
    // beta' = -asin(y); beta = asin(cos beta' sin beta_c), its cosine
    // sqrt(y^2 + cos^2 beta' cos^2 beta_c) formed without a difference; and
    // lambda = lambda0 - atan(tan beta' / cos beta_c).
    const double cosBetaP = std::sqrt((1.0 - y) * (1.0 + y));
    const double sinBeta = cosBetaP * sinBetaC;
    const double cosBeta = std::hypot(y, cosBetaP * cosBetaC);
    double lat = FromAuthalic(std::atan2(sinBeta, cosBeta), b1, b2, b3);
    double lon = centralMeridian + std::atan2(y, cosBetaP * cosBetaC);
    ClampGeodetic(&lat, &lon);
    *latitude = lat;
    *longitude = lon;
    return 0;
}
