// Azimuthal conversions on the sphere: stereographic (122), orthographic (118), gnomonic (108)
// and azimuthal equidistant (101). Each module's centre is fixed at (0, 0), so the table's
// conversions work in the equatorial aspect; the polar and oblique formulas serve other centres.
#include "azimuthal.h"

#include <cmath>

using namespace geo_detail;

namespace {

// Each module's own parameters: sphere radius, centre (0, 0) and false origin (0, 0), with the
// centre's sine, cosine and absolute latitude held precomputed.
constexpr AzimuthalCentre kEquatorialCentre = {
    kSphereRadius, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, AzimuthalAspect::Equatorial};
constexpr AzimuthalCentre kStereographic = kEquatorialCentre;
constexpr AzimuthalCentre kOrthographic = kEquatorialCentre;
constexpr AzimuthalCentre kGnomonic = kEquatorialCentre;
constexpr AzimuthalCentre kAzimuthalEquidistant = kEquatorialCentre;

const double kStereographicWindow = 1460090226.0;
const double kGnomonicWindow = 40000000.0;
const double kAzimuthalEquidistantWindow = 19903915.0;

const ProjectionError kOutside = 0x100;      // orthographic: outside the circle
const ProjectionError kAntipode = 0x100;     // azimuthal equidistant
const ProjectionError kStereoEasting = 0x10; // stereographic's own window bits
const ProjectionError kStereoNorthing = 0x20;

// sin c of the angular distance c from the centre, formed from the point's components
// perpendicular to the centre's direction, so that it keeps its digits next to the antipode.
double SinFromCentre(const AzimuthalCentre& c, double sinPhi, double cosPhi, double sinDlam,
                     double cosDlam) {
    const double x = cosPhi * sinDlam, y = c.cosOrigin * sinPhi - c.sinOrigin * cosPhi * cosDlam;
    return std::sqrt(x * x + y * y);
}

bool IsNorthCentre(const AzimuthalCentre& c) {
    return c.originLatitude >= 0.0;
}

// Latitude of the point at angular distance (sin z, cos z) from the centre.
double ObliqueLatitude(const AzimuthalCentre& c, double dy, double rho, double sinZ, double cosZ) {
    return std::asin(LimitUnit(cosZ * c.sinOrigin + dy * sinZ * c.cosOrigin / rho));
}

double ObliqueLongitude(const AzimuthalCentre& c, double dx, double dy, double rho, double sinZ,
                        double cosZ) {
    return c.centralMeridian +
           std::atan2(dx * sinZ, rho * c.cosOrigin * cosZ - dy * sinZ * c.sinOrigin);
}

double PolarLongitude(const AzimuthalCentre& c, bool north, double dx, double dy) {
    return c.centralMeridian + (north ? std::atan2(dx, -dy) : std::atan2(dx, dy));
}

} // namespace

AzimuthalCentre geo_detail::MakeAzimuthalCentre(double radius, double originLatitude,
                                                double centralMeridian, double falseEasting,
                                                double falseNorthing) {
    AzimuthalCentre c;
    c.radius = radius;
    c.originLatitude = originLatitude;
    c.centralMeridian = centralMeridian;
    c.falseEasting = falseEasting;
    c.falseNorthing = falseNorthing;
    c.sinOrigin = std::sin(originLatitude);
    c.cosOrigin = std::cos(originLatitude);
    c.absOrigin = std::fabs(originLatitude);
    if (std::fabs(c.absOrigin - kHalfPi) < 1e-10)
        c.aspect = AzimuthalAspect::Polar;
    else if (c.absOrigin <= 1e-10)
        c.aspect = AzimuthalAspect::Equatorial;
    else
        c.aspect = AzimuthalAspect::Oblique;
    return c;
}

// ---- 122 Stereographic -----------------------------------------------------------------------

ProjectionError geo_detail::StereographicForwardAt(const AzimuthalCentre& c, double latitude,
                                                   double longitude, double* easting,
                                                   double* northing) {
    const ProjectionError bits = CheckGeodetic(latitude, longitude);
    if (bits)
        return bits;
    const double dlam = ReferToMeridian(longitude, c.centralMeridian);
    const double sinPhi = std::sin(latitude);
    const double cosPhi = std::cos(latitude);
    const double sinDlam = std::sin(dlam);
    const double cosDlam = std::cos(dlam);
    // g = 1 + cos c; on the far hemisphere as sin^2 c / (1 - cos c), without the difference.
    const double cosZ = c.sinOrigin * sinPhi + c.cosOrigin * cosPhi * cosDlam;
    const double x = cosPhi * sinDlam, y = c.cosOrigin * sinPhi - c.sinOrigin * cosPhi * cosDlam;
    const double g = cosZ < 0.0 ? (x * x + y * y) / (1.0 - cosZ) : 1.0 + cosZ;
    if (std::fabs(g) <= 1e-10)
        return PROJ_ERROR_LONGITUDE; // the antipode of the centre
    const double twoR = 2.0 * c.radius;
    if (c.aspect == AzimuthalAspect::Polar) {
        if (std::fabs(std::fabs(latitude) - kHalfPi) < 1e-10) {
            *easting = c.falseEasting;
            *northing = c.falseNorthing;
        } else if (c.originLatitude > 0.0) {
            const double t = twoR * std::tan(kPi / 4.0 - latitude / 2.0);
            *easting = c.falseEasting + t * sinDlam;
            *northing = c.falseNorthing - t * cosDlam;
        } else {
            const double t = twoR * std::tan(kPi / 4.0 + latitude / 2.0);
            *easting = c.falseEasting + t * sinDlam;
            *northing = c.falseNorthing + t * cosDlam;
        }
        return 0;
    }
    double k;
    double n;
    if (c.aspect == AzimuthalAspect::Equatorial) {
        k = 2.0 / g; // g = 1 + cos phi cos dlam
        n = c.falseNorthing + c.radius * k * sinPhi;
    } else {
        k = 2.0 / g;
        n = c.falseNorthing +
            c.radius * k * (c.cosOrigin * sinPhi - c.sinOrigin * cosPhi * cosDlam);
    }
    *easting = c.falseEasting + c.radius * k * cosPhi * sinDlam;
    *northing = n;
    return 0;
}

ProjectionError geo_detail::StereographicInverseAt(const AzimuthalCentre& c, double easting,
                                                   double northing, double* latitude,
                                                   double* longitude) {
    const ProjectionError bits =
        CheckGrid(easting, northing, c.falseEasting, kStereographicWindow, c.falseNorthing,
                  kStereographicWindow, kStereoEasting, kStereoNorthing);
    if (bits)
        return bits;
    const double dx = easting - c.falseEasting;
    const double dy = northing - c.falseNorthing;
    const double rho = std::sqrt(dx * dx + dy * dy);
    double lat;
    double lon;
    if (rho <= 1e-10) {
        lat = c.originLatitude;
        lon = c.centralMeridian;
    } else {
        // z = 2 atan(rho / 2R), its sine and cosine taken algebraically.
        const double t = rho / (2.0 * c.radius);
        const double sinZ = 2.0 * t / (1.0 + t * t);
        const double cosZ = (1.0 - t * t) / (1.0 + t * t);
        lat = ObliqueLatitude(c, dy, rho, sinZ, cosZ);
        if (c.aspect == AzimuthalAspect::Polar)
            lon = PolarLongitude(c, c.originLatitude > 0.0, dx, dy);
        else
            lon = ObliqueLongitude(c, dx, dy, rho, sinZ, cosZ);
    }
    // Tidy rounding residue next to 0 and +-pi.
    if (std::fabs(lat) < 2.2e-8)
        lat = 0.0;
    lat = Limit(lat, -kHalfPi, kHalfPi);
    if (lon > kPi)
        lon = lon - kPi < 3.5e-6 ? kPi : lon - kTwoPi;
    if (lon < -kPi)
        lon = -kPi - lon < 3.5e-6 ? -kPi : lon + kTwoPi;
    if (std::fabs(lon) < 2e-7)
        lon = 0.0;
    lon = Limit(lon, -kPi, kPi);
    *latitude = lat;
    *longitude = lon;
    return 0;
}

// ---- 118 Orthographic ------------------------------------------------------------------------

ProjectionError geo_detail::OrthographicForwardAt(const AzimuthalCentre& c, double latitude,
                                                  double longitude, double* easting,
                                                  double* northing) {
    ProjectionError bits = CheckGeodetic(latitude, longitude);
    // cos(lambda - lambda0) of the horizon test is that of the wrapped difference.
    const double dlam = ReferToMeridian(longitude, c.centralMeridian);
    const double sinPhi = std::sin(latitude);
    const double cosPhi = std::cos(latitude);
    const double sinDlam = std::sin(dlam);
    const double cosDlam = std::cos(dlam);
    const double cosZ = c.sinOrigin * sinPhi + c.cosOrigin * cosPhi * cosDlam;
    if (cosZ < 0.0)
        bits |= PROJ_ERROR_LONGITUDE; // beyond the horizon; on it is accepted
    if (bits)
        return bits;
    *easting = c.falseEasting + c.radius * cosPhi * sinDlam;
    *northing =
        c.falseNorthing + c.radius * (c.cosOrigin * sinPhi - c.sinOrigin * cosPhi * cosDlam);
    return 0;
}

ProjectionError geo_detail::OrthographicInverseAt(const AzimuthalCentre& c, double easting,
                                                  double northing, double* latitude,
                                                  double* longitude) {
    ProjectionError bits =
        CheckGrid(easting, northing, c.falseEasting, c.radius, c.falseNorthing, c.radius);
    const double dx = easting - c.falseEasting;
    const double dy = northing - c.falseNorthing;
    const double rho = std::sqrt(dx * dx + dy * dy);
    if (!bits && rho > c.radius)
        bits |= kOutside;
    if (bits)
        return bits;
    if (rho == 0.0) {
        *latitude = c.originLatitude;
        *longitude = c.centralMeridian;
        return 0;
    }
    // z = asin(rho / R), its sine and cosine taken algebraically.
    const double sinZ = LimitUnit(rho / c.radius);
    const double cosZ = std::sqrt(1.0 - sinZ * sinZ);
    double lat = ObliqueLatitude(c, dy, rho, sinZ, cosZ);
    double lon;
    if (c.originLatitude == kHalfPi)
        lon = PolarLongitude(c, true, dx, dy);
    else if (c.originLatitude == -kHalfPi)
        lon = PolarLongitude(c, false, dx, dy);
    else
        lon = ObliqueLongitude(c, dx, dy, rho, sinZ, cosZ);
    ClampGeodetic(&lat, &lon);
    *latitude = lat;
    *longitude = lon;
    return 0;
}

// ---- 108 Gnomonic ----------------------------------------------------------------------------

ProjectionError geo_detail::GnomonicForwardAt(const AzimuthalCentre& c, double latitude,
                                              double longitude, double* easting, double* northing) {
    ProjectionError bits = CheckGeodetic(latitude, longitude);
    // cos(lambda - lambda0) of the hemisphere test is that of the wrapped difference.
    const double dlam = ReferToMeridian(longitude, c.centralMeridian);
    const double sinPhi = std::sin(latitude);
    const double cosPhi = CosOfAngle(latitude);
    const double sinDlam = std::sin(dlam);
    const double cosDlam = CosOfAngle(dlam);
    const double g = c.sinOrigin * sinPhi + c.cosOrigin * cosPhi * cosDlam;
    if (g <= 1e-10)
        bits |= PROJ_ERROR_LONGITUDE; // on or beyond the horizon
    if (bits)
        return bits;
    switch (c.aspect) {
    case AzimuthalAspect::Polar: {
        const double t = c.radius * cosPhi / sinPhi;
        if (c.originLatitude >= 0.0) {
            *easting = c.falseEasting + t * sinDlam;
            *northing = c.falseNorthing - t * cosDlam;
        } else {
            // Seen from the south pole both axes turn: t < 0 on the near hemisphere.
            *easting = c.falseEasting - t * sinDlam;
            *northing = c.falseNorthing - t * cosDlam;
        }
        break;
    }
    case AzimuthalAspect::Equatorial:
        *easting = c.falseEasting + c.radius * (sinDlam / cosDlam);
        *northing = c.falseNorthing + c.radius * (sinPhi / cosPhi) / cosDlam;
        break;
    case AzimuthalAspect::Oblique: {
        const double k = c.radius / g;
        *easting = c.falseEasting + k * cosPhi * sinDlam;
        *northing = c.falseNorthing + k * (c.cosOrigin * sinPhi - c.sinOrigin * cosPhi * cosDlam);
        break;
    }
    }
    return 0;
}

ProjectionError geo_detail::GnomonicInverseAt(const AzimuthalCentre& c, double easting,
                                              double northing, double* latitude,
                                              double* longitude) {
    const ProjectionError bits = CheckGrid(easting, northing, c.falseEasting, kGnomonicWindow,
                                           c.falseNorthing, kGnomonicWindow);
    if (bits)
        return bits;
    const double dx = easting - c.falseEasting;
    const double dy = northing - c.falseNorthing;
    const double rho = std::sqrt(dx * dx + dy * dy);
    double lat;
    double lon;
    if (rho <= 1e-10) {
        lat = c.originLatitude;
        lon = c.centralMeridian;
    } else {
        // z = atan(rho / R), its sine and cosine taken algebraically.
        const double u = rho / c.radius;
        const double w = std::sqrt(1.0 + u * u);
        const double sinZ = u / w;
        const double cosZ = 1.0 / w;
        lat = ObliqueLatitude(c, dy, rho, sinZ, cosZ);
        if (c.aspect == AzimuthalAspect::Polar)
            lon = PolarLongitude(c, IsNorthCentre(c), dx, dy);
        else
            lon = ObliqueLongitude(c, dx, dy, rho, sinZ, cosZ);
    }
    ClampGeodetic(&lat, &lon);
    *latitude = lat;
    *longitude = lon;
    return 0;
}

// ---- 101 Azimuthal equidistant ---------------------------------------------------------------

ProjectionError geo_detail::AzimuthalEquidistantForwardAt(const AzimuthalCentre& c, double latitude,
                                                          double longitude, double* easting,
                                                          double* northing) {
    const ProjectionError bits = CheckGeodetic(latitude, longitude);
    if (bits)
        return bits;
    const double dlam = ReferToMeridian(longitude, c.centralMeridian);
    const double sinDlam = std::sin(dlam);
    const double cosDlam = std::cos(dlam);
    if (c.aspect == AzimuthalAspect::Polar) {
        if (c.originLatitude >= 0.0) {
            const double t = c.radius * (kHalfPi - latitude);
            *easting = c.falseEasting + t * sinDlam;
            *northing = c.falseNorthing - t * cosDlam;
        } else {
            const double t = c.radius * (kHalfPi + latitude);
            *easting = c.falseEasting + t * sinDlam;
            *northing = c.falseNorthing + t * cosDlam;
        }
        return 0;
    }
    const double sinPhi = std::sin(latitude);
    const double cosPhi = std::cos(latitude);
    const double cosZ = c.aspect == AzimuthalAspect::Equatorial
                            ? cosPhi * cosDlam
                            : c.sinOrigin * sinPhi + c.cosOrigin * cosPhi * cosDlam;
    if (std::fabs(std::fabs(cosZ) - 1.0) < 1e-14) {
        if (cosZ < 0.0)
            return kAntipode;
        *easting = c.falseEasting;
        *northing = c.falseNorthing;
        return 0;
    }
    // Next to the antipode acos and sin of cos c lose their digits: c by its sine and cosine.
    double k;
    if (cosZ > -0.9) {
        const double z = std::acos(cosZ);
        k = z / std::sin(z);
    } else {
        const double sinZ = SinFromCentre(c, sinPhi, cosPhi, sinDlam, cosDlam);
        k = std::atan2(sinZ, cosZ) / sinZ;
    }
    *easting = c.falseEasting + c.radius * k * cosPhi * sinDlam;
    if (c.aspect == AzimuthalAspect::Equatorial)
        *northing = c.falseNorthing + c.radius * k * sinPhi;
    else
        *northing = c.falseNorthing +
                    c.radius * k * (c.cosOrigin * sinPhi - c.sinOrigin * cosPhi * cosDlam);
    return 0;
}

ProjectionError geo_detail::AzimuthalEquidistantInverseAt(const AzimuthalCentre& c, double easting,
                                                          double northing, double* latitude,
                                                          double* longitude) {
    const ProjectionError bits =
        CheckGrid(easting, northing, c.falseEasting, kAzimuthalEquidistantWindow, c.falseNorthing,
                  kAzimuthalEquidistantWindow);
    if (bits)
        return bits;
    const double dx = easting - c.falseEasting;
    const double dy = northing - c.falseNorthing;
    const double rho = std::sqrt(dx * dx + dy * dy);
    double lat;
    double lon;
    if (rho <= 1e-10) {
        lat = c.originLatitude;
        lon = c.centralMeridian;
    } else {
        const double z = rho / c.radius;
        const double sinZ = std::sin(z);
        const double cosZ = std::cos(z);
        lat = ObliqueLatitude(c, dy, rho, sinZ, cosZ);
        if (c.aspect == AzimuthalAspect::Polar)
            lon = PolarLongitude(c, IsNorthCentre(c), dx, dy);
        else
            lon = ObliqueLongitude(c, dx, dy, rho, sinZ, cosZ);
    }
    ClampGeodetic(&lat, &lon);
    *latitude = lat;
    *longitude = lon;
    return 0;
}

// ---- The table's conversions ----------------------------------------------------------------

ProjectionError StereographicForward(double latitude, double longitude, double* easting,
                                     double* northing) {
    return StereographicForwardAt(kStereographic, latitude, longitude, easting, northing);
}

ProjectionError StereographicInverse(double easting, double northing, double* latitude,
                                     double* longitude) {
    return StereographicInverseAt(kStereographic, easting, northing, latitude, longitude);
}

ProjectionError OrthographicForward(double latitude, double longitude, double* easting,
                                    double* northing) {
    return OrthographicForwardAt(kOrthographic, latitude, longitude, easting, northing);
}

ProjectionError OrthographicInverse(double easting, double northing, double* latitude,
                                    double* longitude) {
    return OrthographicInverseAt(kOrthographic, easting, northing, latitude, longitude);
}

ProjectionError GnomonicForward(double latitude, double longitude, double* easting,
                                double* northing) {
    return GnomonicForwardAt(kGnomonic, latitude, longitude, easting, northing);
}

ProjectionError GnomonicInverse(double easting, double northing, double* latitude,
                                double* longitude) {
    return GnomonicInverseAt(kGnomonic, easting, northing, latitude, longitude);
}

ProjectionError AzimuthalEquidistantForward(double latitude, double longitude, double* easting,
                                            double* northing) {
    return AzimuthalEquidistantForwardAt(kAzimuthalEquidistant, latitude, longitude, easting,
                                         northing);
}

ProjectionError AzimuthalEquidistantInverse(double easting, double northing, double* latitude,
                                            double* longitude) {
    return AzimuthalEquidistantInverseAt(kAzimuthalEquidistant, easting, northing, latitude,
                                         longitude);
}
