// Exact evaluations of a conversion's own formulas, for the cases where PROJ itself is
// inexact near a singular place (generator only; may use __float128).
#pragma once

#include "geo/projections.h"

namespace geo_test {

// Writes the true forward image of (lat, lon) for `id`; false when `id` has no exact form.
inline bool ExactForward(ProjectionId, double, double, double*, double*) {
    return false;
}

} // namespace geo_test
