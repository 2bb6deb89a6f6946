// Coordinate conversions by id: 25 map projections and a geodetic pass-through.
//
// Every conversion is a pair of plain functions reached through ProjectionTable, row id - 100.
// Angles are radians (north and east positive), grid coordinates metres. A conversion returns
// a ProjectionError bit set and throws nothing:
//   - 0: success, both outputs written;
//   - an error bit: nothing written, the caller's variables keep their values (except the
//     bits documented below as "results written");
//   - a warning bit: both outputs written.
// Range checks come first and are all made, so several bits can come back together:
//   forward: latitude outside [-pi/2, pi/2] (or the module's narrower limit) sets 1,
//            longitude outside [-pi, 2pi] sets 2 (east longitudes 0..2pi are accepted);
//   inverse: easting outside FE +- dE sets 4, northing outside FN +- dN sets 8.
// Bounds themselves pass; a value that is no number fails its check. Output pointers must be
// valid; they are not tested for null.
// Conversions other than 110, 111 and 115 are pure and may be called from any thread; calls of
// 110, 111, 115 and SetLambertConic1Parameters must be serialised by the caller.
#pragma once

#include <cstdint>

using ProjectionId = int32_t;     // 100 to 125
using ProjectionError = uint32_t; // bit set, 0 = success

constexpr ProjectionError PROJ_ERROR_LATITUDE = 0x1;
constexpr ProjectionError PROJ_ERROR_LONGITUDE = 0x2;
constexpr ProjectionError PROJ_ERROR_EASTING = 0x4;
constexpr ProjectionError PROJ_ERROR_NORTHING = 0x8;
// Errors of SetLambertConic1Parameters.
constexpr ProjectionError PROJ_ERROR_ORIGIN_LATITUDE = 0x10;
constexpr ProjectionError PROJ_ERROR_CENTRAL_MERIDIAN = 0x20;
constexpr ProjectionError PROJ_ERROR_SCALE_FACTOR = 0x40;
constexpr ProjectionError PROJ_ERROR_SEMI_MAJOR_AXIS = 0x80;
constexpr ProjectionError PROJ_ERROR_FLATTENING = 0x100;

// (latitude, longitude, &easting, &northing)
using ProjectionForwardFn = ProjectionError (*)(double, double, double*, double*);
// (easting, northing, &latitude, &longitude)
using ProjectionInverseFn = ProjectionError (*)(double, double, double*, double*);

struct ProjectionEntry {
    ProjectionId Id;
    ProjectionForwardFn Forward;
    ProjectionInverseFn Inverse;
};

constexpr int kProjectionCount = 26;
constexpr ProjectionId kFirstProjectionId = 100;
constexpr ProjectionId kLastProjectionId = 125;

// The 26 conversions in ascending id order: the row of id n is row n - 100. Nothing checks an
// id; use FindProjection for ids that come from outside.
extern const ProjectionEntry ProjectionTable[kProjectionCount];

// The row of `id`, or null when id lies outside 100..125.
const ProjectionEntry* FindProjection(ProjectionId id);

// 100 Albers equal-area conic. Inverse: 8 when the latitude iteration runs out of passes.
// Off-map points inside a pole's arc come back at that pole.
ProjectionError AlbersForward(double latitude, double longitude, double* easting, double* northing);
ProjectionError AlbersInverse(double easting, double northing, double* latitude, double* longitude);

// 101 Azimuthal equidistant (sphere). Forward: 0x100 for the antipode of the centre.
// Inverse: window corners beyond the antipode's distance (off the map) come back past it.
ProjectionError AzimuthalEquidistantForward(double latitude, double longitude, double* easting,
                                            double* northing);
ProjectionError AzimuthalEquidistantInverse(double easting, double northing, double* latitude,
                                            double* longitude);

// 102 Bonne.
// Inverse: a point off the map is clamped to latitude +-pi/2 and longitude +-pi.
ProjectionError BonneForward(double latitude, double longitude, double* easting, double* northing);
ProjectionError BonneInverse(double easting, double northing, double* latitude, double* longitude);

// 103 Cassini. Warning 0x100 (results written): more than 4 degrees from the central meridian,
// or, inverse, where the series fails near a pole. Inverse: a northing past a pole is carried
// over it; a point off the map comes back with its longitude clamped to [-pi, pi].
ProjectionError CassiniForward(double latitude, double longitude, double* easting,
                               double* northing);
ProjectionError CassiniInverse(double easting, double northing, double* latitude,
                               double* longitude);

// 104 Cylindrical equal-area. Inverse: northings beyond the poles are clamped to them.
ProjectionError CylindricalEqualAreaForward(double latitude, double longitude, double* easting,
                                            double* northing);
ProjectionError CylindricalEqualAreaInverse(double easting, double northing, double* latitude,
                                            double* longitude);

// 105 Eckert IV (sphere).
// Inverse: a point off the map is clamped to latitude +-pi/2 and longitude +-pi.
ProjectionError EckertIVForward(double latitude, double longitude, double* easting,
                                double* northing);
ProjectionError EckertIVInverse(double easting, double northing, double* latitude,
                                double* longitude);

// 106 Eckert VI (sphere).
// Inverse: a point off the map is clamped to latitude +-pi/2 and longitude +-pi.
ProjectionError EckertVIForward(double latitude, double longitude, double* easting,
                                double* northing);
ProjectionError EckertVIInverse(double easting, double northing, double* latitude,
                                double* longitude);

// 107 Equidistant cylindrical (sphere). Inverse: northings beyond the poles are clamped to them.
ProjectionError EquidistantCylindricalForward(double latitude, double longitude, double* easting,
                                              double* northing);
ProjectionError EquidistantCylindricalInverse(double easting, double northing, double* latitude,
                                              double* longitude);

// 108 Gnomonic (sphere). Forward: 2 for a point on or beyond the centre's horizon.
ProjectionError GnomonicForward(double latitude, double longitude, double* easting,
                                double* northing);
ProjectionError GnomonicInverse(double easting, double northing, double* latitude,
                                double* longitude);

// 109 Van der Grinten (sphere). Inverse: 0x100 outside the bounding circle.
// Inverse: a point off the map within the circle is clamped to latitude +-pi/2 and longitude +-pi.
ProjectionError VanDerGrintenForward(double latitude, double longitude, double* easting,
                                     double* northing);
ProjectionError VanDerGrintenInverse(double easting, double northing, double* latitude,
                                     double* longitude);

// 110 Lambert conformal conic, one standard parallel. Forward: 1 for the pole beyond the apex;
// inverse: 8 when the latitude iteration runs out of passes.
ProjectionError LambertConic1Forward(double latitude, double longitude, double* easting,
                                     double* northing);
ProjectionError LambertConic1Inverse(double easting, double northing, double* latitude,
                                     double* longitude);

// Sets the parameters of conversion 110 (a in metres, f the flattening, angles in radians).
// Returns 0, or any of PROJ_ERROR_ORIGIN_LATITUDE, _CENTRAL_MERIDIAN, _SCALE_FACTOR,
// _SEMI_MAJOR_AXIS and _FLATTENING with nothing changed; also PROJ_ERROR_EASTING and
// PROJ_ERROR_NORTHING for a false easting or northing that is no finite number. A value that is
// no number fails its test. When the arguments pass, a cone that cannot give a finite position
// for every accepted point is refused too: _ORIGIN_LATITUDE for one too near the equator for its
// constants, else _SEMI_MAJOR_AXIS for radii (a k0 m(phi0)/n) that overflow or underflow.
ProjectionError SetLambertConic1Parameters(double a, double f, double originLatitude,
                                           double centralMeridian, double falseEasting,
                                           double falseNorthing, double scaleFactor);

// 111 Lambert conformal conic, two standard parallels (runs 110 with its equivalent cone, and so
// rewrites 110's parameters on every call).
ProjectionError LambertConic2Forward(double latitude, double longitude, double* easting,
                                     double* northing);
ProjectionError LambertConic2Inverse(double easting, double northing, double* latitude,
                                     double* longitude);

// 112 Mercator (latitude limit +-89.5 degrees).
ProjectionError MercatorForward(double latitude, double longitude, double* easting,
                                double* northing);
ProjectionError MercatorInverse(double easting, double northing, double* latitude,
                                double* longitude);

// 113 Miller cylindrical (sphere). Inverse: northings beyond the poles are clamped to them.
ProjectionError MillerForward(double latitude, double longitude, double* easting, double* northing);
ProjectionError MillerInverse(double easting, double northing, double* latitude, double* longitude);

// 114 Mollweide (sphere).
// Inverse: a point off the map is clamped to latitude +-pi/2 and longitude +-pi.
ProjectionError MollweideForward(double latitude, double longitude, double* easting,
                                 double* northing);
ProjectionError MollweideInverse(double easting, double northing, double* latitude,
                                 double* longitude);

// 115 Modified Lambert conic (over 111; passes on only bit 1 forward, bits 4 and 8 inverse).
ProjectionError ModifiedLambertConicForward(double latitude, double longitude, double* easting,
                                            double* northing);
ProjectionError ModifiedLambertConicInverse(double easting, double northing, double* latitude,
                                            double* longitude);

// 116 New Zealand map grid (fixed windows; results written with its window bits).
ProjectionError NewZealandMapGridForward(double latitude, double longitude, double* easting,
                                         double* northing);
ProjectionError NewZealandMapGridInverse(double easting, double northing, double* latitude,
                                         double* longitude);

// 117 Oblique Mercator. Inverse window bits 0x200/0x400; forward 2 (results written) for a
// point at infinity; warning 0x4000 at 90 degrees or more from the reference longitude.
ProjectionError ObliqueMercatorForward(double latitude, double longitude, double* easting,
                                       double* northing);
ProjectionError ObliqueMercatorInverse(double easting, double northing, double* latitude,
                                       double* longitude);

// 118 Orthographic (sphere). Forward: 2 beyond the horizon; inverse: 0x100 outside the circle.
ProjectionError OrthographicForward(double latitude, double longitude, double* easting,
                                    double* northing);
ProjectionError OrthographicInverse(double easting, double northing, double* latitude,
                                    double* longitude);

// 119 Polar stereographic (north pole). Forward: 1 also south of the equator. Inverse window
// bits 0x10/0x20; 0x100 outside the radius.
ProjectionError PolarStereographicForward(double latitude, double longitude, double* easting,
                                          double* northing);
ProjectionError PolarStereographicInverse(double easting, double northing, double* latitude,
                                          double* longitude);

// 120 Polyconic. Warning 0x100: more than 90 degrees from the central meridian. Inverse: a point
// off the map (past half a turn of its parallel) comes back with its longitude clamped to +-pi.
ProjectionError PolyconicForward(double latitude, double longitude, double* easting,
                                 double* northing);
ProjectionError PolyconicInverse(double easting, double northing, double* latitude,
                                 double* longitude);

// 121 Sinusoidal.
// Inverse: a point off the map is clamped to latitude +-pi/2 and longitude +-pi.
ProjectionError SinusoidalForward(double latitude, double longitude, double* easting,
                                  double* northing);
ProjectionError SinusoidalInverse(double easting, double northing, double* latitude,
                                  double* longitude);

// 122 Stereographic (sphere). Forward: 2 for the antipode; inverse window bits 0x10/0x20.
ProjectionError StereographicForward(double latitude, double longitude, double* easting,
                                     double* northing);
ProjectionError StereographicInverse(double easting, double northing, double* latitude,
                                     double* longitude);

// 123 Transverse Mercator (own longitude test: within 90 degrees of the central meridian, east
// longitudes above pi taken less 2pi). Warning 0x200: more than 9 degrees from the central
// meridian, or, inverse, where the series fails near a pole (its longitude then only brought into
// [-pi, 2pi]). Inverse: 4 | 8 (nothing written) when the series give no finite latitude or
// longitude; a latitude beyond +-pi/2 is folded back over the pole, and a longitude between pi
// and 2pi is returned as it is.
ProjectionError TransverseMercatorForward(double latitude, double longitude, double* easting,
                                          double* northing);
ProjectionError TransverseMercatorInverse(double easting, double northing, double* latitude,
                                          double* longitude);

// 124 Transverse cylindrical equal-area. Warning 0x200: 90 degrees or more from the central
// meridian; the far hemisphere folds onto the near one. Inverse: off-map eastings are clamped to
// the map's edge, and northings past a pole carried back over it with the easting mirrored.
ProjectionError TransverseCylindricalEqualAreaForward(double latitude, double longitude,
                                                      double* easting, double* northing);
ProjectionError TransverseCylindricalEqualAreaInverse(double easting, double northing,
                                                      double* latitude, double* longitude);

// 125 Geodetic pass-through: easting = longitude, northing = latitude (and back), unchecked;
// always returns 0.
ProjectionError GeodeticForward(double latitude, double longitude, double* easting,
                                double* northing);
ProjectionError GeodeticInverse(double easting, double northing, double* latitude,
                                double* longitude);
