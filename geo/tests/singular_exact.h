// Exact evaluations of a conversion's own formulas, for the cases where PROJ itself is
// inexact near a singular place (generator only; may use __float128).
#pragma once

#include "geo/projections.h"
#include "singular_exact_azimuthal.h"
#include "singular_exact_cylindrical.h"

namespace geo_test {

// Writes the true forward image of (lat, lon) for `id`; false when `id` has no exact form.
inline bool ExactForward(ProjectionId id, double lat, double lon, double* e, double* n) {
    if (ExactCylindricalForward(id, lat, lon, e, n) || ExactAzimuthalForward(id, lat, lon, e, n))
        return true;
    return false;
}

} // namespace geo_test
