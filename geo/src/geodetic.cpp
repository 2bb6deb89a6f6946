// Conversion 125: geodetic coordinates passed through unchanged, the angles in the grid places.
#include "geo/projections.h"

ProjectionError GeodeticForward(double latitude, double longitude, double* easting,
                                double* northing) {
    *easting = longitude;
    *northing = latitude;
    return 0;
}

ProjectionError GeodeticInverse(double easting, double northing, double* latitude,
                                double* longitude) {
    *latitude = northing;
    *longitude = easting;
    return 0;
}
