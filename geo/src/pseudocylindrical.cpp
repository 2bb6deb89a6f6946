// Pseudocylindrical conversions: sinusoidal (121), Mollweide (114), Eckert IV (105),
// Eckert VI (106), Bonne (102) and Van der Grinten (109).
#include "projection_common.h"

#include <cmath>

using namespace geo_detail;

namespace {
// Pass limit of the three Newton iterations. Next to the poles Mollweide's and Eckert IV's
// equations have a multiple root: convergence there is linear and rounding noise in the residual
// keeps the correction near the tolerance, so latitudes within about 1e-5 of a pole take
// hundreds of passes (over a thousand seen), and a few settle into a two-point cycle whose
// correction stays just above the tolerance and would never end. Both points of such a cycle lie
// within the tolerance of the root, so stopping there gives the right answer; the limit sits far
// above every pass count that ends on its own.
constexpr int kMaxNewtonPasses = 10000;
} // namespace

// ---- 121 Sinusoidal --------------------------------------------------------------------------

namespace {
namespace sinu {
const double a = 6378137.0;
const double es = 0.00669437999014138;
const double centralMeridian = 0.0;
const double falseEasting = 0.0;
const double falseNorthing = 0.0;
const MeridianSeries meridian = kWgs84Meridian;
const FootpointSeries footpoint = kWgs84Footpoint;
const double deltaEasting = 20037509.0;
const double deltaNorthing = 10001966.0;
} // namespace sinu
} // namespace

ProjectionError SinusoidalForward(double latitude, double longitude, double* easting,
                                  double* northing) {
    using namespace sinu;
    const ProjectionError bits = CheckGeodetic(latitude, longitude);
    if (bits)
        return bits;
    const double dlam = ReferToMeridian(longitude, centralMeridian);
    const double sinPhi = std::sin(latitude);
    *easting = a * dlam * std::cos(latitude) / std::sqrt(1.0 - es * sinPhi * sinPhi) + falseEasting;
    *northing = MeridianDistance(a, meridian, latitude) + falseNorthing;
    return 0;
}

ProjectionError SinusoidalInverse(double easting, double northing, double* latitude,
                                  double* longitude) {
    using namespace sinu;
    const ProjectionError bits =
        CheckGrid(easting, northing, falseEasting, deltaEasting, falseNorthing, deltaNorthing);
    if (bits)
        return bits;
    const double dx = easting - falseEasting;
    const double dy = northing - falseNorthing;
    const double lat = Limit(FootpointLatitude(a, meridian.c0, footpoint, dy), -kHalfPi, kHalfPi);
    const double absLat = std::fabs(lat);
    if (absLat > kHalfPi - 1e-8 && absLat < kHalfPi + 1e-8) {
        *latitude = lat;
        *longitude = centralMeridian;
        return 0;
    }
    const double sinPhi = std::sin(lat);
    const double lon =
        centralMeridian + dx * std::sqrt(1.0 - es * sinPhi * sinPhi) / (a * std::cos(lat));
    *latitude = lat;
    *longitude = Limit(WrapOnce(lon), -kPi, kPi);
    return 0;
}

// ---- 114 Mollweide (sphere) ------------------------------------------------------------------

namespace {
namespace moll {
const double centralMeridian = 0.0;
const double falseEasting = 0.0;
const double falseNorthing = 0.0;
const double sqrt2R = 9009964.7614632;
const double sqrt8R = 18019929.522926;
const double deltaEasting = 18019930.0;
const double deltaNorthing = 9009965.0;
// Within this distance of a pole theta' is found from its distance to +-pi.
const double kPoleBand = 0.1;

// eta - sin eta without cancellation, for 0 <= eta <= 0.5 (its series, to 1e-15 there).
double EtaMinusSin(double eta) {
    const double e2 = eta * eta;
    return eta * e2 / 6.0 *
           (1.0 -
            e2 / 20.0 *
                (1.0 - e2 / 42.0 * (1.0 - e2 / 72.0 * (1.0 - e2 / 110.0 * (1.0 - e2 / 156.0)))));
}

// pi - |theta'| next to a pole. With theta' = pi - eta the equation becomes
// eta - sin eta = pi (1 - sin|phi|) = 2 pi sin^2(delta/2), delta the co-latitude: a simple root,
// where the equation in theta' has a triple root at the pole and rounding in pi sin phi leaves
// theta' uncertain by 1e-5 rad.
double PoleEta(double absLat) {
    const double delta = CoAngle(absLat);
    const double h = std::sin(0.5 * delta);
    const double target = 2.0 * kPi * h * h;
    double eta = std::cbrt(6.0 * target); // below the root: eta - sin eta < eta^3/6
    for (int pass = 0; pass < 20; ++pass) {
        const double half = std::sin(0.5 * eta);
        const double step = (EtaMinusSin(eta) - target) / (2.0 * half * half);
        eta -= step;
        if (std::fabs(step) <= 1e-15 * eta)
            break;
    }
    return eta;
}
} // namespace moll
} // namespace

ProjectionError MollweideForward(double latitude, double longitude, double* easting,
                                 double* northing) {
    using namespace moll;
    const ProjectionError bits = CheckGeodetic(latitude, longitude);
    if (bits)
        return bits;
    const double dlam = ReferToMeridian(longitude, centralMeridian);
    const double absLat = std::fabs(latitude);
    double cosTheta, sinTheta;
    if (absLat > kHalfPi - kPoleBand) {
        // theta = +-(pi - eta)/2; at the pole itself eta is 0.
        const double eta = absLat == kHalfPi ? 0.0 : PoleEta(absLat);
        cosTheta = std::sin(0.5 * eta);
        sinTheta = std::copysign(std::cos(0.5 * eta), latitude);
    } else {
        // Newton on theta' + sin theta' = pi sin phi.
        const double target = kPi * std::sin(latitude);
        double thetaP = latitude;
        double delta = 0.1745329;
        for (int pass = 0; std::fabs(delta) > 4.85e-10 && pass < kMaxNewtonPasses; ++pass) {
            delta = -(thetaP + std::sin(thetaP) - target) / (1.0 + std::cos(thetaP));
            thetaP += delta;
        }
        const double theta = thetaP / 2.0;
        cosTheta = std::cos(theta);
        sinTheta = std::sin(theta);
    }
    *easting = (sqrt8R / kPi) * dlam * cosTheta + falseEasting;
    *northing = sqrt2R * sinTheta + falseNorthing;
    return 0;
}

ProjectionError MollweideInverse(double easting, double northing, double* latitude,
                                 double* longitude) {
    using namespace moll;
    const ProjectionError bits =
        CheckGrid(easting, northing, falseEasting, deltaEasting, falseNorthing, deltaNorthing);
    if (bits)
        return bits;
    const double dx = easting - falseEasting;
    const double dy = northing - falseNorthing;
    const double i = dy / sqrt2R;
    double lat;
    double theta = 0.0;
    if (std::fabs(i) > 1.0) {
        lat = dy < 0.0 ? -kHalfPi : kHalfPi;
    } else {
        theta = std::asin(i);
        lat = Limit(std::asin(LimitUnit((2.0 * theta + std::sin(2.0 * theta)) / kPi)), -kHalfPi,
                    kHalfPi);
    }
    double lon;
    if (std::fabs(std::fabs(lat) - kHalfPi) < 1e-10)
        lon = centralMeridian;
    else
        lon = kPi * dx / (sqrt8R * std::cos(theta)) + centralMeridian;
    *latitude = lat;
    *longitude = Limit(WrapOnce(lon), -kPi, kPi);
    return 0;
}

// ---- 105 Eckert IV (sphere) ------------------------------------------------------------------

namespace {
namespace eck4 {
const double centralMeridian = 0.0;
const double falseEasting = 0.0;
const double falseNorthing = 0.0;
const double Ra0 = 2690082.6043273; // R * 0.4222382
const double Ra1 = 8451143.5741087; // R * 1.3265004
const double deltaEasting = 16902288.0;
const double deltaNorthing = 8451144.0;
} // namespace eck4
} // namespace

ProjectionError EckertIVForward(double latitude, double longitude, double* easting,
                                double* northing) {
    using namespace eck4;
    const ProjectionError bits = CheckGeodetic(latitude, longitude);
    if (bits)
        return bits;
    const double dlam = ReferToMeridian(longitude, centralMeridian);
    // Newton on theta + sin theta cos theta + 2 sin theta = (2 + pi/2) sin phi.
    // At the poles the root is theta = +-pi/2 itself, where the iteration would stop short of
    // its double root.
    const double target = (2.0 + kHalfPi) * std::sin(latitude);
    double theta = latitude / 2.0;
    double delta = 1.0;
    if (std::fabs(latitude) == kHalfPi) {
        theta = latitude;
        delta = 0.0;
    }
    for (int pass = 0; std::fabs(delta) > 4.85e-10 && pass < kMaxNewtonPasses; ++pass) {
        const double s = std::sin(theta);
        const double c = std::cos(theta);
        delta = -(theta + s * c + 2.0 * s - target) / (2.0 * c * (1.0 + c));
        theta += delta;
    }
    *easting = Ra0 * dlam * (1.0 + std::cos(theta)) + falseEasting;
    *northing = Ra1 * std::sin(theta) + falseNorthing;
    return 0;
}

ProjectionError EckertIVInverse(double easting, double northing, double* latitude,
                                double* longitude) {
    using namespace eck4;
    const ProjectionError bits =
        CheckGrid(easting, northing, falseEasting, deltaEasting, falseNorthing, deltaNorthing);
    if (bits)
        return bits;
    const double dx = easting - falseEasting;
    const double dy = northing - falseNorthing;
    const double theta = std::asin(LimitUnit(dy / Ra1));
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    double lat = std::asin(LimitUnit((theta + s * c + 2.0 * s) / (2.0 + kHalfPi)));
    double lon = dx / (Ra0 * (1.0 + c)) + centralMeridian;
    ClampGeodetic(&lat, &lon);
    *latitude = lat;
    *longitude = lon;
    return 0;
}

// ---- 106 Eckert VI (sphere) ------------------------------------------------------------------

namespace {
namespace eck6 {
const double centralMeridian = 0.0;
const double falseEasting = 0.0;
const double falseNorthing = 0.0;
const double K = 2809695.5356062; // R / sqrt(2 + pi)
const double invK = 3.5591044913137e-07;
const double deltaEasting = 17653838.0;
const double deltaNorthing = 8826919.0;
} // namespace eck6
} // namespace

ProjectionError EckertVIForward(double latitude, double longitude, double* easting,
                                double* northing) {
    using namespace eck6;
    const ProjectionError bits = CheckGeodetic(latitude, longitude);
    if (bits)
        return bits;
    const double dlam = ReferToMeridian(longitude, centralMeridian);
    const double target = (1.0 + kHalfPi) * std::sin(latitude);
    double theta = latitude;
    double delta = 1.0;
    for (int pass = 0; std::fabs(delta) > 4.85e-10 && pass < kMaxNewtonPasses; ++pass) {
        delta = -(theta + std::sin(theta) - target) / (1.0 + std::cos(theta));
        theta += delta;
    }
    *easting = K * dlam * (1.0 + std::cos(theta)) + falseEasting;
    *northing = 2.0 * K * theta + falseNorthing;
    return 0;
}

ProjectionError EckertVIInverse(double easting, double northing, double* latitude,
                                double* longitude) {
    using namespace eck6;
    const ProjectionError bits =
        CheckGrid(easting, northing, falseEasting, deltaEasting, falseNorthing, deltaNorthing);
    if (bits)
        return bits;
    const double dx = easting - falseEasting;
    const double dy = northing - falseNorthing;
    const double theta = invK * dy / 2.0;
    const double i = (theta + std::sin(theta)) / (1.0 + kHalfPi);
    double lat = i > 1.0 ? kHalfPi : (i < -1.0 ? -kHalfPi : std::asin(i));
    double lon = invK * dx / (1.0 + std::cos(theta)) + centralMeridian;
    ClampGeodetic(&lat, &lon);
    *latitude = lat;
    *longitude = lon;
    return 0;
}

// ---- 102 Bonne -------------------------------------------------------------------------------

namespace {
namespace bonne {
const double a = 6378137.0;
const double es = 0.00669437999014138;
const double originLatitude = 0.7853981633974483; // 45 degrees
const double centralMeridian = 0.0;
const double falseEasting = 0.0;
const double falseNorthing = 0.0;
const MeridianSeries meridian = kWgs84Meridian;
const FootpointSeries footpoint = kWgs84Footpoint;
const double M1 = 4984944.3782319;     // M(origin latitude)
const double am1sin = 6388838.2901211; // a m(origin latitude) / sin(origin latitude)
const double deltaEasting = 20027474.0;
const double deltaNorthing = 20003932.0;

// The centre of the arcs in the forward.
bool NearPole(double phi) {
    const double absPhi = std::fabs(phi);
    return absPhi > kHalfPi - 1e-5 && absPhi < kHalfPi + 1e-5;
}

// The inverse's pole: within 1e-8 rad of it the longitude moves a point by at most 2a 1e-8
// (0.13 m) on the ground, and the footpoint's own error (about 1e-11 rad) can outweigh cos phi.
bool AtInversePole(double phi) {
    const double absPhi = std::fabs(phi);
    return absPhi > kHalfPi - 1e-8 && absPhi < kHalfPi + 1e-8;
}

double M(double phi) {
    const double s = std::sin(phi);
    return std::cos(phi) / std::sqrt(1.0 - es * s * s);
}
} // namespace bonne
} // namespace

ProjectionError BonneForward(double latitude, double longitude, double* easting, double* northing) {
    using namespace bonne;
    if (originLatitude == 0.0)
        return SinusoidalForward(latitude, longitude, easting, northing);
    const ProjectionError bits = CheckGeodetic(latitude, longitude);
    if (bits)
        return bits;
    const double dlam = ReferToMeridian(longitude, centralMeridian);
    if (latitude - originLatitude == 0.0 && NearPole(latitude)) {
        *easting = falseEasting;
        *northing = falseNorthing;
        return 0;
    }
    const double m = M(latitude);
    const double rho = am1sin + M1 - MeridianDistance(a, meridian, latitude);
    const double eps = rho == 0.0 ? 0.0 : a * m * dlam / rho;
    *easting = rho * std::sin(eps) + falseEasting;
    *northing = am1sin - rho * std::cos(eps) + falseNorthing;
    return 0;
}

ProjectionError BonneInverse(double easting, double northing, double* latitude, double* longitude) {
    using namespace bonne;
    if (originLatitude == 0.0)
        return SinusoidalInverse(easting, northing, latitude, longitude);
    const ProjectionError bits =
        CheckGrid(easting, northing, falseEasting, deltaEasting, falseNorthing, deltaNorthing);
    if (bits)
        return bits;
    double dx = easting - falseEasting;
    const double dy = northing - falseNorthing;
    double t = am1sin - dy;
    double rho = std::sqrt(dx * dx + t * t);
    if (originLatitude < 0.0)
        rho = -rho;
    double lat = FootpointLatitude(a, meridian.c0, footpoint, am1sin + M1 - rho);
    double lon;
    if (AtInversePole(lat)) {
        lon = centralMeridian;
    } else {
        if (originLatitude < 0.0) {
            dx = -dx;
            t = -t;
        }
        lon = centralMeridian + rho * std::atan2(dx, t) / (a * M(lat));
    }
    ClampGeodetic(&lat, &lon);
    *latitude = lat;
    *longitude = lon;
    return 0;
}

// ---- 109 Van der Grinten (sphere) ------------------------------------------------------------

namespace {
namespace vandg {
const double R = kSphereRadius;
const double centralMeridian = 0.0;
const double falseEasting = 0.0;
const double falseNorthing = 0.0;
const double piR = 20015109.356056;
const double window = piR + 0.01;
const ProjectionError kOutsideCircle = 0x100;
const double kURounding = 1e-9;
// Below this |N - FN|/(pi R) the inverse takes the equator's limit of the latitude.
const double kTinyY = 1e-9;
} // namespace vandg
} // namespace

// In terms of tau = tan(theta/2): G = (1 + tau)/(2 tau), P = (1 + tau^3)/(2 tau^2) and
// G - P^2 = (1 - tau^2)(tau^4 - tau^2 - 1)/(4 tau^4) <= 0; and A = p/q with p = |pi^2 - dlam^2|,
// q = 2 pi |dlam|. Both roots are taken in their conjugate forms,
//   x = piR (G^2 - P^2)/(A (G - P^2) - sqrt(...)),
//   y = piR ((2G - 1) A^2 + G^2)/(PQ + A sqrt(...)),
// cleared of fractions. Every term is then of one sign, so nothing cancels near the central
// meridian (A -> infinity), the equator (G, P -> infinity) or the poles (tau -> 1).
ProjectionError VanDerGrintenForward(double latitude, double longitude, double* easting,
                                     double* northing) {
    using namespace vandg;
    const ProjectionError bits = CheckGeodetic(latitude, longitude);
    if (bits)
        return bits;
    const double dlam = ReferToMeridian(longitude, centralMeridian);
    if (latitude == 0.0) {
        *easting = R * dlam + falseEasting;
        *northing = falseNorthing;
        return 0;
    }
    // s = sin theta = |2 phi/pi|, its complement 1 - s from the co-latitude (so that it keeps its
    // digits next to the poles; 0 at the poles themselves), c = cos theta.
    const double absLat = std::fabs(latitude);
    const double s = absLat / kHalfPi;
    const double w = absLat == kHalfPi ? 0.0 : CoAngle(absLat) / kHalfPi;
    const double c = std::sqrt(w * (1.0 + s));
    const double tau = s / (1.0 + c); // tan(theta/2)
    // The central meridian, and the pole, which is a point.
    if (dlam == 0.0 || absLat == kHalfPi) {
        const double y = piR * tau;
        *easting = falseEasting;
        *northing = falseNorthing + (latitude < 0.0 ? -y : y);
        return 0;
    }
    const double absDlam = std::fabs(dlam);
    const double p = (kPi - absDlam) * (kPi + absDlam);
    const double q = 2.0 * kPi * absDlam;
    double x, y;
    if (tau == 0.0) {
        // Below the smallest tau: the equator.
        x = piR * q / (p + std::sqrt(p * p + q * q));
        y = 0.0;
    } else {
        const double u = (w + c) / (1.0 + c); // 1 - tau
        const double t2 = tau * tau;
        const double onePlusTau = 1.0 + tau;
        const double onePlusT2 = 1.0 + t2;
        const double onePlusT3 = 1.0 + t2 * tau;
        const double r = 1.0 + tau + t2; // (1 - tau^3)/(1 - tau)
        const double p2 = p * p;
        const double q2 = q * q;
        const double root =
            std::sqrt(p2 * r * r + q2 * onePlusTau * onePlusTau * onePlusT2); // sqrt(W)/(1 - tau)
        x = piR * q * u * onePlusTau * onePlusTau * onePlusT2 /
            (p * onePlusTau * (onePlusT2 - t2 * t2) + onePlusT3 * root);
        y = piR * tau * (4.0 * tau * p2 + q2 * onePlusTau * onePlusTau) /
            (onePlusT3 * (2.0 * tau * p2 + q2 * onePlusTau) + 2.0 * tau * p * u * root);
    }
    if (dlam < 0.0)
        x = -x;
    if (latitude < 0.0)
        y = -y;
    *easting = falseEasting + x;
    *northing = falseNorthing + y;
    return 0;
}

ProjectionError VanDerGrintenInverse(double easting, double northing, double* latitude,
                                     double* longitude) {
    using namespace vandg;
    ProjectionError bits =
        CheckGrid(easting, northing, falseEasting, window, falseNorthing, window);
    const double dx = easting - falseEasting;
    const double dy = northing - falseNorthing;
    if (!bits && std::sqrt(dx * dx + dy * dy) > window)
        bits |= kOutsideCircle;
    if (bits)
        return bits;
    const double X = dx / piR;
    const double Y = dy / piR;
    const double X2 = X * X;
    const double Y2 = Y * Y;
    const double S = X2 + Y2;
    double lat;
    if (dy == 0.0) {
        lat = 0.0;
    } else if (std::fabs(Y) < kTinyY) {
        // Next to the equator the cubic's terms underflow and its acos loses the digits of the
        // latitude; there phi = pi Y (1 + O(Y)), the term of O(Y) being at most Y.
        lat = kPi * Y;
    } else {
        const double c1 = -std::fabs(Y) * (1.0 + S);
        const double c2 = c1 - 2.0 * Y2 + X2;
        const double c3 = -2.0 * c1 + 1.0 + 2.0 * Y2 + S * S;
        const double d =
            Y2 / c3 + (2.0 * c2 * c2 * c2 / (c3 * c3 * c3) - 9.0 * c1 * c2 / (c3 * c3)) / 27.0;
        const double a1 = (c1 - c2 * c2 / (3.0 * c3)) / c3;
        const double m1 = 2.0 * std::sqrt(-a1 / 3.0);
        double u = 3.0 * d / (a1 * m1);
        // On the bounding circle (the meridians 180 degrees from the centre) u is +-1 and
        // rounding puts it just beyond; taken as the pole, such a point would lose its latitude.
        if (std::fabs(u) > 1.0 && std::fabs(u) <= 1.0 + kURounding)
            u = u > 0.0 ? 1.0 : -1.0;
        if (u > 1.0 || u < -1.0)
            lat = kHalfPi;
        else
            lat = kPi * (-m1 * std::cos(std::acos(u) / 3.0 + kPi / 3.0) - c2 / (3.0 * c3));
        if (dy < 0.0)
            lat = -lat;
    }
    // pi (S - 1 + sqrt(1 + 2 (X^2 - Y^2) + S^2))/(2X) in its conjugate form, the radicand being
    // (1 - S)^2 + 4 X^2: next to the central meridian the written form cancels.
    double lon;
    if (X == 0.0) {
        lon = centralMeridian;
    } else {
        const double absY = std::fabs(Y);
        const double oneMinusS = (1.0 - absY) * (1.0 + absY) - X2;
        lon = 2.0 * kPi * X / (std::sqrt(oneMinusS * oneMinusS + 4.0 * X2) + oneMinusS) +
              centralMeridian;
    }
    ClampGeodetic(&lat, &lon);
    *latitude = lat;
    *longitude = lon;
    return 0;
}
