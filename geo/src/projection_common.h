// Shared steps of every conversion module: range checks, the longitude wrap, clamps and the
// meridian-arc series. Private to geo/.
#pragma once

#include "geo/projections.h"

#include <cmath>

namespace geo_detail {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kHalfPi = 0.5 * kPi;
// pi/2 less kHalfPi: with it a co-latitude next to a pole keeps its digits.
constexpr double kHalfPiLow = 6.123233995736766e-17;

// pi/2 - |x| to the last bits of x.
inline double CoAngle(double x) {
    return (kHalfPi - std::fabs(x)) + kHalfPiLow;
}

// cos x, and next to a quarter turn (cos x below 1e-3) the sine of the co-angle: some
// platforms' cos reduces its argument by a short pi and so keeps only an absolute error there,
// where the value is small.
inline double CosOfAngle(double x) {
    const double c = std::cos(x);
    if (std::fabs(c) >= 1e-3)
        return c;
    return std::sin(CoAngle(x));
}

// q(pi/2) - q(phi) of the authalic latitude (e > 0), from s = |sin phi| and 1 - s formed apart
// (from the co-latitude), without the cancellation of the difference:
//   (1 - s)(1 + e^2 s)/(1 - e^2 s^2) + ((1 - e^2)/e) atanh(e (1 - s)/(1 - e^2 s)).
inline double AuthalicPolarGap(double s, double oneMinusS, double e, double es) {
    return oneMinusS * (1.0 + es * s) / (1.0 - es * s * s) +
           (1.0 - es) / e * std::atanh(e * oneMinusS / (1.0 - es * s));
}

// Defaults shared by the modules (each module still keeps its own copy as file statics).
constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84Es = 0.00669437999014138; // e squared
constexpr double kWgs84F = 1.0 / 298.257223563;
constexpr double kSphereRadius = 6371007.1810824;

// Returned by conversions that this build does not provide yet; never set by a real module.
constexpr ProjectionError kProjectionUnavailable = 0x80000000u;

// True unless low <= value <= high: a value that is no number lies outside every range.
inline bool OutsideRange(double value, double low, double high) {
    return !(value >= low && value <= high);
}

// Forward range checks: bit 1 for a latitude outside [-latLimit, latLimit], bit 2 for a
// longitude outside [-pi, 2pi]. Both are always tested; bounds pass, NaN fails.
inline ProjectionError CheckGeodetic(double latitude, double longitude, double latLimit = kHalfPi) {
    ProjectionError bits = 0;
    if (OutsideRange(latitude, -latLimit, latLimit))
        bits |= PROJ_ERROR_LATITUDE;
    if (OutsideRange(longitude, -kPi, kTwoPi))
        bits |= PROJ_ERROR_LONGITUDE;
    return bits;
}

// True when value lies outside [centre - halfWidth, centre + halfWidth] (bounds pass) or is no
// number.
inline bool OutsideWindow(double value, double centre, double halfWidth) {
    return OutsideRange(value, centre - halfWidth, centre + halfWidth);
}

// Inverse range checks: eastBit for an easting outside FE +- dE, northBit for a northing outside
// FN +- dN (NaN included). Both are always tested.
inline ProjectionError CheckGrid(double easting, double northing, double falseEasting,
                                 double deltaEasting, double falseNorthing, double deltaNorthing,
                                 ProjectionError eastBit = PROJ_ERROR_EASTING,
                                 ProjectionError northBit = PROJ_ERROR_NORTHING) {
    ProjectionError bits = 0;
    if (OutsideWindow(easting, falseEasting, deltaEasting))
        bits |= eastBit;
    if (OutsideWindow(northing, falseNorthing, deltaNorthing))
        bits |= northBit;
    return bits;
}

// One step of 2pi: above pi loses 2pi, then below -pi gains 2pi.
inline double WrapOnce(double angle) {
    if (angle > kPi)
        angle -= kTwoPi;
    if (angle < -kPi)
        angle += kTwoPi;
    return angle;
}

// The longitude referred to the central meridian and wrapped by one step.
inline double ReferToMeridian(double longitude, double centralMeridian) {
    return WrapOnce(longitude - centralMeridian);
}

inline double Limit(double value, double low, double high) {
    return value < low ? low : (value > high ? high : value);
}

// asin/acos arguments pushed past +-1 by rounding.
inline double LimitUnit(double value) {
    return Limit(value, -1.0, 1.0);
}

// The inverse clamp: latitude limited to [-pi/2, pi/2]; longitude wrapped once and limited to
// [-pi, pi].
inline void ClampGeodetic(double* latitude, double* longitude) {
    *latitude = Limit(*latitude, -kHalfPi, kHalfPi);
    *longitude = Limit(WrapOnce(*longitude), -kPi, kPi);
}

// Meridian distance M(phi) = a (c0 phi - c1 sin 2phi + c2 sin 4phi - c3 sin 6phi).
struct MeridianSeries {
    double c0, c1, c2, c3;
};

inline double MeridianDistance(double a, const MeridianSeries& s, double phi) {
    return a * (s.c0 * phi - s.c1 * std::sin(2.0 * phi) + s.c2 * std::sin(4.0 * phi) -
                s.c3 * std::sin(6.0 * phi));
}

// Footpoint latitude mu + d1 sin 2mu + d2 sin 4mu + d3 sin 6mu + d4 sin 8mu, mu = m/(a c0).
struct FootpointSeries {
    double d1, d2, d3, d4;
};

inline double FootpointLatitude(double a, double c0, const FootpointSeries& s, double m) {
    const double mu = m / (a * c0);
    return mu + s.d1 * std::sin(2.0 * mu) + s.d2 * std::sin(4.0 * mu) + s.d3 * std::sin(6.0 * mu) +
           s.d4 * std::sin(8.0 * mu);
}

// The WGS-84 series for the defaults (e^2 = 0.00669437999014138).
constexpr MeridianSeries kWgs84Meridian = {0.9983242984528, 0.0025146070605187, 2.6390465943377e-06,
                                           3.4180460865959e-09};
constexpr FootpointSeries kWgs84Footpoint = {0.0025188265843907, 3.7009490356205e-06,
                                             7.4478137675038e-09, 1.7035993238596e-11};

} // namespace geo_detail
