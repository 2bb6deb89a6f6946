// The conversion table: one row per id, in id order (row n - 100 holds id n).
#include "geo/projections.h"

const ProjectionEntry ProjectionTable[kProjectionCount] = {
    {100, AlbersForward, AlbersInverse},
    {101, AzimuthalEquidistantForward, AzimuthalEquidistantInverse},
    {102, BonneForward, BonneInverse},
    {103, CassiniForward, CassiniInverse},
    {104, CylindricalEqualAreaForward, CylindricalEqualAreaInverse},
    {105, EckertIVForward, EckertIVInverse},
    {106, EckertVIForward, EckertVIInverse},
    {107, EquidistantCylindricalForward, EquidistantCylindricalInverse},
    {108, GnomonicForward, GnomonicInverse},
    {109, VanDerGrintenForward, VanDerGrintenInverse},
    {110, LambertConic1Forward, LambertConic1Inverse},
    {111, LambertConic2Forward, LambertConic2Inverse},
    {112, MercatorForward, MercatorInverse},
    {113, MillerForward, MillerInverse},
    {114, MollweideForward, MollweideInverse},
    {115, ModifiedLambertConicForward, ModifiedLambertConicInverse},
    {116, NewZealandMapGridForward, NewZealandMapGridInverse},
    {117, ObliqueMercatorForward, ObliqueMercatorInverse},
    {118, OrthographicForward, OrthographicInverse},
    {119, PolarStereographicForward, PolarStereographicInverse},
    {120, PolyconicForward, PolyconicInverse},
    {121, SinusoidalForward, SinusoidalInverse},
    {122, StereographicForward, StereographicInverse},
    {123, TransverseMercatorForward, TransverseMercatorInverse},
    {124, TransverseCylindricalEqualAreaForward, TransverseCylindricalEqualAreaInverse},
    {125, GeodeticForward, GeodeticInverse},
};

const ProjectionEntry* FindProjection(ProjectionId id) {
    if (id < kFirstProjectionId || id > kLastProjectionId)
        return nullptr;
    return &ProjectionTable[id - kFirstProjectionId];
}
