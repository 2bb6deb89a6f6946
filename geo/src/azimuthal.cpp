#include "projection_common.h"

using geo_detail::kProjectionUnavailable;

ProjectionError AzimuthalEquidistantForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError AzimuthalEquidistantInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError GnomonicForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError GnomonicInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError OrthographicForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError OrthographicInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError StereographicForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError StereographicInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}
