// Raster-map calibration: six record classes that relate the pixels of a map image to
// geographic coordinates, each for one kind of map.
//
// The classes are plain records of public fields with two operations:
//   PixelToGeo(&latitude, &longitude, x, y) writes both outputs and returns true;
//   GeoToPixel(&x, &y, longitude, latitude) writes both outputs and returns whether the pixel
//   lies inside the image (0 <= x < Width and 0 <= y < Height).
// x and y are pixel column and row. Plate carree, equal-area, Mercator and transverse Mercator
// take and give degrees; Lambert conic and degree-table calibrations take and give radians.
// Five classes interpolate each axis linearly between two tie points; the sixth works from an
// origin pixel, a scale and DegreeScaleTable.
//
// Fill a record with its Create...Calibration function, which computes the derived fields and
// refuses tie points that would make an axis divide by zero. The tie-point classes only read
// their fields (one object may serve several threads); DegreeTableCalibration writes its working
// fields on every call, so calls on one object must be serialised.
#pragma once

#include <cstdint>

// The class a record belongs to, kept in its leading field by the Create functions.
enum CalibrationKind : int32_t {
    CALIBRATION_PLATE_CARREE = 1,
    CALIBRATION_EQUAL_AREA = 2,
    CALIBRATION_MERCATOR = 3,
    CALIBRATION_TRANSVERSE_MERCATOR = 4,
    CALIBRATION_LAMBERT_CONIC = 5,
    CALIBRATION_DEGREE_TABLE = 6,
};

struct CalibrationPoint {
    double LongitudeRad;
    double LatitudeRad;
    int32_t X; // pixel column
    int32_t Y; // pixel row
};

// Plane (longitude, latitude) in radians, taken from the tie points.
struct PlateCarreeCalibration {
    int32_t Kind;
    int32_t Width;
    int32_t Height;
    CalibrationPoint Tie1;
    CalibrationPoint Tie2;

    bool PixelToGeo(double* latitude, double* longitude, double x, double y) const;
    bool GeoToPixel(double* x, double* y, double longitude, double latitude) const;
};

// Plane (longitude, sin latitude). PixelToGeo gives a latitude that is not a number for pixels
// whose plane y lies beyond +-1.
struct EqualAreaCalibration {
    int32_t Kind;
    int32_t Width;
    int32_t Height;
    CalibrationPoint Tie1;
    CalibrationPoint Tie2;
    double PlaneX1, PlaneY1, PlaneX2, PlaneY2;

    bool PixelToGeo(double* latitude, double* longitude, double x, double y) const;
    bool GeoToPixel(double* x, double* y, double longitude, double latitude) const;
};

// Plane (longitude, atanh(sin latitude)): the spherical Mercator.
struct MercatorCalibration {
    int32_t Kind;
    int32_t Width;
    int32_t Height;
    CalibrationPoint Tie1;
    CalibrationPoint Tie2;
    double PlaneX1, PlaneY1, PlaneX2, PlaneY2;

    bool PixelToGeo(double* latitude, double* longitude, double x, double y) const;
    bool GeoToPixel(double* x, double* y, double longitude, double latitude) const;
};

// Plane (0.5 atanh(cos phi sin dlambda), atan(tan phi / cos dlambda)) about CentralMeridian:
// the spherical transverse Mercator, x at half scale.
struct TransverseMercatorCalibration {
    int32_t Kind;
    int32_t Width;
    int32_t Height;
    int32_t Reserved[2]; // not read by the operations
    CalibrationPoint Tie1;
    CalibrationPoint Tie2;
    double CentralMeridian; // radians
    double PlaneX1, PlaneY1, PlaneX2, PlaneY2;

    bool PixelToGeo(double* latitude, double* longitude, double x, double y) const;
    bool GeoToPixel(double* x, double* y, double longitude, double latitude) const;
};

// The spherical Lambert conformal conic: rho = RadiusFactor cot^n(pi/4 + phi/2),
// theta = n (lambda - CentralMeridian), plane (rho sin theta, OriginRadius - rho cos theta).
// Radians in and out; the plane axes are interpolated without a longitude wrap. PixelToGeo
// finds theta in (-pi, pi] and gives lambda = theta/n + CentralMeridian unwrapped, within
// pi/|n| of CentralMeridian: GeoToPixel's inverse wherever |n (lambda - CentralMeridian)| < pi.
struct LambertConicCalibration {
    int32_t Kind;
    int32_t Width;
    int32_t Height;
    CalibrationPoint Tie1;
    CalibrationPoint Tie2;
    double CentralMeridian; // radians
    double RadiusFactor;    // R F, plane units
    double OriginRadius;    // rho0
    double PlaneX1, PlaneY1, PlaneX2, PlaneY2;
    double ConeConstant; // n
    double RadiusSign;   // +1 or -1, the sign given to rho in PixelToGeo

    bool PixelToGeo(double* latitude, double* longitude, double x, double y) const;
    bool GeoToPixel(double* x, double* y, double longitude, double latitude) const;
};

// Per-degree scale: Scale plane units (metres) per pixel, rows growing southward, the length of
// one radian of arc at each latitude from DegreeScaleTable. Radians in and out; origin in
// degrees. Both operations return false for a latitude outside -90..90 degrees, whose table
// entry is empty: GeoToPixel then writes nothing, PixelToGeo writes NaN. GeoToPixel also
// returns false, writing nothing, when Scale is 0. The two corrections for the longitude
// difference ((1 - cos dlambda) T / 1.85 and the factor 1/1.5) are not exact inverses, so a
// conversion there and back differs from the start by their difference.
struct DegreeTableCalibration {
    int32_t Kind;
    int32_t Width;
    int32_t Height;
    int32_t OriginX, OriginY;               // origin pixel
    double OriginLongitude, OriginLatitude; // degrees
    double WorkLongitude, WorkLatitude;     // set to the origin on every call
    double Scale;                           // plane units per pixel

    bool PixelToGeo(double* latitude, double* longitude, double x, double y);
    bool GeoToPixel(double* x, double* y, double longitude, double latitude);
};

// One entry per whole degree of latitude from -100 to 100, read at index trunc(latitude + 100):
// the length in metres of one radian of arc there.
constexpr int kDegreeScaleCount = 201;
extern const double DegreeScaleTable[kDegreeScaleCount];

// Set-up. Each writes *out and returns true, or returns false and leaves *out unchanged when the
// image has no pixels, when a tie point is no place (a longitude that is no finite number, a
// latitude outside [-pi/2, pi/2] or none), when the tie points share a pixel column or row, or
// when they share a plane coordinate (the same longitude, or the same latitude or its
// equivalent), one of them has no finite plane coordinate or their plane difference is none.
bool CreatePlateCarreeCalibration(int32_t width, int32_t height, const CalibrationPoint& tie1,
                                  const CalibrationPoint& tie2, PlateCarreeCalibration* out);
bool CreateEqualAreaCalibration(int32_t width, int32_t height, const CalibrationPoint& tie1,
                                const CalibrationPoint& tie2, EqualAreaCalibration* out);
bool CreateMercatorCalibration(int32_t width, int32_t height, const CalibrationPoint& tie1,
                               const CalibrationPoint& tie2, MercatorCalibration* out);
bool CreateTransverseMercatorCalibration(int32_t width, int32_t height,
                                         const CalibrationPoint& tie1, const CalibrationPoint& tie2,
                                         double centralMeridian,
                                         TransverseMercatorCalibration* out);
// The cone's parameters are the caller's: n (non-zero, with a finite 1/n), R F, rho0 and the
// sign (+1 or -1, the sign of R F), each a finite number.
bool CreateLambertConicCalibration(int32_t width, int32_t height, const CalibrationPoint& tie1,
                                   const CalibrationPoint& tie2, double centralMeridian,
                                   double coneConstant, double radiusFactor, double originRadius,
                                   double radiusSign, LambertConicCalibration* out);
// Origin in degrees; scale in metres per pixel, positive.
bool CreateDegreeTableCalibration(int32_t width, int32_t height, int32_t originX, int32_t originY,
                                  double originLongitude, double originLatitude, double scale,
                                  DegreeTableCalibration* out);

// The angle minus 2 pi if above pi, else plus 2 pi if below -pi, else unchanged (one step).
double WrapAngle(double angle);

// ln((1 + x)/(1 - x))/2.
double ArcTanh(double x);

// A record sorted by CompareKeyAscending: four 32-bit fields, then a double key.
struct KeyedRecord {
    int32_t Fields[4];
    double Key;
};

// qsort comparison of two KeyedRecord by Key: -1, 0 or 1 (ascending).
int CompareKeyAscending(const void* a, const void* b);
