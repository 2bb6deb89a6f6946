// Raster-map calibration: pixels to geographic coordinates and back for six kinds of map.
#include "geo/calibration.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;

bool IsFinite(double v) {
    return std::isfinite(v);
}

// The pixel difference of the two tie points along one axis, as an integer.
double PixelSpan(int32_t from, int32_t to) {
    return static_cast<double>(static_cast<int64_t>(to) - static_cast<int64_t>(from));
}

// One axis mapped linearly between the tie points; `wrap` brings plane differences along a
// longitude-like axis into [-pi, pi].
struct Axis {
    int32_t pixel1, pixel2;
    double plane1, plane2;
    bool wrap;

    double PlaneSpan() const { return wrap ? WrapAngle(plane2 - plane1) : plane2 - plane1; }
    double ToPlane(double pixel) const {
        return plane1 + PlaneSpan() * (pixel - pixel1) / PixelSpan(pixel1, pixel2);
    }
    double ToPixel(double plane) const {
        const double d = wrap ? WrapAngle(plane - plane1) : plane - plane1;
        return pixel1 + d * PixelSpan(pixel1, pixel2) / PlaneSpan();
    }
    // Tie points that would make either direction divide by zero, or give no number.
    bool Usable() const {
        const double span = PlaneSpan();
        return pixel1 != pixel2 && IsFinite(plane1) && IsFinite(plane2) && span != 0.0 &&
               IsFinite(span);
    }
};

// A tie point that is a place: a finite longitude and a latitude within the poles.
bool IsPlace(const CalibrationPoint& p) {
    return IsFinite(p.LongitudeRad) && p.LatitudeRad >= -kPi / 2 && p.LatitudeRad <= kPi / 2;
}

// The image and its tie points: pixels to fill and places to tie them to.
bool UsableTies(int32_t width, int32_t height, const CalibrationPoint& tie1,
                const CalibrationPoint& tie2) {
    return width > 0 && height > 0 && IsPlace(tie1) && IsPlace(tie2);
}

bool Inside(double x, double y, int32_t width, int32_t height) {
    return x >= 0.0 && x < width && y >= 0.0 && y < height;
}

template <class Calibration>
void SetCommon(Calibration* c, CalibrationKind kind, int32_t width, int32_t height,
               const CalibrationPoint& tie1, const CalibrationPoint& tie2) {
    c->Kind = kind;
    c->Width = width;
    c->Height = height;
    c->Tie1 = tie1;
    c->Tie2 = tie2;
}

// The tie-point classes that keep their plane coordinates in PlaneX1..PlaneY2.
template <class Calibration> Axis XAxis(const Calibration& c, bool wrap) {
    return {c.Tie1.X, c.Tie2.X, c.PlaneX1, c.PlaneX2, wrap};
}
template <class Calibration> Axis YAxis(const Calibration& c) {
    return {c.Tie1.Y, c.Tie2.Y, c.PlaneY1, c.PlaneY2, false};
}

// Transverse Mercator plane of (longitude, latitude) in radians.
void TransverseMercatorPlane(double lon, double lat, double centralMeridian, double* px,
                             double* py) {
    const double dlam = WrapAngle(lon - centralMeridian);
    *px = 0.5 * ArcTanh(std::cos(lat) * std::sin(dlam));
    *py = std::atan(std::tan(lat) / std::cos(dlam));
}

// Lambert conic plane of (longitude, latitude) in radians.
void LambertPlane(const LambertConicCalibration& c, double lon, double lat, double* px,
                  double* py) {
    const double rho =
        c.RadiusFactor * std::pow(-std::tan(lat / 2.0 + 3.0 * kPi / 4.0), c.ConeConstant);
    const double theta = c.ConeConstant * (lon - c.CentralMeridian);
    *px = rho * std::sin(theta);
    *py = c.OriginRadius - rho * std::cos(theta);
}

// DegreeScaleTable entry for a latitude in degrees; false outside the table or on an empty
// entry (latitudes beyond the poles).
bool ScaleAt(double latitudeDeg, double* value) {
    const double index = latitudeDeg + 100.0;
    if (!(index >= 0.0 && index < kDegreeScaleCount))
        return false;
    *value = DegreeScaleTable[static_cast<int>(index)];
    return *value != 0.0;
}

} // namespace

double WrapAngle(double angle) {
    if (angle > kPi)
        return angle - 2.0 * kPi;
    if (angle < -kPi)
        return angle + 2.0 * kPi;
    return angle;
}

double ArcTanh(double x) {
    return std::log((1.0 + x) / (1.0 - x)) / 2.0;
}

int CompareKeyAscending(const void* a, const void* b) {
    double ka, kb;
    std::memcpy(&ka, static_cast<const char*>(a) + offsetof(KeyedRecord, Key), sizeof ka);
    std::memcpy(&kb, static_cast<const char*>(b) + offsetof(KeyedRecord, Key), sizeof kb);
    if (ka < kb)
        return -1;
    if (ka > kb)
        return 1;
    return 0;
}

// ---- Plate carree ---------------------------------------------------------------------------

bool PlateCarreeCalibration::PixelToGeo(double* latitude, double* longitude, double x,
                                        double y) const {
    const Axis ax = {Tie1.X, Tie2.X, Tie1.LongitudeRad, Tie2.LongitudeRad, true};
    const Axis ay = {Tie1.Y, Tie2.Y, Tie1.LatitudeRad, Tie2.LatitudeRad, false};
    *longitude = WrapAngle(ax.ToPlane(x)) * kRadToDeg;
    *latitude = ay.ToPlane(y) * kRadToDeg;
    return true;
}

bool PlateCarreeCalibration::GeoToPixel(double* x, double* y, double longitude,
                                        double latitude) const {
    const Axis ax = {Tie1.X, Tie2.X, Tie1.LongitudeRad, Tie2.LongitudeRad, true};
    const Axis ay = {Tie1.Y, Tie2.Y, Tie1.LatitudeRad, Tie2.LatitudeRad, false};
    *x = ax.ToPixel(longitude * kDegToRad);
    *y = ay.ToPixel(latitude * kDegToRad);
    return Inside(*x, *y, Width, Height);
}

bool CreatePlateCarreeCalibration(int32_t width, int32_t height, const CalibrationPoint& tie1,
                                  const CalibrationPoint& tie2, PlateCarreeCalibration* out) {
    const Axis ax = {tie1.X, tie2.X, tie1.LongitudeRad, tie2.LongitudeRad, true};
    const Axis ay = {tie1.Y, tie2.Y, tie1.LatitudeRad, tie2.LatitudeRad, false};
    if (!UsableTies(width, height, tie1, tie2) || !ax.Usable() || !ay.Usable())
        return false;
    SetCommon(out, CALIBRATION_PLATE_CARREE, width, height, tie1, tie2);
    return true;
}

// ---- Equal-area -----------------------------------------------------------------------------

bool EqualAreaCalibration::PixelToGeo(double* latitude, double* longitude, double x,
                                      double y) const {
    *latitude = std::asin(YAxis(*this).ToPlane(y)) * kRadToDeg;
    *longitude = WrapAngle(XAxis(*this, true).ToPlane(x)) * kRadToDeg;
    return true;
}

bool EqualAreaCalibration::GeoToPixel(double* x, double* y, double longitude,
                                      double latitude) const {
    *x = XAxis(*this, true).ToPixel(longitude * kDegToRad);
    *y = YAxis(*this).ToPixel(std::sin(latitude * kDegToRad));
    return Inside(*x, *y, Width, Height);
}

bool CreateEqualAreaCalibration(int32_t width, int32_t height, const CalibrationPoint& tie1,
                                const CalibrationPoint& tie2, EqualAreaCalibration* out) {
    EqualAreaCalibration c;
    SetCommon(&c, CALIBRATION_EQUAL_AREA, width, height, tie1, tie2);
    c.PlaneX1 = tie1.LongitudeRad;
    c.PlaneY1 = std::sin(tie1.LatitudeRad);
    c.PlaneX2 = tie2.LongitudeRad;
    c.PlaneY2 = std::sin(tie2.LatitudeRad);
    if (!UsableTies(width, height, tie1, tie2) || !XAxis(c, true).Usable() || !YAxis(c).Usable())
        return false;
    *out = c;
    return true;
}

// ---- Mercator -------------------------------------------------------------------------------

bool MercatorCalibration::PixelToGeo(double* latitude, double* longitude, double x,
                                     double y) const {
    *latitude = std::atan(std::sinh(YAxis(*this).ToPlane(y))) * kRadToDeg;
    *longitude = WrapAngle(XAxis(*this, true).ToPlane(x)) * kRadToDeg;
    return true;
}

bool MercatorCalibration::GeoToPixel(double* x, double* y, double longitude,
                                     double latitude) const {
    *x = XAxis(*this, true).ToPixel(longitude * kDegToRad);
    *y = YAxis(*this).ToPixel(ArcTanh(std::sin(latitude * kDegToRad)));
    return Inside(*x, *y, Width, Height);
}

bool CreateMercatorCalibration(int32_t width, int32_t height, const CalibrationPoint& tie1,
                               const CalibrationPoint& tie2, MercatorCalibration* out) {
    MercatorCalibration c;
    SetCommon(&c, CALIBRATION_MERCATOR, width, height, tie1, tie2);
    c.PlaneX1 = tie1.LongitudeRad;
    c.PlaneY1 = ArcTanh(std::sin(tie1.LatitudeRad));
    c.PlaneX2 = tie2.LongitudeRad;
    c.PlaneY2 = ArcTanh(std::sin(tie2.LatitudeRad));
    if (!UsableTies(width, height, tie1, tie2) || !XAxis(c, true).Usable() || !YAxis(c).Usable())
        return false;
    *out = c;
    return true;
}

// ---- Transverse Mercator --------------------------------------------------------------------

bool TransverseMercatorCalibration::PixelToGeo(double* latitude, double* longitude, double x,
                                               double y) const {
    const double d = XAxis(*this, true).ToPlane(x) / 0.5;
    const double v = YAxis(*this).ToPlane(y);
    *latitude = std::asin(std::sin(v) / std::cosh(d)) * kRadToDeg;
    *longitude = WrapAngle(std::atan(std::sinh(d) / std::cos(v)) + CentralMeridian) * kRadToDeg;
    return true;
}

bool TransverseMercatorCalibration::GeoToPixel(double* x, double* y, double longitude,
                                               double latitude) const {
    double px, py;
    TransverseMercatorPlane(longitude * kDegToRad, latitude * kDegToRad, CentralMeridian, &px, &py);
    *x = XAxis(*this, true).ToPixel(px);
    *y = YAxis(*this).ToPixel(py);
    return Inside(*x, *y, Width, Height);
}

bool CreateTransverseMercatorCalibration(int32_t width, int32_t height,
                                         const CalibrationPoint& tie1, const CalibrationPoint& tie2,
                                         double centralMeridian,
                                         TransverseMercatorCalibration* out) {
    TransverseMercatorCalibration c;
    SetCommon(&c, CALIBRATION_TRANSVERSE_MERCATOR, width, height, tie1, tie2);
    c.Reserved[0] = c.Reserved[1] = 0;
    c.CentralMeridian = centralMeridian;
    TransverseMercatorPlane(tie1.LongitudeRad, tie1.LatitudeRad, centralMeridian, &c.PlaneX1,
                            &c.PlaneY1);
    TransverseMercatorPlane(tie2.LongitudeRad, tie2.LatitudeRad, centralMeridian, &c.PlaneX2,
                            &c.PlaneY2);
    if (!UsableTies(width, height, tie1, tie2) || !IsFinite(centralMeridian) ||
        !XAxis(c, true).Usable() || !YAxis(c).Usable())
        return false;
    *out = c;
    return true;
}

// ---- Lambert conformal conic ----------------------------------------------------------------

bool LambertConicCalibration::PixelToGeo(double* latitude, double* longitude, double x,
                                         double y) const {
    const double px = XAxis(*this, false).ToPlane(x);
    const double py = YAxis(*this).ToPlane(y);
    const double dy = OriginRadius - py;
    const double rho = RadiusSign * std::sqrt(px * px + dy * dy);
    // (px, dy) = rho (sin theta, cos theta): the quadrant from both, with rho's sign taken out.
    const double theta = std::atan2(RadiusSign * px, RadiusSign * dy);
    *latitude = 2.0 * std::atan(std::pow(RadiusFactor / rho, 1.0 / ConeConstant)) - kPi / 2.0;
    *longitude = theta / ConeConstant + CentralMeridian;
    return true;
}

bool LambertConicCalibration::GeoToPixel(double* x, double* y, double longitude,
                                         double latitude) const {
    double px, py;
    LambertPlane(*this, longitude, latitude, &px, &py);
    *x = XAxis(*this, false).ToPixel(px);
    *y = YAxis(*this).ToPixel(py);
    return Inside(*x, *y, Width, Height);
}

bool CreateLambertConicCalibration(int32_t width, int32_t height, const CalibrationPoint& tie1,
                                   const CalibrationPoint& tie2, double centralMeridian,
                                   double coneConstant, double radiusFactor, double originRadius,
                                   double radiusSign, LambertConicCalibration* out) {
    // PixelToGeo takes (RadiusFactor / rho)^(1/n) with rho of RadiusSign's sign: the two signs
    // must agree, and 1/n must be a number.
    if (coneConstant == 0.0 || !IsFinite(coneConstant) || !IsFinite(1.0 / coneConstant) ||
        !IsFinite(radiusFactor) || !IsFinite(originRadius) || !IsFinite(centralMeridian) ||
        (radiusSign != 1.0 && radiusSign != -1.0) || !(radiusSign * radiusFactor > 0.0))
        return false;
    LambertConicCalibration c;
    SetCommon(&c, CALIBRATION_LAMBERT_CONIC, width, height, tie1, tie2);
    c.CentralMeridian = centralMeridian;
    c.RadiusFactor = radiusFactor;
    c.OriginRadius = originRadius;
    c.ConeConstant = coneConstant;
    c.RadiusSign = radiusSign;
    LambertPlane(c, tie1.LongitudeRad, tie1.LatitudeRad, &c.PlaneX1, &c.PlaneY1);
    LambertPlane(c, tie2.LongitudeRad, tie2.LatitudeRad, &c.PlaneX2, &c.PlaneY2);
    if (!UsableTies(width, height, tie1, tie2) || !XAxis(c, false).Usable() || !YAxis(c).Usable())
        return false;
    *out = c;
    return true;
}

// ---- Degree table ---------------------------------------------------------------------------

bool DegreeTableCalibration::GeoToPixel(double* x, double* y, double longitude, double latitude) {
    WorkLongitude = OriginLongitude;
    WorkLatitude = OriginLatitude;
    if (Scale == 0.0)
        return false;
    const double d = kPi / 180.0;
    const double lon = longitude * kRadToDeg;
    const double lat = latitude * kRadToDeg;
    double t;
    if (!ScaleAt(lat, &t))
        return false;
    double px = std::cos(lat * d) * t * d * (lon - WorkLongitude);
    double py =
        t * d * (lat - WorkLatitude) + (1.0 - std::cos((lon - WorkLongitude) * d)) * t / 1.85;
    px /= Scale;
    py /= Scale;
    *x = OriginX + px;
    *y = OriginY - py;
    return Inside(*x, *y, Width, Height);
}

bool DegreeTableCalibration::PixelToGeo(double* latitude, double* longitude, double x, double y) {
    WorkLongitude = OriginLongitude;
    WorkLatitude = OriginLatitude;
    const double d = kPi / 180.0;
    const double sx = (OriginX - x) * Scale;
    const double sy = (y - OriginY) * Scale;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double lat = WorkLatitude;
    double t;
    for (int pass = 0; pass < 4; ++pass) {
        const double previous = lat;
        if (!ScaleAt(previous, &t)) {
            *latitude = *longitude = nan;
            return false;
        }
        lat = WorkLatitude - sy / (t * d);
        if (std::fabs(lat - previous) < 1.0)
            break;
    }
    if (!ScaleAt(lat, &t)) {
        *latitude = *longitude = nan;
        return false;
    }
    double lon = WorkLongitude - sx / (t * d * std::cos(lat * d));
    lat = lat - lat * (1.0 - std::cos(std::fabs(lon - WorkLongitude) * d)) / 1.5;
    if (!ScaleAt(lat, &t)) {
        *latitude = *longitude = nan;
        return false;
    }
    lon = WorkLongitude - sx / (t * d * std::cos(lat * d));
    *latitude = lat * kDegToRad;
    *longitude = lon * kDegToRad;
    return true;
}

bool CreateDegreeTableCalibration(int32_t width, int32_t height, int32_t originX, int32_t originY,
                                  double originLongitude, double originLatitude, double scale,
                                  DegreeTableCalibration* out) {
    double t;
    if (width <= 0 || height <= 0 || !(scale > 0.0) || !IsFinite(scale) ||
        !IsFinite(originLongitude) || !ScaleAt(originLatitude, &t))
        return false;
    out->Kind = CALIBRATION_DEGREE_TABLE;
    out->Width = width;
    out->Height = height;
    out->OriginX = originX;
    out->OriginY = originY;
    out->OriginLongitude = originLongitude;
    out->OriginLatitude = originLatitude;
    out->WorkLongitude = originLongitude;
    out->WorkLatitude = originLatitude;
    out->Scale = scale;
    return true;
}

// Gaussian mean radius of curvature sqrt(M N) = a sqrt(1 - e^2) / (1 - e^2 sin^2 phi) of the
// WGS-84 ellipsoid at each whole degree, in metres: one radian of arc there, between the
// meridian radius M that the northing follows and the prime-vertical radius N that the parallels
// follow (within 0.5 % of both). Entries beyond the poles (-100..-91 and 91..100) are empty.
const double DegreeScaleTable[kDegreeScaleCount] = {
    0.0,          0.0,          0.0,          0.0,          0.0,          0.0,
    0.0,          0.0,          0.0,          0.0,          6399593.6258, 6399580.4890,
    6399541.0949, 6399475.4925, 6399383.7633, 6399266.0214, 6399122.4130, 6398953.1166,
    6398758.3425, 6398538.3326, 6398293.3601, 6398023.7293, 6397729.7748, 6397411.8614,
    6397070.3835, 6396705.7646, 6396318.4569, 6395908.9403, 6395477.7222, 6395025.3367,
    6394552.3439, 6394059.3289, 6393546.9016, 6393015.6955, 6392466.3671, 6391899.5948,
    6391316.0782, 6390716.5372, 6390101.7112, 6389472.3578, 6388829.2523, 6388173.1862,
    6387504.9666, 6386825.4150, 6386135.3665, 6385435.6683, 6384727.1789, 6384010.7672,
    6383287.3111, 6382557.6966, 6381822.8166, 6381083.5697, 6380340.8595, 6379595.5929,
    6378848.6795, 6378101.0302, 6377353.5561, 6376607.1676, 6375862.7730, 6375121.2775,
    6374383.5823, 6373650.5832, 6372923.1699, 6372202.2245, 6371488.6206, 6370783.2227,
    6370086.8843, 6369400.4478, 6368724.7428, 6368060.5855, 6367408.7777, 6366770.1057,
    6366145.3395, 6365535.2320, 6364940.5178, 6364361.9128, 6363800.1129, 6363255.7936,
    6362729.6089, 6362222.1907, 6361734.1482, 6361266.0669, 6360818.5082, 6360392.0087,
    6359987.0793, 6359604.2052, 6359243.8447, 6358906.4291, 6358592.3623, 6358302.0198,
    6358035.7490, 6357793.8680, 6357576.6660, 6357384.4026, 6357217.3074, 6357075.5800,
    6356959.3898, 6356868.8754, 6356804.1450, 6356765.2758, 6356752.3142, 6356765.2758,
    6356804.1450, 6356868.8754, 6356959.3898, 6357075.5800, 6357217.3074, 6357384.4026,
    6357576.6660, 6357793.8680, 6358035.7490, 6358302.0198, 6358592.3623, 6358906.4291,
    6359243.8447, 6359604.2052, 6359987.0793, 6360392.0087, 6360818.5082, 6361266.0669,
    6361734.1482, 6362222.1907, 6362729.6089, 6363255.7936, 6363800.1129, 6364361.9128,
    6364940.5178, 6365535.2320, 6366145.3395, 6366770.1057, 6367408.7777, 6368060.5855,
    6368724.7428, 6369400.4478, 6370086.8843, 6370783.2227, 6371488.6206, 6372202.2245,
    6372923.1699, 6373650.5832, 6374383.5823, 6375121.2775, 6375862.7730, 6376607.1676,
    6377353.5561, 6378101.0302, 6378848.6795, 6379595.5929, 6380340.8595, 6381083.5697,
    6381822.8166, 6382557.6966, 6383287.3111, 6384010.7672, 6384727.1789, 6385435.6683,
    6386135.3665, 6386825.4150, 6387504.9666, 6388173.1862, 6388829.2523, 6389472.3578,
    6390101.7112, 6390716.5372, 6391316.0782, 6391899.5948, 6392466.3671, 6393015.6955,
    6393546.9016, 6394059.3289, 6394552.3439, 6395025.3367, 6395477.7222, 6395908.9403,
    6396318.4569, 6396705.7646, 6397070.3835, 6397411.8614, 6397729.7748, 6398023.7293,
    6398293.3601, 6398538.3326, 6398758.3425, 6398953.1166, 6399122.4130, 6399266.0214,
    6399383.7633, 6399475.4925, 6399541.0949, 6399580.4890, 6399593.6258, 0.0,
    0.0,          0.0,          0.0,          0.0,          0.0,          0.0,
    0.0,          0.0,          0.0,
};
