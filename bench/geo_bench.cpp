// Geodesy conversions against PROJ (Google Benchmark, native): forward and inverse points per
// second for each conversion over the same grid of points, next to PROJ's fastest call for the
// same points (proj_trans_generic on a prepared PJ), with the ratio.
#include "geo/projections.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kD = kPi / 180.0;

double FromCentreDeg(double lat, double lon) {
    const double c = std::cos(lat * kD) * std::cos(lon * kD);
    return std::acos(std::fmax(-1.0, std::fmin(1.0, c))) / kD;
}

struct Case {
    ProjectionId id;
    const char* name;
    const char* proj; // empty: no PROJ counterpart
    bool (*inArea)(double latDeg, double lonDeg);
};

bool Everywhere(double, double) {
    return true;
}

const Case kCases[] = {
    {101, "AzimuthalEquidistant", "+proj=aeqd +lat_0=0 +R=6371007.1810824",
     [](double lat, double lon) { return FromCentreDeg(lat, lon) < 175.0; }},
    {102, "Bonne", "+proj=bonne +lat_1=45 +ellps=WGS84", Everywhere},
    {104, "CylindricalEqualArea", "+proj=cea +ellps=WGS84", Everywhere},
    {105, "EckertIV", "+proj=eck4 +R=6371007.1810824", Everywhere},
    {106, "EckertVI", "+proj=eck6 +R=6371007.1810824", Everywhere},
    {107, "EquidistantCylindrical", "+proj=eqc +R=6371007.1810824", Everywhere},
    {108, "Gnomonic", "+proj=gnom +lat_0=0 +R=6371007.1810824",
     [](double lat, double lon) { return FromCentreDeg(lat, lon) < 75.0; }},
    {109, "VanDerGrinten", "+proj=vandg +R=6371007.1810824", Everywhere},
    {112, "Mercator", "+proj=merc +ellps=WGS84",
     [](double lat, double) { return std::fabs(lat) <= 85.0; }},
    {113, "Miller", "+proj=mill +R=6371007.1810824", Everywhere},
    {114, "Mollweide", "+proj=moll +R=6371007.1810824", Everywhere},
    {118, "Orthographic", "+proj=ortho +lat_0=0 +R=6371007.1810824",
     [](double lat, double lon) { return FromCentreDeg(lat, lon) < 89.0; }},
    {121, "Sinusoidal", "+proj=sinu +ellps=WGS84", Everywhere},
    {122, "Stereographic", "+proj=stere +lat_0=0 +k_0=1 +R=6371007.1810824",
     [](double lat, double lon) { return FromCentreDeg(lat, lon) < 150.0; }},
    {124, "TransverseCylindricalEqualArea", "",
     [](double lat, double lon) { return std::fabs(lon) < 80.0 && std::fabs(lat) < 89.0; }},
    {125, "Geodetic", "", Everywhere},
};

// The same points for both libraries: a 1.1-degree grid over the conversion's area, in
// radians, with the grid coordinates that the conversion gives for them.
struct Points {
    std::vector<double> lat, lon, east, north;
};

Points MakePoints(const Case& c) {
    Points p;
    const ProjectionEntry& row = ProjectionTable[c.id - kFirstProjectionId];
    for (double lat = -89.95; lat <= 90.0; lat += 1.1) {
        for (double lon = -179.95; lon <= 180.0; lon += 1.1) {
            if (!c.inArea(lat, lon))
                continue;
            double e, n;
            if (row.Forward(lat * kD, lon * kD, &e, &n) & 0xFFu)
                continue;
            p.lat.push_back(lat * kD);
            p.lon.push_back(lon * kD);
            p.east.push_back(e);
            p.north.push_back(n);
        }
    }
    return p;
}

void GeoForward(benchmark::State& state, const Case* c) {
    const Points p = MakePoints(*c);
    const ProjectionForwardFn forward = ProjectionTable[c->id - kFirstProjectionId].Forward;
    std::vector<double> e(p.lat.size()), n(p.lat.size());
    for (auto _ : state) {
        for (size_t i = 0; i < p.lat.size(); ++i)
            forward(p.lat[i], p.lon[i], &e[i], &n[i]);
        benchmark::DoNotOptimize(e.data());
        benchmark::DoNotOptimize(n.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(p.lat.size()));
}

void GeoInverse(benchmark::State& state, const Case* c) {
    const Points p = MakePoints(*c);
    const ProjectionInverseFn inverse = ProjectionTable[c->id - kFirstProjectionId].Inverse;
    std::vector<double> lat(p.lat.size()), lon(p.lat.size());
    for (auto _ : state) {
        for (size_t i = 0; i < p.lat.size(); ++i)
            inverse(p.east[i], p.north[i], &lat[i], &lon[i]);
        benchmark::DoNotOptimize(lat.data());
        benchmark::DoNotOptimize(lon.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(p.lat.size()));
}

// PROJ transforms in place, so each pass starts from a copy of the inputs (a memcpy of the
// points, small beside the conversions).
void Proj(benchmark::State& state, const Case* c, PJ_DIRECTION direction) {
    const Points p = MakePoints(*c);
    PJ* pj = proj_create(PJ_DEFAULT_CTX, c->proj);
    if (!pj) {
        state.SkipWithError("proj_create failed");
        return;
    }
    const std::vector<double>& xs = direction == PJ_FWD ? p.lon : p.east;
    const std::vector<double>& ys = direction == PJ_FWD ? p.lat : p.north;
    std::vector<double> x(xs.size()), y(ys.size());
    const size_t n = xs.size();
    for (auto _ : state) {
        std::memcpy(x.data(), xs.data(), n * sizeof(double));
        std::memcpy(y.data(), ys.data(), n * sizeof(double));
        proj_trans_generic(pj, direction, x.data(), sizeof(double), n, y.data(), sizeof(double), n,
                           nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
    proj_destroy(pj);
}

// Collects points per second by benchmark name and prints the comparison table at the end.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the median stands for the benchmark.
        for (const Run& r : runs) {
            auto it = r.counters.find("items_per_second");
            if (it == r.counters.end())
                continue;
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median")
                    medians_[name] = it->second.value;
            } else {
                rates_[name] = it->second.value;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-4s %-31s %10s %10s %6s %10s %10s %6s\n", "id", "conversion", "fwd Mpt/s",
                    "PROJ", "ratio", "inv Mpt/s", "PROJ", "ratio");
        for (const Case& c : kCases) {
            const std::string base = std::to_string(c.id) + "/";
            const double gf = Rate("geo/" + base + "forward"), gi = Rate("geo/" + base + "inverse");
            const double pf = Rate("proj/" + base + "forward"),
                         pi = Rate("proj/" + base + "inverse");
            std::printf("%-4d %-31s %10.2f %10s %6s %10.2f %10s %6s\n", c.id, c.name, gf / 1e6,
                        Mega(pf).c_str(), Ratio(gf, pf).c_str(), gi / 1e6, Mega(pi).c_str(),
                        Ratio(gi, pi).c_str());
        }
    }

private:
    double Rate(const std::string& name) const {
        auto median = medians_.find(name);
        if (median != medians_.end())
            return median->second;
        auto it = rates_.find(name);
        return it == rates_.end() ? 0.0 : it->second;
    }
    static std::string Mega(double v) {
        if (v == 0.0)
            return "-";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", v / 1e6);
        return buf;
    }
    static std::string Ratio(double ours, double theirs) {
        if (theirs == 0.0)
            return "-";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", ours / theirs);
        return buf;
    }
    std::map<std::string, double> rates_;
    std::map<std::string, double> medians_;
};

} // namespace

int main(int argc, char** argv) {
    for (const Case& c : kCases) {
        const std::string base = std::to_string(c.id) + "/";
        benchmark::RegisterBenchmark(("geo/" + base + "forward").c_str(), GeoForward, &c);
        if (c.proj[0])
            benchmark::RegisterBenchmark(("proj/" + base + "forward").c_str(), Proj, &c, PJ_FWD);
        benchmark::RegisterBenchmark(("geo/" + base + "inverse").c_str(), GeoInverse, &c);
        if (c.proj[0])
            benchmark::RegisterBenchmark(("proj/" + base + "inverse").c_str(), Proj, &c, PJ_INV);
    }
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
