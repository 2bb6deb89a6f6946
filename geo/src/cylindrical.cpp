#include "projection_common.h"

using geo_detail::kProjectionUnavailable;

ProjectionError CylindricalEqualAreaForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError CylindricalEqualAreaInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError EquidistantCylindricalForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError EquidistantCylindricalInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError MercatorForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError MercatorInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError MillerForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError MillerInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError TransverseCylindricalEqualAreaForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError TransverseCylindricalEqualAreaInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}
