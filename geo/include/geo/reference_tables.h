// Reference tables of the Earth's figure and of geodetic datums, for callers that need ellipsoid
// parameters or three-parameter datum shifts. Data only: nothing in the library reads them, and
// there are no lookup functions (a caller that searches by name or code does so itself). All of
// it is constant from before the program's entry point; any thread may read it.
#pragma once

#include <cstdint>

struct EllipsoidRecord {
    const char* Name;
    double SemiMajorAxis;     // metres
    double InverseFlattening; // 1/f
};

constexpr int kEllipsoidCount = 27;
// Indexed from 0; DatumTable refers to these rows.
extern const EllipsoidRecord EllipsoidTable[kEllipsoidCount];

struct DatumRecord {
    const char* Name;       // null in the end row
    int32_t EllipsoidIndex; // row of EllipsoidTable
    double DeltaX;          // the datum's three-parameter shift to WGS 84, metres
    double DeltaY;
    double DeltaZ;
};

constexpr int kDatumCount = 122;
// 122 named rows, then one row of all zeros (null name) that ends the table.
extern const DatumRecord DatumTable[kDatumCount + 1];

struct EllipsoidCodeRecord {
    char Name[30]; // NUL-terminated
    char Code[3];  // two capital letters and a NUL
    double SemiMajorAxis;
    double SemiMinorAxis;
    double InverseFlattening;
};

constexpr int kEllipsoidCodeCount = 23;
extern const EllipsoidCodeRecord EllipsoidCodeTable[kEllipsoidCodeCount];

struct EllipsoidListEntry {
    EllipsoidListEntry(int32_t id, const char* name, double radius, double eccentricitySquared);

    int32_t Id;
    const char* Name;
    double EquatorialRadius;    // whole metres
    double EccentricitySquared; // at most seven significant digits
};

constexpr int kEllipsoidListCount = 24;
// Position 0 is a placeholder with id -1; the others have id = position. Coarser than
// EllipsoidTable. Filled once by static initialisation, in array order.
extern const EllipsoidListEntry EllipsoidList[kEllipsoidListCount];

// From the literal 3.14159265, not from the full value of pi.
extern const double QuarterPi;        // 3.14159265 / 4
extern const double DegreesToRadians; // 3.14159265 / 180
extern const double RadiansToDegrees; // 180 / 3.14159265
