// The conversions that have a counterpart in PROJ, with the PROJ definition, the area over which
// they are compared and the agreement expected from each module's formulas.
#pragma once

#include "geo/projections.h"

#include <cmath>
#include <vector>

namespace geo_test {

constexpr double kPi = 3.14159265358979323846;

inline double Radians(double degrees) {
    return degrees * (kPi / 180.0);
}

// Angular distance in degrees from the centre (0, 0) of the azimuthal modules.
inline double FromCentreDeg(double latDeg, double lonDeg) {
    const double cosZ = std::cos(Radians(latDeg)) * std::cos(Radians(lonDeg));
    return std::acos(cosZ > 1.0 ? 1.0 : (cosZ < -1.0 ? -1.0 : cosZ)) * (180.0 / kPi);
}

struct ProjCase {
    ProjectionId id;
    const char* name;
    const char* definition; // PROJ string; spheres with +R=6371007.1810824
    double gridTolerance;   // metres, forward
    double angleTolerance;  // radians, inverse
    bool (*inArea)(double latDeg, double lonDeg);
};

inline bool Everywhere(double, double) {
    return true;
}

// Tolerances: the spherical and closed-form modules agree to rounding (a few micrometres over
// 20000 km); the ellipsoidal series of the sinusoidal, Bonne, Mercator inverse and equal-area
// inverse stop at e^6 or e^8, so they keep errors of the order of e^8 a (millimetres) and e^8
// (1e-9 rad); Eckert IV uses the 7-digit constants 0.4222382 and 1.3265004, which differ from
// the exact ones by up to 2.2e-8 relative (0.2 m on the northing, 1.5e-7 rad of latitude near
// the poles, where the northing hardly changes with latitude); Van der Grinten's inverse takes
// acos of a value next to +-1 on its bounding circle (the meridians at 180 degrees).
inline const std::vector<ProjCase>& ProjCases() {
    static const std::vector<ProjCase> cases = {
        {101, "AzimuthalEquidistant", "+proj=aeqd +lat_0=0 +lon_0=0 +R=6371007.1810824", 1e-5,
         1e-11, [](double lat, double lon) { return FromCentreDeg(lat, lon) < 175.0; }},
        {102, "Bonne", "+proj=bonne +lat_1=45 +lon_0=0 +ellps=WGS84", 2e-3, 1e-9, Everywhere},
        {104, "CylindricalEqualArea", "+proj=cea +lon_0=0 +ellps=WGS84", 1e-5, 2e-9, Everywhere},
        {105, "EckertIV", "+proj=eck4 +lon_0=0 +R=6371007.1810824", 0.25, 3e-7, Everywhere},
        {106, "EckertVI", "+proj=eck6 +lon_0=0 +R=6371007.1810824", 1e-5, 1e-11, Everywhere},
        {107, "EquidistantCylindrical", "+proj=eqc +lon_0=0 +R=6371007.1810824", 1e-5, 1e-11,
         Everywhere},
        {108, "Gnomonic", "+proj=gnom +lat_0=0 +lon_0=0 +R=6371007.1810824", 1e-5, 1e-11,
         [](double lat, double lon) { return FromCentreDeg(lat, lon) < 75.0; }},
        {109, "VanDerGrinten", "+proj=vandg +lon_0=0 +R=6371007.1810824", 1e-4, 1e-7, Everywhere},
        {112, "Mercator", "+proj=merc +lon_0=0 +ellps=WGS84", 1e-5, 1e-9,
         [](double lat, double) { return std::fabs(lat) <= 85.0; }},
        {113, "Miller", "+proj=mill +lon_0=0 +R=6371007.1810824", 1e-5, 1e-11, Everywhere},
        // PROJ's iteration stops short of the poles, which it maps to lines of up to 180 m
        // (the sweeps check the poles against true values).
        {114, "Mollweide", "+proj=moll +lon_0=0 +R=6371007.1810824", 1e-4, 1e-9,
         [](double lat, double) { return std::fabs(lat) < 90.0; }},
        {118, "Orthographic", "+proj=ortho +lat_0=0 +lon_0=0 +R=6371007.1810824", 1e-5, 1e-9,
         [](double lat, double lon) { return FromCentreDeg(lat, lon) < 89.0; }},
        {121, "Sinusoidal", "+proj=sinu +lon_0=0 +ellps=WGS84", 2e-3, 1e-9, Everywhere},
        {122, "Stereographic", "+proj=stere +lat_0=0 +lon_0=0 +k_0=1 +R=6371007.1810824", 1e-5,
         1e-11, [](double lat, double lon) { return FromCentreDeg(lat, lon) < 150.0; }},
    };
    return cases;
}

inline const ProjCase* FindProjCase(ProjectionId id) {
    for (const ProjCase& c : ProjCases())
        if (c.id == id)
            return &c;
    return nullptr;
}

// The comparison grid in degrees: the edges and the equator and meridian, and offset steps that
// land on no special value.
inline std::vector<double> GridLatitudes() {
    std::vector<double> v = {-90.0, 0.0, 90.0};
    for (int i = 0; i < 16; ++i)
        v.push_back(-84.7 + 11.3 * i);
    return v;
}

inline std::vector<double> GridLongitudes() {
    std::vector<double> v = {-180.0, 0.0, 180.0};
    for (int i = 0; i < 15; ++i)
        v.push_back(-174.4 + 23.3 * i);
    return v;
}

} // namespace geo_test
