// The sweep cases of the pseudocylindrical conversions (see singular_sweep.h).
#pragma once

#include "singular_sweep.h"

namespace geo_test {

inline const std::vector<SingularCase>& PseudocylindricalSweepCases() {
    static const std::vector<SingularCase> cases = {
        {121, "Sinusoidal", "+proj=sinu +lon_0=0 +ellps=WGS84", 0.0, 0, {-20037509.0, 20037509.0},
         {-10001966.0, 10001966.0}, -kSweepPi, kSweepPi,
         [] { return StandardSweep(0.0, {-1.2, -0.4, 0.7, 1.5}, {-3.0, -1.0, 0.5, 2.0, 4.0}); }},
    };
    return cases;
}

} // namespace geo_test
