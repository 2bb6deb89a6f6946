// Every family's sweep cases, by the name of its reference table (singular_<name>.inc).
#pragma once

#include "singular_azimuthal_cases.h"
#include "singular_conic_cases.h"
#include "singular_cylindrical_cases.h"
#include "singular_nz_map_grid_cases.h"
#include "singular_oblique_mercator_cases.h"
#include "singular_polar_stereographic_cases.h"
#include "singular_pseudocylindrical_cases.h"
#include "singular_transverse_mercator_cases.h"

namespace geo_test {

// Ties each family's name to the function giving its cases, so that tests can run by family and a
// row can find its case by id alone. The lists are passed by reference, and a lookup returns a
// pointer into them.
struct SweepFamily {
    // Also the parameter name in GoogleTest, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    const std::vector<SingularCase>& (*cases)();
};

inline const std::vector<SweepFamily>& SweepFamilies() {
    static const std::vector<SweepFamily> families = {
        {"azimuthal", AzimuthalSweepCases},
        {"conic", ConicSweepCases},
        {"cylindrical", CylindricalSweepCases},
        {"nz_map_grid", NzMapGridSweepCases},
        {"oblique_mercator", ObliqueMercatorSweepCases},
        {"polar_stereographic", PolarStereographicSweepCases},
        {"pseudocylindrical", PseudocylindricalSweepCases},
        {"transverse_mercator", TransverseMercatorSweepCases},
    };
    return families;
}

// The first match in table order wins, so an id must belong to one case only; null when none has
// it.
inline const SingularCase* FindSweepCase(ProjectionId id) {
    for (const SweepFamily& f : SweepFamilies())
        for (const SingularCase& c : f.cases())
            if (c.id == id)
                return &c;
    return nullptr;
}

} // namespace geo_test
