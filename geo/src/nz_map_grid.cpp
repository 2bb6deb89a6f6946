// Conversion 116: the New Zealand Map Grid, a conformal projection of the International 1924
// ellipsoid by complex power series, with its fixed origin and false origin. It checks fixed
// windows, and checks its computed result after writing it.
#include "projection_common.h"

using namespace geo_detail;

namespace {

struct ComplexNumber {
    double re;
    double im;
};

ComplexNumber ComplexAdd(ComplexNumber x, ComplexNumber y) {
    return {x.re + y.re, x.im + y.im};
}

ComplexNumber ComplexMultiply(ComplexNumber x, ComplexNumber y) {
    return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}

// No test for a zero divisor.
ComplexNumber ComplexDivide(ComplexNumber x, ComplexNumber y) {
    const double d = y.re * y.re + y.im * y.im;
    return {(x.re * y.re + x.im * y.im) / d, (x.im * y.re - x.re * y.im) / d};
}

ComplexNumber Scale(double k, ComplexNumber x) {
    return {k * x.re, k * x.im};
}

constexpr double kA = 6378388.0;                      // International 1924 semi-major axis
constexpr double kOriginLongitude = 3.01941960595019; // 173 degrees; origin latitude -41
constexpr double kFalseNorthing = 6023150.0;
constexpr double kFalseEasting = 2510000.0;
constexpr double kMinLatitude = -0.8464846872172498; // -48.5 degrees
constexpr double kMaxLatitude = -0.5846852994181003; // -33.5 degrees
constexpr double kMinLongitude = 2.8885199120506155; // 165.5 degrees
constexpr double kMaxLongitude = kPi;                // 180 degrees
constexpr double kMinEasting = 1810000.0;
constexpr double kMaxEasting = 3170000.0;
constexpr double kMinNorthing = 5160000.0;
constexpr double kMaxNorthing = 6900000.0;

// The grid's published coefficients (Department of Lands and Survey Technical Circular 1973/32;
// reprinted in the Office of the Surveyor-General's Technical Report 4.1, "Conversion between
// latitude and longitude and New Zealand Map Grid", 1998), in index order.
// A1..A10: latitude difference (units of 1e5 arc-seconds) to isometric latitude.
constexpr double kSeriesA[10] = {0.6399175073, -0.1358797613, 0.063294409, -0.02526853, 0.0117879,
                                 -0.0055161,   0.0026906,     -0.001333,   0.00067,     -0.00034};
// B1..B6: the forward complex series.
constexpr ComplexNumber kSeriesB[6] = {{0.7557853228, 0.0},         {0.249204646, 0.003371507},
                                       {-0.001541739, 0.041058560}, {-0.10162907, 0.01727609},
                                       {-0.26623489, -0.36249218},  {-0.6870983, -1.1651967}};
// C1..C6: the inverse series' starting value.
constexpr ComplexNumber kSeriesC[6] = {{1.3231270439, 0.0},         {-0.577245789, -0.007809598},
                                       {0.508307513, -0.112208952}, {-0.15094762, 0.18200602},
                                       {1.01418179, 1.64497696},    {1.9660549, 2.5127645}};
// D1..D9: isometric latitude back to the latitude difference.
constexpr double kSeriesD[9] = {1.5627014243, 0.5185406398, -0.03333098, -0.1052906, -0.0368594,
                                0.007317,     0.01220,      0.00394,     -0.0013};

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;

// sum_{n=1..count} c[n-1] x^n by Horner's rule from the last coefficient.
double RealSeries(const double* c, int count, double x) {
    double sum = c[count - 1];
    for (int i = count - 2; i >= 0; --i)
        sum = sum * x + c[i];
    return sum * x;
}

ComplexNumber ComplexSeries(const ComplexNumber* c, ComplexNumber z) {
    ComplexNumber sum = c[5];
    for (int i = 4; i >= 0; --i)
        sum = ComplexAdd(ComplexMultiply(sum, z), c[i]);
    return ComplexMultiply(sum, z);
}

} // namespace

ProjectionError NewZealandMapGridForward(double latitude, double longitude, double* easting,
                                         double* northing) {
    ProjectionError result = 0;
    if (OutsideRange(latitude, kMinLatitude, kMaxLatitude))
        result |= PROJ_ERROR_LATITUDE;
    if (OutsideRange(longitude, kMinLongitude, kMaxLongitude))
        result |= PROJ_ERROR_LONGITUDE;
    if (result)
        return result;

    const double dphi = (latitude * kRadToDeg + 41.0) * 3600.0 * 1e-5;
    const double psi = RealSeries(kSeriesA, 10, dphi);
    const ComplexNumber theta = {psi, longitude - kOriginLongitude};
    const ComplexNumber z = ComplexSeries(kSeriesB, theta);
    const double e = kFalseEasting + kA * z.im;
    const double n = kFalseNorthing + kA * z.re;
    *easting = e;
    *northing = n;

    if (OutsideRange(e, kMinEasting, kMaxEasting))
        result |= PROJ_ERROR_EASTING;
    if (OutsideRange(n, kMinNorthing, kMaxNorthing))
        result |= PROJ_ERROR_NORTHING;
    return result;
}

ProjectionError NewZealandMapGridInverse(double easting, double northing, double* latitude,
                                         double* longitude) {
    ProjectionError result = 0;
    if (OutsideRange(easting, kMinEasting, kMaxEasting))
        result |= PROJ_ERROR_EASTING;
    if (OutsideRange(northing, kMinNorthing, kMaxNorthing))
        result |= PROJ_ERROR_NORTHING;
    if (result)
        return result;

    const ComplexNumber z = {(northing - kFalseNorthing) / kA, (easting - kFalseEasting) / kA};
    ComplexNumber theta = ComplexSeries(kSeriesC, z);
    for (int pass = 0; pass < 2; ++pass) {
        // num = z + sum (n - 1) Bn theta^n = ((((5B6 th + 4B5) th + 3B4) th + 2B3) th + B2) th^2 +
        // z den = sum n Bn theta^(n - 1) = (((((6B6 th + 5B5) th + 4B4) th + 3B3) th + 2B2) th +
        // B1)
        ComplexNumber num = Scale(5.0, kSeriesB[5]);
        for (int k = 4; k >= 1; --k)
            num = ComplexAdd(ComplexMultiply(num, theta), Scale(k, kSeriesB[k]));
        num = ComplexAdd(ComplexMultiply(ComplexMultiply(num, theta), theta), z);
        ComplexNumber den = Scale(6.0, kSeriesB[5]);
        for (int n = 5; n >= 1; --n)
            den = ComplexAdd(ComplexMultiply(den, theta), Scale(n, kSeriesB[n - 1]));
        theta = ComplexDivide(num, den);
    }

    const double dphi = RealSeries(kSeriesD, 9, theta.re);
    const double phi = (dphi * 100000.0 / 3600.0 - 41.0) * kDegToRad;
    double lambda = kOriginLongitude + theta.im;
    if (lambda > kPi && lambda - kPi < 1e-6)
        lambda = kPi;
    *latitude = phi;
    *longitude = lambda;

    if (OutsideRange(phi, kMinLatitude, kMaxLatitude))
        result |= PROJ_ERROR_LATITUDE;
    if (OutsideRange(lambda, kMinLongitude, kMaxLongitude))
        result |= PROJ_ERROR_LONGITUDE;
    return result;
}
