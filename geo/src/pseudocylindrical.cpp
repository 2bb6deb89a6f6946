#include "projection_common.h"

using geo_detail::kProjectionUnavailable;

ProjectionError BonneForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError BonneInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError EckertIVForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError EckertIVInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError EckertVIForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError EckertVIInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError VanDerGrintenForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError VanDerGrintenInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError MollweideForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError MollweideInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError SinusoidalForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError SinusoidalInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}
