// Geodesy conversions against PROJ (Google Benchmark, native): forward and inverse points per
// second for each conversion of the table over the same grid of points, next to PROJ's fastest
// call for the same points (proj_trans_generic on a prepared PJ), with the ratio. The polyconic
// inverse also runs by band of distance from its central meridian, with the passes per point
// that its latitude iteration takes there.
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
    const char* key;  // benchmark name between "geo/" or "proj/" and the direction
    const char* name; // row label
    const char* proj; // empty: no PROJ counterpart
    bool (*inArea)(double latDeg, double lonDeg);
};

bool Everywhere(double, double) {
    return true;
}

constexpr bool InBox(double lat, double lon, double minLat, double maxLat, double minLon,
                     double maxLon) {
    return lat >= minLat && lat <= maxLat && lon >= minLon && lon <= maxLon;
}

const Case kCases[] = {
    {100, "100", "Albers", "+proj=aea +ellps=WGS84 +lat_0=45 +lat_1=40 +lat_2=50",
     [](double lat, double lon) { return InBox(lat, lon, -80, 80, -170, 170); }},
    {101, "101", "AzimuthalEquidistant", "+proj=aeqd +lat_0=0 +R=6371007.1810824",
     [](double lat, double lon) { return FromCentreDeg(lat, lon) < 175.0; }},
    {102, "102", "Bonne", "+proj=bonne +lat_1=45 +ellps=WGS84", Everywhere},
    {103, "103", "Cassini", "+proj=cass +ellps=WGS84",
     [](double lat, double lon) { return InBox(lat, lon, -80, 80, -4, 4); }},
    {104, "104", "CylindricalEqualArea", "+proj=cea +ellps=WGS84", Everywhere},
    {105, "105", "EckertIV", "+proj=eck4 +R=6371007.1810824", Everywhere},
    {106, "106", "EckertVI", "+proj=eck6 +R=6371007.1810824", Everywhere},
    {107, "107", "EquidistantCylindrical", "+proj=eqc +R=6371007.1810824", Everywhere},
    {108, "108", "Gnomonic", "+proj=gnom +lat_0=0 +R=6371007.1810824",
     [](double lat, double lon) { return FromCentreDeg(lat, lon) < 75.0; }},
    {109, "109", "VanDerGrinten", "+proj=vandg +R=6371007.1810824", Everywhere},
    {110, "110", "LambertConic1", "+proj=lcc +ellps=WGS84 +lat_0=45 +lat_1=45",
     [](double lat, double lon) { return InBox(lat, lon, -30, 85, -170, 170); }},
    {111, "111", "LambertConic2", "+proj=lcc +ellps=WGS84 +lat_0=45 +lat_1=40 +lat_2=50",
     [](double lat, double lon) { return InBox(lat, lon, -30, 85, -170, 170); }},
    {112, "112", "Mercator", "+proj=merc +ellps=WGS84",
     [](double lat, double) { return std::fabs(lat) <= 85.0; }},
    {113, "113", "Miller", "+proj=mill +R=6371007.1810824", Everywhere},
    {114, "114", "Mollweide", "+proj=moll +R=6371007.1810824", Everywhere},
    {115, "115", "ModifiedLambertConic", "+proj=lcc +ellps=WGS84 +lat_0=45 +lat_1=40 +lat_2=50",
     [](double lat, double lon) { return InBox(lat, lon, -30, 85, -170, 170); }},
    {116, "116", "NewZealandMapGrid",
     "+proj=nzmg +ellps=intl +lat_0=-41 +lon_0=173 +x_0=2510000 +y_0=6023150",
     [](double lat, double lon) { return InBox(lat, lon, -47, -35, 167, 178); }},
    {117, "117", "ObliqueMercator",
     "+proj=omerc +ellps=WGS84 +lat_0=45 +lat_1=40 +lon_1=-5 +lat_2=50 +lon_2=5",
     [](double lat, double lon) { return InBox(lat, lon, 0, 80, -100, 60); }},
    {118, "118", "Orthographic", "+proj=ortho +lat_0=0 +R=6371007.1810824",
     [](double lat, double lon) { return FromCentreDeg(lat, lon) < 89.0; }},
    {119, "119", "PolarStereographic", "+proj=stere +ellps=WGS84 +lat_0=90 +lat_ts=90",
     [](double lat, double) { return lat >= 1.0 && lat <= 89.0; }},
    {120, "120", "Polyconic (lon <= 10)", "+proj=poly +ellps=WGS84",
     [](double lat, double lon) { return InBox(lat, lon, -80, 80, -10, 10); }},
    {120, "120-30", "Polyconic (lon <= 30)", "+proj=poly +ellps=WGS84",
     [](double lat, double lon) { return InBox(lat, lon, -80, 80, -30, 30); }},
    {120, "120-60", "Polyconic (lon <= 60)", "+proj=poly +ellps=WGS84",
     [](double lat, double lon) { return InBox(lat, lon, -80, 80, -60, 60); }},
    {121, "121", "Sinusoidal", "+proj=sinu +ellps=WGS84", Everywhere},
    {122, "122", "Stereographic", "+proj=stere +lat_0=0 +k_0=1 +R=6371007.1810824",
     [](double lat, double lon) { return FromCentreDeg(lat, lon) < 150.0; }},
    // PROJ's default, exact transverse Mercator.
    {123, "123", "TransverseMercator", "+proj=tmerc +ellps=WGS84",
     [](double lat, double lon) { return InBox(lat, lon, -80, 80, -9, 9); }},
    {124, "124", "TransverseCylindricalEqualArea", "",
     [](double lat, double lon) { return std::fabs(lon) < 80.0 && std::fabs(lat) < 89.0; }},
    {125, "125", "Geodetic", "", Everywhere},
};

// 111 and 115 leave their cone in 110's parameters: 110 runs with its initial ones.
void Prepare(const Case& c) {
    if (c.id == 110)
        SetLambertConic1Parameters(6378137.0, 1 / 298.257223563, 45 * kD, 0, 0, 0, 1);
}

// The same points for both libraries: a 1.1-degree grid over the conversion's area, in
// radians, with the grid coordinates that the conversion gives for them.
struct Points {
    std::vector<double> lat, lon, east, north;
};

Points MakePoints(const Case& c) {
    Points p;
    const ProjectionEntry& row = ProjectionTable[c.id - kFirstProjectionId];
    Prepare(c);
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
    Prepare(*c);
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
    Prepare(*c);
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

// The polyconic inverse's latitude iteration as the module takes it, counted here: Newton's steps
// on its function of the latitude, halving the bracket (0, pi/2) where a step would leave it or
// shrinks too slowly, until a step falls to 1e-12 rad (points within a metre of the equator take
// none).
double PolyconicPasses(const Points& p) {
    const double a = 6378137.0, es = 0.00669437999014138;
    const double c0 = 0.9983242984528, c1 = 0.0025146070605187, c2 = 2.6390465943377e-06,
                 c3 = 3.4180460865959e-09;
    double total = 0;
    for (size_t i = 0; i < p.east.size(); ++i) {
        if (std::fabs(p.north[i]) < 1.0)
            continue;
        const double x = p.east[i] / a, aa = std::fabs(p.north[i]) / a;
        double lo = 0, hi = kPi / 2, phi = std::fmin(aa, 1.5), step = hi, before = step;
        for (int pass = 0; pass < 100; ++pass) {
            ++total;
            const double s = std::sin(phi), c = std::cos(phi), w = std::sqrt(1 - es * s * s);
            const double cc = w * s / c;
            const double ma =
                c0 * phi - c1 * std::sin(2 * phi) + c2 * std::sin(4 * phi) - c3 * std::sin(6 * phi);
            const double mp = c0 - 2 * c1 * std::cos(2 * phi) + 4 * c2 * std::cos(4 * phi) -
                              6 * c3 * std::cos(6 * phi);
            const double u = aa - ma, r = u * u + x * x, f = u - 0.5 * cc * r;
            if (f == 0)
                break;
            (f > 0 ? lo : hi) = phi;
            const double fp = mp * (cc * u - 1) - 0.5 * (w / (c * c) - es * s * s / w) * r;
            const double newton = f / fp, last = before;
            before = step;
            double next = phi - newton;
            if (std::fabs(newton) <= 1e-12 ||
                (next > lo && next < hi && std::fabs(2 * f) <= std::fabs(last * fp))) {
                step = newton;
            } else {
                next = 0.5 * (lo + hi);
                step = phi - next;
            }
            phi = next;
            if (std::fabs(step) <= 1e-12)
                break;
        }
    }
    return p.east.empty() ? 0.0 : total / static_cast<double>(p.east.size());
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
        std::printf("\n%-4s %-31s %10s %10s %6s %10s %10s %6s  %s\n", "id", "conversion",
                    "fwd Mpt/s", "PROJ", "ratio", "inv Mpt/s", "PROJ", "ratio", "inverse passes");
        for (const Case& c : kCases) {
            const std::string base = std::string(c.key) + "/";
            const double gf = Rate("geo/" + base + "forward"), gi = Rate("geo/" + base + "inverse");
            const double pf = Rate("proj/" + base + "forward"),
                         pi = Rate("proj/" + base + "inverse");
            std::printf("%-4d %-31s %10s %10s %6s %10s %10s %6s", c.id, c.name, Mega(gf).c_str(),
                        Mega(pf).c_str(), Ratio(gf, pf).c_str(), Mega(gi).c_str(), Mega(pi).c_str(),
                        Ratio(gi, pi).c_str());
            if (c.id == 120)
                std::printf("  %.1f per point", PolyconicPasses(MakePoints(c)));
            std::printf("\n");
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
        std::snprintf(buf, sizeof buf, v < 1e6 ? "%.3f" : "%.2f", v / 1e6);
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
        const std::string base = std::string(c.key) + "/";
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
