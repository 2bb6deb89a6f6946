// The azimuthal modules for any centre. The conversions of the table use their fixed centre
// (0, 0); tests reach the polar and oblique aspects through these functions.
#pragma once

#include "projection_common.h"

#include <cstdint>

namespace geo_detail {

enum class AzimuthalAspect { Polar, Equatorial, Oblique };

struct AzimuthalCentre {
    double radius;
    double originLatitude;
    double centralMeridian;
    double falseEasting;
    double falseNorthing;
    double sinOrigin;
    double cosOrigin;
    double absOrigin;
    AzimuthalAspect aspect;
};

// Derives the sines, the absolute origin latitude and the aspect: polar when the origin lies
// within 1e-10 of a pole, equatorial when within 1e-10 of the equator, oblique otherwise.
AzimuthalCentre MakeAzimuthalCentre(double radius, double originLatitude, double centralMeridian,
                                    double falseEasting, double falseNorthing);

ProjectionError StereographicForwardAt(const AzimuthalCentre& c, double latitude, double longitude,
                                       double* easting, double* northing);
ProjectionError StereographicInverseAt(const AzimuthalCentre& c, double easting, double northing,
                                       double* latitude, double* longitude);
ProjectionError OrthographicForwardAt(const AzimuthalCentre& c, double latitude, double longitude,
                                      double* easting, double* northing);
ProjectionError OrthographicInverseAt(const AzimuthalCentre& c, double easting, double northing,
                                      double* latitude, double* longitude);
ProjectionError GnomonicForwardAt(const AzimuthalCentre& c, double latitude, double longitude,
                                  double* easting, double* northing);
ProjectionError GnomonicInverseAt(const AzimuthalCentre& c, double easting, double northing,
                                  double* latitude, double* longitude);
ProjectionError AzimuthalEquidistantForwardAt(const AzimuthalCentre& c, double latitude,
                                              double longitude, double* easting, double* northing);
ProjectionError AzimuthalEquidistantInverseAt(const AzimuthalCentre& c, double easting,
                                              double northing, double* latitude, double* longitude);

} // namespace geo_detail
