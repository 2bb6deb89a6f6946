// The sweep cases of the azimuthal conversions (see singular_sweep.h).
#pragma once

#include "singular_sweep.h"

namespace geo_test {

inline const std::vector<SingularCase>& AzimuthalSweepCases() {
    static const std::vector<SingularCase> cases = {};
    return cases;
}

} // namespace geo_test
