// Placeholders for conversions that this build does not provide yet: each returns
// kProjectionUnavailable and writes nothing. This file goes when the real modules land.
#include "projection_common.h"

using geo_detail::kProjectionUnavailable;

ProjectionError AlbersForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError AlbersInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}

ProjectionError CassiniForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError CassiniInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}

ProjectionError LambertConic1Forward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError LambertConic1Inverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}

ProjectionError LambertConic2Forward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError LambertConic2Inverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}

ProjectionError ModifiedLambertConicForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError ModifiedLambertConicInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}

ProjectionError NewZealandMapGridForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError NewZealandMapGridInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}

ProjectionError ObliqueMercatorForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError ObliqueMercatorInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}

ProjectionError PolarStereographicForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError PolarStereographicInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}

ProjectionError PolyconicForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError PolyconicInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}

ProjectionError TransverseMercatorForward(double, double, double*, double*) {
    return kProjectionUnavailable;
}
ProjectionError TransverseMercatorInverse(double, double, double*, double*) {
    return kProjectionUnavailable;
}

ProjectionError SetLambertConic1Parameters(double, double, double, double, double, double, double) {
    return kProjectionUnavailable;
}
