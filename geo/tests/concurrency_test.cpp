// Every conversion other than 110, 111 and 115 keeps no state: many threads calling them at once
// get exactly what one thread gets.
#include "geo/projections.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

bool SharesState(ProjectionId id) {
    return id == 110 || id == 111 || id == 115;
}

struct Call {
    int row;
    bool inverse;
    double x, y;
};

struct Result {
    ProjectionError bits;
    double a, b;
    bool operator==(const Result& o) const {
        // Bit for bit, no number included: the same code on the same machine.
        return bits == o.bits && std::memcmp(&a, &o.a, sizeof a) == 0 &&
               std::memcmp(&b, &o.b, sizeof b) == 0;
    }
};

Result Convert(const Call& c) {
    Result r = {0, -1.0, -1.0};
    const ProjectionEntry& p = ProjectionTable[c.row];
    r.bits = c.inverse ? p.Inverse(c.x, c.y, &r.a, &r.b) : p.Forward(c.x, c.y, &r.a, &r.b);
    return r;
}

std::vector<Call> MakeCalls() {
    std::vector<std::pair<double, double>> geodetic;
    for (double lat = -89.0; lat <= 89.0; lat += 22.25)
        for (double lon = -179.0; lon <= 359.0; lon += 41.0)
            geodetic.push_back({lat * kDeg, lon * kDeg});
    for (double lat = -47.0; lat <= -35.0; lat += 4.0) // the map grid's window
        for (double lon = 166.0; lon <= 179.0; lon += 4.0)
            geodetic.push_back({lat * kDeg, lon * kDeg});
    geodetic.push_back({1.6, 7.0}); // out of range

    std::vector<Call> calls;
    for (int row = 0; row < kProjectionCount; ++row) {
        if (SharesState(ProjectionTable[row].Id))
            continue;
        for (const auto& g : geodetic) {
            calls.push_back({row, false, g.first, g.second});
            const Result r = Convert(calls.back());
            if ((r.bits & 0xF) == 0)
                calls.push_back({row, true, r.a, r.b}); // back again
        }
        calls.push_back({row, true, 1e9, -1e9}); // out of every window
    }
    return calls;
}

TEST(GeoConcurrency, StatelessConversionsGiveTheSameResultsOnManyThreads) {
    const std::vector<Call> calls = MakeCalls();
    std::vector<Result> expected;
    for (const Call& c : calls)
        expected.push_back(Convert(c));

    constexpr int kThreads = 8;
    constexpr int kRounds = 3;
    std::atomic<int> mismatches{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                // Each thread walks the calls from its own starting point, so that different
                // conversions run side by side.
                const size_t n = calls.size();
                for (size_t k = 0; k < n; ++k) {
                    const size_t i = (k + t * n / kThreads) % n;
                    if (!(Convert(calls[i]) == expected[i]))
                        ++mismatches;
                }
            }
        });
    }
    go = true;
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_GT(calls.size(), 23u * 100u);
}

} // namespace
