// Conversions per second of ids 100, 103, 110, 111, 115, 116, 117, 119, 120 and 123, forward and
// inverse over the same grid of points, next to PROJ's fastest call (proj_trans_generic on a
// prepared operation) for the same points and definition, with the ratio (ours / PROJ's).
// The polyconic inverse is also run by band of distance from its central meridian, with the
// passes per point its linearly converging step takes there.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "geo/projections.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

struct Case {
    const char* name; // row label
    ProjectionId id;
    const char* definition;
    double minLat, maxLat, minLon, maxLon; // degrees
};

const Case kCases[] = {
    {"100 Albers", 100, "+proj=aea +ellps=WGS84 +lat_0=45 +lat_1=40 +lat_2=50", -80, 80, -170, 170},
    {"103 Cassini", 103, "+proj=cass +ellps=WGS84", -80, 80, -4, 4},
    {"110 Lambert 1", 110, "+proj=lcc +ellps=WGS84 +lat_0=45 +lat_1=45", -30, 85, -170, 170},
    {"111 Lambert 2", 111, "+proj=lcc +ellps=WGS84 +lat_0=45 +lat_1=40 +lat_2=50", -30, 85, -170,
     170},
    {"115 Mod. Lambert", 115, "+proj=lcc +ellps=WGS84 +lat_0=45 +lat_1=40 +lat_2=50", -30, 85, -170,
     170},
    {"116 NZ map grid", 116,
     "+proj=nzmg +ellps=intl +lat_0=-41 +lon_0=173 +x_0=2510000 +y_0=6023150", -47, -35, 167, 178},
    {"117 Obl. Mercator", 117,
     "+proj=omerc +ellps=WGS84 +lat_0=45 +lat_1=40 +lon_1=-5 +lat_2=50 +lon_2=5", 0, 80, -100, 60},
    {"119 Polar stereo", 119, "+proj=stere +ellps=WGS84 +lat_0=90 +lat_ts=90", 1, 89, -180, 180},
    {"120 Polyconic <=10", 120, "+proj=poly +ellps=WGS84", -80, 80, -10, 10},
    {"120 Polyconic <=30", 120, "+proj=poly +ellps=WGS84", -80, 80, -30, 30},
    {"120 Polyconic <=60", 120, "+proj=poly +ellps=WGS84", -80, 80, -60, 60},
    {"123 Trans. Mercator", 123, "+proj=tmerc +ellps=WGS84", -80, 80, -9, 9},
};

constexpr int kSide = 40; // kSide x kSide points per case

struct Points {
    std::vector<double> lat, lon; // radians
    std::vector<double> east, north;
};

const Points& PointsFor(const Case& c) {
    static std::map<const Case*, Points> cache;
    auto it = cache.find(&c);
    if (it != cache.end())
        return it->second;
    Points p;
    for (int i = 0; i < kSide; ++i) {
        for (int j = 0; j < kSide; ++j) {
            const double lat = c.minLat + (c.maxLat - c.minLat) * (i + 0.5) / kSide;
            const double lon = c.minLon + (c.maxLon - c.minLon) * (j + 0.5) / kSide;
            if (c.id == 110)
                SetLambertConic1Parameters(6378137.0, 1 / 298.257223563, 45 * kDeg, 0, 0, 0, 1);
            double e, n;
            if ((ProjectionTable[c.id - kFirstProjectionId].Forward(lat * kDeg, lon * kDeg, &e,
                                                                    &n) &
                 0xF) != 0)
                continue;
            p.lat.push_back(lat * kDeg);
            p.lon.push_back(lon * kDeg);
            p.east.push_back(e);
            p.north.push_back(n);
        }
    }
    return cache.emplace(&c, std::move(p)).first->second;
}

void Ours(benchmark::State& state, const Case* c, bool inverse) {
    const Points& p = PointsFor(*c);
    const ProjectionEntry& entry = ProjectionTable[c->id - kFirstProjectionId];
    if (c->id == 110)
        SetLambertConic1Parameters(6378137.0, 1 / 298.257223563, 45 * kDeg, 0, 0, 0, 1);
    const size_t n = p.lat.size();
    std::vector<double> outA(n), outB(n);
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            if (inverse)
                entry.Inverse(p.east[i], p.north[i], &outA[i], &outB[i]);
            else
                entry.Forward(p.lat[i], p.lon[i], &outA[i], &outB[i]);
        }
        benchmark::DoNotOptimize(outA.data());
        benchmark::ClobberMemory();
    }
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(n * state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void Proj(benchmark::State& state, const Case* c, bool inverse) {
    const Points& p = PointsFor(*c);
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, c->definition);
    if (!pj) {
        state.SkipWithError("proj_create failed");
        return;
    }
    const size_t n = p.lat.size();
    std::vector<double> x(n), y(n);
    for (auto _ : state) {
        state.PauseTiming();
        x = inverse ? p.east : p.lon;
        y = inverse ? p.north : p.lat;
        state.ResumeTiming();
        proj_trans_generic(pj, inverse ? PJ_INV : PJ_FWD, x.data(), sizeof(double), n, y.data(),
                           sizeof(double), n, nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(n * state.iterations()),
                                                    benchmark::Counter::kIsRate);
    proj_destroy(pj);
    proj_context_destroy(ctx);
}

// The polyconic inverse's step as the module takes it, counted here: passes until the step falls
// to 1e-12 rad.
double PolyconicPasses(const Points& p) {
    const double a = 6378137.0, es = 0.00669437999014138;
    const double c0 = 0.9983242984528, c1 = 0.0025146070605187, c2 = 2.6390465943377e-06,
                 c3 = 3.4180460865959e-09;
    double total = 0;
    for (size_t i = 0; i < p.east.size(); ++i) {
        const double x = p.east[i] / a, aa = p.north[i] / a;
        if (std::fabs(p.north[i]) < 1.0)
            continue;
        const double bb = x * x + aa * aa;
        double phi = aa, step = 1;
        while (std::fabs(step) > 1e-12) {
            const double s = std::sin(phi);
            const double cc = std::sqrt(1 - es * s * s) * std::tan(phi);
            const double ma =
                c0 * phi - c1 * std::sin(2 * phi) + c2 * std::sin(4 * phi) - c3 * std::sin(6 * phi);
            const double mp = c0 - 2 * c1 * std::cos(2 * phi) + 4 * c2 * std::cos(4 * phi) -
                              6 * c3 * std::cos(6 * phi);
            const double q = c1 * std::sin(2 * phi);
            step = (aa * ma * cc + (aa - ma) - 0.5 * (ma * ma + bb) * cc) /
                   (es * q * cc * (ma * ma + bb - 2 * aa * ma) / 4 + (aa - ma) * (cc * mp - 2 / q) -
                    mp);
            phi -= step;
            ++total;
        }
    }
    return total / static_cast<double>(p.east.size());
}

// Collects points/s by benchmark name and prints the table after the run.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            auto it = r.counters.find("points/s");
            if (it != r.counters.end())
                rates[r.benchmark_name()] = it->second.value;
        }
    }
    std::map<std::string, double> rates;
};

std::string Name(const char* who, const Case& c, bool inverse) {
    return std::string(who) + "/" + c.name + (inverse ? "/inverse" : "/forward");
}

} // namespace

int main(int argc, char** argv) {
    for (const Case& c : kCases) {
        for (bool inverse : {false, true}) {
            benchmark::RegisterBenchmark(Name("geo", c, inverse).c_str(), Ours, &c, inverse);
            benchmark::RegisterBenchmark(Name("proj", c, inverse).c_str(), Proj, &c, inverse);
        }
    }
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-20s %-8s %14s %14s %8s\n", "conversion", "way", "geo points/s",
                "PROJ points/s", "ratio");
    for (const Case& c : kCases) {
        for (bool inverse : {false, true}) {
            const double ours = reporter.rates[Name("geo", c, inverse)];
            const double proj = reporter.rates[Name("proj", c, inverse)];
            if (ours == 0 || proj == 0)
                continue;
            std::printf("%-20s %-8s %14.0f %14.0f %8.2f", c.name, inverse ? "inverse" : "forward",
                        ours, proj, ours / proj);
            if (c.id == 120 && inverse)
                std::printf("   %.0f passes/point", PolyconicPasses(PointsFor(c)));
            std::printf("\n");
        }
    }
    benchmark::Shutdown();
    return 0;
}
