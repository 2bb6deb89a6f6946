// Runs the sweep rule over a family's rows and reports the first failures and their count.
#pragma once

#include "singular_families.h"

#include <gtest/gtest.h>

#include <map>

namespace geo_test {

// Judges each row with CheckSweepRow against the case its id finds, then holds the given cases to
// at least 100 rows and no failures. A row of unknown id ends the function before those totals are
// examined.
inline void ExpectSweepRowsHold(const std::vector<SingularCase>& cases,
                                const std::vector<SweepRow>& rows) {
    std::map<ProjectionId, int> checked, failed;
    int reported = 0;
    for (const SweepRow& r : rows) {
        const SingularCase* c = FindSweepCase(r.id);
        ASSERT_NE(c, nullptr) << "row of id " << r.id << " has no case";
        ++checked[r.id];
        const std::string fault = CheckSweepRow(*c, r);
        if (fault.empty())
            continue;
        ++failed[r.id];
        // All ids share this limit of 20; failures past it still enter the totals.
        if (reported++ < 20)
            ADD_FAILURE() << c->name << " (" << c->id << "): " << fault;
    }
    for (const SingularCase& c : cases) {
        // A case that had no rows reads as 0 here and fails.
        EXPECT_GE(checked[c.id], 100) << c.name << " (" << c.id << ") has too few rows";
        EXPECT_EQ(failed[c.id], 0) << c.name << " (" << c.id << "): " << failed[c.id] << " of "
                                   << checked[c.id] << " rows break the rule";
    }
}

} // namespace geo_test
