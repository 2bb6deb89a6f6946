// Route rows written into a new file and read back, through the database library and
// through SQLite: a 12-character name, two integers and two 8-byte BLOBs per row, as the
// application saves a route. Prints the time per row of each and their ratio for 10,000,
// 100,000 and 1,000,000 rows; the cost per row should not grow with the row count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "quarnel/database.h"
#include "quarnel/schema.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
    static const fs::path folder = [] {
        fs::path p = fs::temp_directory_path() / "pq-bench";
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

// "Point 000042": 12 characters.
void RowName(int64_t row, char16_t* out) {
    char text[16];
    snprintf(text, sizeof(text), "Point %06lld", static_cast<long long>(row % 1000000));
    for (int i = 0; i < 13; ++i)
        out[i] = static_cast<char16_t>(text[i]);
}

void Check(DBRESULT r, const char* what) {
    if (r) {
        fprintf(stderr, "%s failed: 0x%08X\n", what, static_cast<unsigned>(r));
        abort();
    }
}

// ---------------------------------------------------------------------------------------

void QuarnelWrite(const std::u16string& path, int64_t rows) {
    IFileStorage* storage = nullptr;
    Check(CreateFileStorage(nullptr, &storage), "CreateFileStorage");
    IDataBaseConstructor* schema = nullptr;
    Check(CreateDataBaseDescriptor(u"", nullptr, &schema), "CreateDataBaseDescriptor");
    ITableConstructor* table = nullptr;
    Check(schema->AddTable(u"route", &table), "AddTable");
    Check(table->AddField(u"name", VALUE_WSTRING, nullptr), "AddField");
    Check(table->AddField(u"time", VALUE_INT32, nullptr), "AddField");
    Check(table->AddField(u"lat", VALUE_BLOB, nullptr), "AddField");
    Check(table->AddField(u"lon", VALUE_BLOB, nullptr), "AddField");
    Check(table->AddField(u"alt", VALUE_INT32, nullptr), "AddField");
    storage->DeleteFile(path.c_str());
    Check(schema->CreateDataBaseFile(storage, path.c_str(), 1), "CreateDataBaseFile");
    schema->Release();
    IDataBase* db = nullptr;
    Check(OpenDataBase(storage, path.c_str(), nullptr, &db), "OpenDataBase");
    IRecordSet* set = nullptr;
    Check(db->OpenRecordSet(0, DB_RECORDSET_READ_WRITE, &set), "OpenRecordSet");
    char16_t name[13];
    for (int64_t row = 0; row < rows; ++row) {
        RowName(row, name);
        Check(set->AddNew(nullptr), "AddNew");
        CValue text(name);
        Check(set->SetValue(u"name", &text), "SetValue");
        CValue zero(0);
        Check(set->SetValue(u"time", &zero), "SetValue");
        Check(set->SetValue(u"alt", &zero), "SetValue");
        double lat = 45.0 + static_cast<double>(row) * 1e-6,
               lon = -73.0 - static_cast<double>(row) * 1e-6;
        IWriteStream* w = nullptr;
        Check(set->CreateBlobWrite(u"lat", 0, &w), "CreateBlobWrite");
        Check(w->Write(&lat, 8), "Write");
        Check(w->Release(), "Release");
        Check(set->CreateBlobWrite(u"lon", 0, &w), "CreateBlobWrite");
        Check(w->Write(&lon, 8), "Write");
        Check(w->Release(), "Release");
        Check(set->Update(), "Update");
    }
    set->Release();
    Check(db->Close(), "Close");
    ReleaseStorage(storage);
}

double QuarnelRead(const std::u16string& path, int64_t rows) {
    IFileStorage* storage = nullptr;
    Check(CreateFileStorage(nullptr, &storage), "CreateFileStorage");
    IDataBase* db = nullptr;
    Check(OpenDataBase(storage, path.c_str(), nullptr, &db), "OpenDataBase");
    IRecordSet* set = nullptr;
    Check(db->OpenRecordSet(0, DB_RECORDSET_READ, &set), "OpenRecordSet");
    uint32_t n = 0;
    Check(set->GetRecordCount(&n), "GetRecordCount");
    if (n != rows)
        abort();
    double sum = 0;
    size_t letters = 0;
    for (DBRESULT r = set->MoveFirst(); r == DB_OK; r = set->MoveNext()) {
        CValue name, time, alt;
        Check(set->GetValue(u"name", &name), "GetValue");
        Check(set->GetValue(u"time", &time), "GetValue");
        Check(set->GetValue(u"alt", &alt), "GetValue");
        for (const char16_t* p = name.GetWideString(); *p; ++p)
            ++letters;
        for (const char16_t* field : {u"lat", u"lon"}) {
            IReadStream* stream = nullptr;
            double d = 0;
            Check(set->OpenBlobRead(field, &stream), "OpenBlobRead");
            Check(stream->Read(&d, 8), "Read");
            stream->Release();
            sum += d;
        }
        sum += time.GetInt32() + alt.GetInt32();
    }
    set->Release();
    Check(db->Close(), "Close");
    ReleaseStorage(storage);
    return sum + static_cast<double>(letters);
}

// ---------------------------------------------------------------------------------------

void SqliteCheck(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        fprintf(stderr, "%s failed: %s\n", what, sqlite3_errmsg(db));
        abort();
    }
}

void SqliteWrite(const std::string& path, int64_t rows) {
    fs::remove(path);
    sqlite3* db = nullptr;
    SqliteCheck(sqlite3_open(path.c_str(), &db), db, "open");
    SqliteCheck(sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr), db,
                "pragma");
    // Names are read back as UTF-16: store them so, in the machine's byte order.
    SqliteCheck(sqlite3_exec(db, "PRAGMA encoding='UTF-16'", nullptr, nullptr, nullptr), db,
                "pragma");
    SqliteCheck(sqlite3_exec(db,
                             "CREATE TABLE route(name TEXT, time INTEGER, lat BLOB, lon BLOB, "
                             "alt INTEGER)",
                             nullptr, nullptr, nullptr),
                db, "create");
    SqliteCheck(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* insert = nullptr;
    SqliteCheck(
        sqlite3_prepare_v2(db, "INSERT INTO route VALUES(?, ?, ?, ?, ?)", -1, &insert, nullptr), db,
        "prepare");
    char16_t name[13];
    for (int64_t row = 0; row < rows; ++row) {
        RowName(row, name);
        double lat = 45.0 + static_cast<double>(row) * 1e-6,
               lon = -73.0 - static_cast<double>(row) * 1e-6;
        // The bound values stay in place until the step: no copies.
        sqlite3_bind_text16(insert, 1, name, 24, SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, 0);
        sqlite3_bind_blob(insert, 3, &lat, 8, SQLITE_STATIC);
        sqlite3_bind_blob(insert, 4, &lon, 8, SQLITE_STATIC);
        sqlite3_bind_int(insert, 5, 0);
        SqliteCheck(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    SqliteCheck(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    SqliteCheck(sqlite3_close(db), db, "close");
}

double SqliteRead(const std::string& path, int64_t rows) {
    sqlite3* db = nullptr;
    SqliteCheck(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt* select = nullptr;
    SqliteCheck(
        sqlite3_prepare_v2(db, "SELECT name, time, lat, lon, alt FROM route", -1, &select, nullptr),
        db, "prepare");
    double sum = 0;
    size_t letters = 0;
    int64_t n = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        const char16_t* name = static_cast<const char16_t*>(sqlite3_column_text16(select, 0));
        for (const char16_t* p = name; p && *p; ++p)
            ++letters;
        double lat, lon;
        memcpy(&lat, sqlite3_column_blob(select, 2), 8);
        memcpy(&lon, sqlite3_column_blob(select, 3), 8);
        sum += lat + lon + sqlite3_column_int(select, 1) + sqlite3_column_int(select, 4);
        ++n;
    }
    if (n != rows)
        abort();
    sqlite3_finalize(select);
    sqlite3_close(db);
    return sum + static_cast<double>(letters);
}

// ---------------------------------------------------------------------------------------

std::u16string QuarnelPath(int64_t rows) {
    return (Folder() / ("q" + std::to_string(rows) + ".kroute")).u16string();
}
std::string SqlitePath(int64_t rows) {
    return (Folder() / ("s" + std::to_string(rows) + ".sqlite")).string();
}

void PerRow(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_row"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_QuarnelWrite(benchmark::State& state) {
    for (auto _ : state)
        QuarnelWrite(QuarnelPath(state.range(0)), state.range(0));
    PerRow(state);
}

void BM_QuarnelRead(benchmark::State& state) {
    QuarnelWrite(QuarnelPath(state.range(0)), state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(QuarnelRead(QuarnelPath(state.range(0)), state.range(0)));
    PerRow(state);
}

void BM_SqliteWrite(benchmark::State& state) {
    for (auto _ : state)
        SqliteWrite(SqlitePath(state.range(0)), state.range(0));
    PerRow(state);
}

void BM_SqliteRead(benchmark::State& state) {
    SqliteWrite(SqlitePath(state.range(0)), state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(SqliteRead(SqlitePath(state.range(0)), state.range(0)));
    PerRow(state);
}

#define PQ_ROWS                                                                                    \
    ->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_QuarnelWrite) PQ_ROWS;
BENCHMARK(BM_SqliteWrite) PQ_ROWS;
BENCHMARK(BM_QuarnelRead) PQ_ROWS;
BENCHMARK(BM_SqliteRead) PQ_ROWS;

// Keeps the time per row of every repetition for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Single runs, or the median when only the aggregates are reported.
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type != Run::RT_Iteration && !median) || run.iterations == 0)
                continue;
            std::string name = run.benchmark_name();
            size_t slash = name.find('/');
            if (slash == std::string::npos)
                continue;
            long long rows = atoll(name.c_str() + slash + 1);
            std::string kind = name.substr(3, slash - 3); // after "BM_"
            double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            (median ? medians : perRow)[rows][kind].push_back(seconds / static_cast<double>(rows) *
                                                              1e9);
        }
    }
    // The median of a kind's repetitions at a row count; 0 when it did not run.
    double Median(long long rows, const char* kind) {
        auto& kinds = medians[rows].count(kind) ? medians[rows] : perRow[rows];
        auto found = kinds.find(kind);
        if (found == kinds.end() || found->second.empty())
            return 0;
        std::vector<double> v = found->second;
        std::sort(v.begin(), v.end());
        size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    std::map<long long, std::map<std::string, std::vector<double>>> perRow; // ns per row
    std::map<long long, std::map<std::string, std::vector<double>>> medians;
};

// The bytes the library writes for a fixed set of rows are those it has always written:
// a hash of the file, with the database id and every time masked, against a known value.
constexpr int64_t kCheckRows = 1000;
constexpr uint64_t kCheckHash = 0xbef9361e78e1216bull;

uint32_t Word(const std::vector<uint8_t>& f, uint32_t at) {
    uint32_t v = 0;
    if (static_cast<uint64_t>(at) + 4 <= f.size())
        memcpy(&v, &f[at], 4);
    return v;
}

void Mask(std::vector<uint8_t>* f, uint32_t at, uint32_t n) {
    for (uint32_t i = 0; i < n && static_cast<uint64_t>(at) + i < f->size(); ++i)
        (*f)[at + i] = 0;
}

uint64_t MaskedFileHash(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Mask(&f, 4, 16); // database id
    Mask(&f, 84, 8); // creation and modification times
    uint32_t table = Word(f, 96);
    uint32_t record = Word(f, table + 52);
    Mask(&f, table + 36, 4); // the table's modification time
    for (int64_t n = 0; record != 0 && n <= kCheckRows; ++n) {
        Mask(&f, record + 8, 4); // the time the record was written
        record = Word(f, record);
    }
    uint64_t h = 0xcbf29ce484222325ull; // FNV-1a
    for (uint8_t b : f)
        h = (h ^ b) * 0x100000001b3ull;
    return h ^ f.size();
}

bool FileBytesUnchanged() {
    fs::path path = Folder() / "check.kroute";
    QuarnelWrite(path.u16string(), kCheckRows);
    uint64_t h = MaskedFileHash(path);
    if (h == kCheckHash) {
        printf("file bytes of %lld rows: unchanged\n", static_cast<long long>(kCheckRows));
        return true;
    }
    printf("file bytes of %lld rows: CHANGED (masked hash 0x%016llx, expected 0x%016llx)\n",
           static_cast<long long>(kCheckRows), static_cast<unsigned long long>(h),
           static_cast<unsigned long long>(kCheckHash));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bool unchanged = FileBytesUnchanged();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    constexpr double kReadTarget = 0.7, kWriteTarget = 0.8, kFlatTarget = 1.5;
    printf("\nns per row (medians)  write: quarnel   sqlite   ratio       read: quarnel   sqlite "
           "  ratio\n");
    double lowest[2] = {0, 0}, highest[2] = {0, 0};
    bool met = true;
    std::map<long long, bool> counts;
    for (auto& entry : reporter.perRow)
        counts[entry.first] = true;
    for (auto& entry : reporter.medians)
        counts[entry.first] = true;
    for (auto& entry : counts) {
        long long rows = entry.first;
        double qw = reporter.Median(rows, "QuarnelWrite"),
               sw = reporter.Median(rows, "SqliteWrite"), qr = reporter.Median(rows, "QuarnelRead"),
               sr = reporter.Median(rows, "SqliteRead");
        double wr = sw > 0 ? qw / sw : 0, rr = sr > 0 ? qr / sr : 0;
        bool wOk = sw > 0 && qw > 0 && wr <= kWriteTarget,
             rOk = sr > 0 && qr > 0 && rr <= kReadTarget;
        met = met && wOk && rOk;
        printf("%9lld rows   %14.1f %8.1f %7.2f %-4s %14.1f %8.1f %7.2f %s\n", rows, qw, sw, wr,
               wOk ? "ok" : "MISS", qr, sr, rr, rOk ? "ok" : "MISS");
        const double q[2] = {qw, qr};
        for (int k = 0; k < 2; ++k) {
            if (q[k] <= 0)
                continue;
            lowest[k] = lowest[k] > 0 ? std::min(lowest[k], q[k]) : q[k];
            highest[k] = std::max(highest[k], q[k]);
        }
    }
    printf(
        "(ratio: quarnel time over sqlite time; targets: write at most %.1f, read at most %.1f)\n",
        kWriteTarget, kReadTarget);
    const char* what[2] = {"write", "read"};
    for (int k = 0; k < 2; ++k) {
        double spread = lowest[k] > 0 ? highest[k] / lowest[k] : 0;
        bool flat = lowest[k] > 0 && spread <= kFlatTarget;
        met = met && flat;
        printf("cost per row of the quarnel %s: largest over smallest %.2f, %s (target at most "
               "%.1f)\n",
               what[k], spread, flat ? "flat" : "NOT FLAT", kFlatTarget);
    }
    printf("%s\n", met && unchanged ? "all targets met" : "targets missed");
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    benchmark::Shutdown();
    return unchanged ? 0 : 2;
}
