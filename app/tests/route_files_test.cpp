// Route files saved and loaded through the real dialog, with the script bridge's runner
// replaced by a recorder, on real files in a temporary folder.
#include "app_state.h"
#include "main_dialog.h"
#include "resource.h"
#include "route_files.h"
#include "script_bridge.h"
#include "test_files.h"

#include "dbtest/fault_injector.h"
#include "dbtest/file_layout.h"
#include "quarnel/database.h"
#include "quarnel/record_set.h"
#include "quarnel/value.h"
#include "os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring>* g_calls = nullptr;

bool RecordCall(const wchar_t* callText, std::wstring* result) {
    const std::wstring call = callText;
    g_calls->push_back(call);
    if (result != nullptr && call.rfind(L"getDistance(", 0) == 0)
        *result = L"1500"; // metres
    return true;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

struct Row {
    std::u16string name;
    double lat;

    bool operator==(const Row& other) const {
        return name == other.name && lat == other.lat && lon == other.lon;
    }
    double lon;
};

// The rows of a route file as the library reads them; empty when the file does not open,
// and cut where a row does not read.
std::vector<Row> RouteRows(const std::wstring& path) {
    std::vector<Row> rows;
    IFileStorage* storage = nullptr;
    if (CreateFileStorage(nullptr, &storage) != 0)
        return rows;
    IDataBase* database = nullptr;
    IRecordSet* records = nullptr;
    uint32_t count = 0;
    if (OpenDataBase(storage, reinterpret_cast<const char16_t*>(path.c_str()), nullptr,
                     &database) == 0 &&
        database->OpenRecordSet(0, 1, &records) == 0 && records->GetRecordCount(&count) == 0 &&
        count > 0 && records->MoveFirst() == 0) {
        for (uint32_t row = 0; row < count; ++row) {
            CValue name;
            if (records->GetValue(u"name", &name) != 0)
                break;
            Row read = {name.GetType() == VALUE_WSTRING ? name.GetWideString() : u"", 0.0, 0.0};
            bool ok = true;
            for (const auto& blob :
                 {std::make_pair(u"lat", &read.lat), std::make_pair(u"lon", &read.lon)}) {
                IReadStream* stream = nullptr;
                ok = ok && records->OpenBlobRead(blob.first, &stream) == 0;
                if (stream != nullptr) {
                    ok = ok && stream->GetRemaining() == 8 && stream->Read(blob.second, 8) == 0;
                    stream->Release();
                }
            }
            if (!ok)
                break;
            rows.push_back(read);
            if (row + 1 < count && records->MoveNext() != 0)
                break;
        }
    }
    if (records != nullptr)
        records->Release();
    if (database != nullptr)
        database->Close();
    ReleaseStorage(storage);
    return rows;
}

// The 8 bytes of a coordinate as the program writes them.
std::string CoordinateBytes(double value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// A row as the program never writes it: coordinate BLOBs of any length, or none at all.
struct RawRow {
    std::u16string name;
    bool hasLat;
    std::string lat;
    bool hasLon;
    std::string lon;
};

RawRow GoodRow(const char16_t* name, double lat, double lon) {
    return {name, true, CoordinateBytes(lat), true, CoordinateBytes(lon)};
}

void WriteRawRows(const std::wstring& path, const std::vector<RawRow>& rows) {
    IFileStorage* storage = nullptr;
    ASSERT_EQ(CreateFileStorage(nullptr, &storage), 0u);
    ASSERT_EQ(CreateRouteFile(storage, path.c_str()), 0u);
    IDataBase* database = nullptr;
    ASSERT_EQ(
        OpenDataBase(storage, reinterpret_cast<const char16_t*>(path.c_str()), nullptr, &database),
        0u);
    IRecordSet* records = nullptr;
    ASSERT_EQ(database->OpenRecordSet(0, 3, &records), 0u);
    for (const RawRow& row : rows) {
        ASSERT_EQ(records->AddNew(nullptr), 0u);
        CValue name(row.name.c_str());
        ASSERT_EQ(records->SetValue(u"name", &name), 0u);
        const struct {
            const char16_t* field;
            bool present;
            const std::string* bytes;
        } blobs[] = {{u"lat", row.hasLat, &row.lat}, {u"lon", row.hasLon, &row.lon}};
        for (const auto& blob : blobs) {
            if (!blob.present)
                continue;
            IWriteStream* stream = nullptr;
            ASSERT_EQ(records->CreateBlobWrite(blob.field, 0, &stream), 0u);
            if (!blob.bytes->empty()) {
                ASSERT_EQ(
                    stream->Write(blob.bytes->data(), static_cast<uint32_t>(blob.bytes->size())),
                    0u);
            }
            ASSERT_EQ(stream->Release(), 0u);
        }
        ASSERT_EQ(records->Update(), 0u);
    }
    records->Release();
    ASSERT_EQ(database->Close(), 0u);
    ReleaseStorage(storage);
}

// A route file written through the library directly, for contents the program never writes.
void WriteRouteRows(const std::wstring& path, const std::vector<Row>& rows) {
    std::vector<RawRow> raw;
    for (const Row& row : rows)
        raw.push_back(GoodRow(row.name.c_str(), row.lat, row.lon));
    WriteRawRows(path, raw);
}

class RouteFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"pq-route-files-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        g_hInstance = GetModuleHandleW(nullptr);
        g_calls = &calls_;
        SetScriptRunner(RecordCall);
        dialog_ =
            CreateDialogParamW(g_hInstance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc, 0);
        ASSERT_NE(dialog_, nullptr);
    }

    void TearDown() override {
        if (dialog_ != nullptr)
            DestroyWindow(dialog_);
        wchar_t page[kPagePathChars];
        GetMapPagePath(page);
        DeleteFileW(page);
        SetScriptRunner(nullptr);
        g_calls = nullptr;
        std::free(g_routePoints);
        g_routePoints = nullptr;
        g_routePointCount = 0;
        g_routeLengthKm = 0.0;
        for (const std::wstring& name : FolderEntries(folder_))
            DeleteFileW((folder_ + L"\\" + name).c_str());
        RemoveDirectoryW(folder_.c_str());
    }

    std::wstring Path(const wchar_t* name) const { return folder_ + L"\\" + name; }
    HWND Item(int id) const { return GetDlgItem(dialog_, id); }
    bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
    std::wstring Text(int id) const {
        wchar_t text[256] = L"";
        GetWindowTextW(Item(id), text, 256);
        return text;
    }
    std::vector<std::wstring> ListEntries() const {
        std::vector<std::wstring> entries;
        const LRESULT count = SendMessageW(Item(IDC_ROUTE_LIST), LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t text[256] = L"";
            SendMessageW(Item(IDC_ROUTE_LIST), LB_GETTEXT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(text));
            entries.push_back(text);
        }
        return entries;
    }

    // Puts points into the route as clicks would.
    void MakeRoute(const std::vector<RoutePoint>& points) {
        for (const RoutePoint& p : points)
            ASSERT_EQ(AppendRoutePoint(p.latitude, p.longitude, p.name), 1);
    }

    // Whether the dialog's route holds these points.
    static bool RouteIs(const std::vector<RoutePoint>& points) {
        if (g_routePointCount != static_cast<int>(points.size()))
            return false;
        for (size_t i = 0; i < points.size(); ++i) {
            const RoutePoint& p = g_routePoints[i];
            if (p.latitude != points[i].latitude || p.longitude != points[i].longitude ||
                std::wcscmp(p.name, points[i].name) != 0)
                return false;
        }
        return true;
    }

    std::wstring folder_;
    std::vector<std::wstring> calls_;
    HWND dialog_ = nullptr;
};

const std::vector<RoutePoint> kThreePoints = {
    {45.5, -73.25, L"Montr\u00e9al"}, {-33.9, 151.2, L""}, {0.0, 0.0, L"Null Island"}};

TEST_F(RouteFilesTest, ThreePointsSavedAndLoadedBack) {
    MakeRoute(kThreePoints);
    const std::wstring path = Path(L"three.kroute");
    ASSERT_EQ(SaveRouteFile(path.c_str()), 0u);
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::wstring>{L"three.kroute"});

    ClearRoute();
    calls_.clear();
    LoadChosenRouteFile(path.c_str());

    ASSERT_EQ(g_routePointCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_routePoints[i].latitude, kThreePoints[i].latitude);
        EXPECT_EQ(g_routePoints[i].longitude, kThreePoints[i].longitude);
        EXPECT_STREQ(g_routePoints[i].name, kThreePoints[i].name);
    }
    EXPECT_EQ(calls_, (std::vector<std::wstring>{
                          L"clearMarkers();",
                          L"addMarker(45.50000000000000, -73.25000000000000);",
                          L"addMarker(-33.90000000000000, 151.19999999999999);",
                          L"addLine(45.50000000000000, -73.25000000000000, "
                          L"-33.90000000000000, 151.19999999999999);",
                          L"getDistance(-33.90000000000000, 151.19999999999999, "
                          L"45.50000000000000, -73.25000000000000);",
                          L"addMarker(0.00000000000000, 0.00000000000000);",
                          L"addLine(-33.90000000000000, 151.19999999999999, "
                          L"0.00000000000000, 0.00000000000000);",
                          L"getDistance(0.00000000000000, 0.00000000000000, "
                          L"-33.90000000000000, 151.19999999999999);",
                      }));
    EXPECT_EQ(ListEntries(),
              (std::vector<std::wstring>{L"01: 45.500000 N, 73.250000 W (Montr\u00e9al)",
                                         L"02: 33.900000 S, 151.200000 E",
                                         L"03: 0.000000 N, 0.000000 E (Null Island)"}));
    EXPECT_EQ(SendMessageW(Item(IDC_ROUTE_LIST), LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(IDC_ROUTE_LENGTH), L"3.0");
    EXPECT_TRUE(Enabled(IDC_SAVE_ROUTE));
    EXPECT_TRUE(Enabled(IDC_CLEAR_ROUTE));
    EXPECT_TRUE(Enabled(IDC_ROUTE_LIST));
}

TEST_F(RouteFilesTest, SavedFileHoldsOneRowPerPointInTheRouteSchema) {
    MakeRoute(kThreePoints);
    const std::wstring path = Path(L"schema.kroute");
    ASSERT_EQ(SaveRouteFile(path.c_str()), 0u);

    IFileStorage* storage = nullptr;
    ASSERT_EQ(CreateFileStorage(nullptr, &storage), 0u);
    IDataBase* database = nullptr;
    ASSERT_EQ(
        OpenDataBase(storage, reinterpret_cast<const char16_t*>(path.c_str()), nullptr, &database),
        0u);
    uint32_t tables = 0;
    ASSERT_EQ(database->GetTableCount(&tables), 0u);
    EXPECT_EQ(tables, 1u);
    char16_t tableName[33] = {};
    ASSERT_EQ(database->GetTableName(0, tableName), 0u);
    EXPECT_EQ(std::u16string(tableName), u"route");
    IRecordSet* records = nullptr;
    ASSERT_EQ(database->OpenRecordSet(0, 1, &records), 0u);
    const struct {
        const char16_t* name;
        uint16_t type;
    } fields[] = {{u"name", VALUE_WSTRING},
                  {u"time", VALUE_INT32},
                  {u"lat", VALUE_BLOB},
                  {u"lon", VALUE_BLOB},
                  {u"alt", VALUE_INT32}};
    ASSERT_EQ(records->GetFieldCount(), 5u);
    for (uint16_t i = 0; i < 5; ++i) {
        char16_t name[33] = {};
        uint16_t type = 0;
        ASSERT_EQ(records->GetFieldName(i, name), 0u);
        ASSERT_EQ(records->GetFieldType(i, &type), 0u);
        EXPECT_EQ(std::u16string(name), fields[i].name);
        EXPECT_EQ(type, fields[i].type);
    }
    uint32_t count = 0;
    ASSERT_EQ(records->GetRecordCount(&count), 0u);
    EXPECT_EQ(count, 3u);
    ASSERT_EQ(records->MoveFirst(), 0u);
    for (uint32_t row = 0; row < count; ++row) {
        uint32_t id = 0, size = 0;
        ASSERT_EQ(records->GetRecordId(&id), 0u);
        EXPECT_EQ(id, row + 1);
        for (const char16_t* field : {u"time", u"alt"}) {
            CValue value;
            ASSERT_EQ(records->GetValue(field, &value), 0u);
            EXPECT_EQ(value.GetType(), VALUE_INT32);
            EXPECT_EQ(value.GetInt32(), 0);
        }
        ASSERT_EQ(records->GetFieldSize(2, &size), 0u);
        EXPECT_EQ(size, 8u);
        ASSERT_EQ(records->GetFieldSize(3, &size), 0u);
        EXPECT_EQ(size, 8u);
        if (row + 1 < count) {
            ASSERT_EQ(records->MoveNext(), 0u);
        }
    }
    records->Release();
    EXPECT_EQ(database->Close(), 0u);
    ReleaseStorage(storage);
}

TEST_F(RouteFilesTest, OneRowGivesOnePointWithoutALineAndSaveKeepsItsState) {
    const std::wstring path = Path(L"one.kroute");
    WriteRouteRows(path, {{u"Lyon", 45.76, 4.84}});
    ASSERT_FALSE(Enabled(IDC_SAVE_ROUTE));
    LoadChosenRouteFile(path.c_str());
    ASSERT_EQ(g_routePointCount, 1);
    EXPECT_EQ(calls_, (std::vector<std::wstring>{
                          L"clearMarkers();", L"addMarker(45.76000000000000, 4.84000000000000);"}));
    EXPECT_EQ(ListEntries(), std::vector<std::wstring>{L"01: 45.760000 N, 4.840000 E (Lyon)"});
    EXPECT_EQ(Text(IDC_ROUTE_LENGTH), L"0.0");
    EXPECT_FALSE(Enabled(IDC_SAVE_ROUTE));

    // A route of two points enables "Save Route"; loading one point leaves it so.
    MakeRoute({{1.0, 2.0, L""}, {3.0, 4.0, L""}});
    ASSERT_TRUE(Enabled(IDC_SAVE_ROUTE));
    LoadChosenRouteFile(path.c_str());
    EXPECT_EQ(g_routePointCount, 1);
    EXPECT_TRUE(Enabled(IDC_SAVE_ROUTE));
}

TEST_F(RouteFilesTest, FileWithoutRowsLeavesAnEmptyRoute) {
    MakeRoute(kThreePoints);
    ASSERT_TRUE(Enabled(IDC_CLEAR_ROUTE));
    const std::wstring path = Path(L"empty.kroute");
    WriteRouteRows(path, {});
    LoadChosenRouteFile(path.c_str());
    EXPECT_EQ(g_routePointCount, 0);
    EXPECT_EQ(g_routePoints, nullptr);
    EXPECT_EQ(calls_.back(), L"clearMarkers();");
    EXPECT_TRUE(ListEntries().empty());
    EXPECT_EQ(Text(IDC_ROUTE_LENGTH), L"0.0");
    EXPECT_FALSE(Enabled(IDC_CLEAR_ROUTE));
}

TEST_F(RouteFilesTest, LongNamesAreCutTo127Characters) {
    const std::u16string longName(200, u'x');
    const std::wstring path = Path(L"long.kroute");
    WriteRouteRows(path, {{longName, 10.0, 20.0}});
    LoadChosenRouteFile(path.c_str());
    ASSERT_EQ(g_routePointCount, 1);
    EXPECT_EQ(std::wstring(g_routePoints[0].name), std::wstring(127, L'x'));
    ASSERT_EQ(ListEntries().size(), 1u);
    EXPECT_EQ(ListEntries()[0].size(), 127u);
}

TEST_F(RouteFilesTest, DamagedMissingAndFolderNamesLoadNothing) {
    const std::wstring good = Path(L"good.kroute");
    MakeRoute(kThreePoints);
    ASSERT_EQ(SaveRouteFile(good.c_str()), 0u);
    const std::string bytes = ReadBytes(good);
    ASSERT_GT(bytes.size(), 100u);

    // Not a database at all, and a header whose magic is damaged.
    const std::wstring garbage = Path(L"garbage.kroute");
    WriteBytes(garbage, std::string(300, '\x5a'));
    std::string badMagic = bytes;
    badMagic[0] ^= 0x7f;
    const std::wstring damaged = Path(L"damaged.kroute");
    WriteBytes(damaged, badMagic);
    const std::wstring empty = Path(L"zero.kroute");
    WriteBytes(empty, std::string());

    for (const std::wstring& path : {garbage, damaged, empty}) {
        MakeRoute(kThreePoints);
        LoadChosenRouteFile(path.c_str());
        EXPECT_EQ(g_routePointCount, 0) << std::string(path.begin(), path.end());
        EXPECT_TRUE(ListEntries().empty());
        EXPECT_EQ(Text(IDC_ROUTE_LENGTH), L"0.0");
        EXPECT_FALSE(Enabled(IDC_CLEAR_ROUTE));
    }

    // A folder, and a name whose attributes cannot be read, are not loaded: the route stays.
    for (const std::wstring& path : {folder_, Path(L"missing.kroute")}) {
        ClearRoute();
        MakeRoute(kThreePoints);
        calls_.clear();
        LoadChosenRouteFile(path.c_str());
        EXPECT_EQ(g_routePointCount, 3);
        EXPECT_TRUE(calls_.empty());
        EXPECT_TRUE(Enabled(IDC_CLEAR_ROUTE));
    }
}

TEST_F(RouteFilesTest, CoordinatesOutsideTheGlobeEndTheLoad) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double lat, lon;
    } bad[] = {{nan, 0.0},   {0.0, nan},    {inf, 0.0},    {90.5, 0.0},
               {-91.0, 0.0}, {0.0, 180.25}, {0.0, -181.0}, {1e308, 0.0}};
    for (const auto& b : bad) {
        const std::wstring path = Path(L"bad.kroute");
        WriteRouteRows(path, {{u"a", 90.0, -180.0}, {u"b", b.lat, b.lon}, {u"c", 1.0, 1.0}});
        calls_.clear();
        LoadChosenRouteFile(path.c_str());
        ASSERT_EQ(g_routePointCount, 1) << b.lat << " " << b.lon;
        EXPECT_EQ(g_routePoints[0].latitude, 90.0);
        EXPECT_EQ(g_routePoints[0].longitude, -180.0);
        EXPECT_EQ(ListEntries().size(), 1u);
        for (const std::wstring& call : calls_)
            EXPECT_EQ(call.find(L"nan"), std::wstring::npos) << call;
    }
}

// Damage to the one row of a route file that holds marker, a byte string found once in it.
enum class Damage { kNone, kBlobLength, kNameLength };

void DamageRow(const std::wstring& path, Damage damage, const std::string& marker) {
    if (damage == Damage::kNone)
        return;
    std::string bytes = ReadBytes(path);
    const size_t at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find(marker, at + 1), std::string::npos);
    ASSERT_GE(at, 8u);
    if (damage == Damage::kBlobLength) {
        // A BLOB block holds its length, its CRC, then the data: a length past the file.
        const uint32_t length = 0x7ffffff0u;
        std::memcpy(&bytes[at - 8], &length, 4);
    } else {
        // A string value holds its character count in front of its characters.
        const uint16_t count = 0x7fff;
        std::memcpy(&bytes[at - 2], &count, 2);
    }
    WriteBytes(path, bytes);
}

TEST_F(RouteFilesTest, LoadThatFailsPartWayKeepsTheRowsBeforeIt) {
    const double kMarkedLat = 12.3456789012345;
    const std::u16string kMarkedName = u"QZQZQZQZ";
    const std::string latMarker = CoordinateBytes(kMarkedLat);
    const std::string nameMarker(reinterpret_cast<const char*>(kMarkedName.data()),
                                 kMarkedName.size() * sizeof(char16_t));
    const struct {
        const char* what;
        RawRow bad;
        Damage damage;
        const std::string* marker;
    } cases[] = {
        {"short latitude",
         {u"c", true, std::string(4, '\x11'), true, CoordinateBytes(1.0)},
         Damage::kNone,
         nullptr},
        {"empty latitude",
         {u"c", true, std::string(), true, CoordinateBytes(1.0)},
         Damage::kNone,
         nullptr},
        {"short longitude",
         {u"c", true, CoordinateBytes(1.0), true, std::string(7, '\x22')},
         Damage::kNone,
         nullptr},
        {"no longitude",
         {u"c", true, CoordinateBytes(1.0), false, std::string()},
         Damage::kNone,
         nullptr},
        {"no coordinates",
         {u"c", false, std::string(), false, std::string()},
         Damage::kNone,
         nullptr},
        {"latitude past the end of the file", GoodRow(u"c", kMarkedLat, 1.0), Damage::kBlobLength,
         &latMarker},
        {"name past the end of the file", GoodRow(kMarkedName.c_str(), 1.0, 1.0),
         Damage::kNameLength, &nameMarker},
    };
    const std::wstring path = Path(L"partial.kroute");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two good rows, the bad one, and a good one that is never reached.
        WriteRawRows(path, {GoodRow(u"a", 10.0, 20.0), GoodRow(u"b", -10.0, -20.0), c.bad,
                            GoodRow(u"d", 5.0, 5.0)});
        DamageRow(path, c.damage, c.marker != nullptr ? *c.marker : std::string());
        ClearRoute();
        calls_.clear();
        LoadChosenRouteFile(path.c_str());
        ASSERT_EQ(g_routePointCount, 2);
        EXPECT_EQ(g_routePoints[1].latitude, -10.0);
        EXPECT_EQ(ListEntries(), (std::vector<std::wstring>{L"01: 10.000000 N, 20.000000 E (a)",
                                                            L"02: 10.000000 S, 20.000000 W (b)"}));
        EXPECT_EQ(calls_.size(), 5u); // clearMarkers, two markers, one line, one distance
        EXPECT_EQ(Text(IDC_ROUTE_LENGTH), L"1.5");
        EXPECT_TRUE(Enabled(IDC_SAVE_ROUTE));
        EXPECT_TRUE(Enabled(IDC_CLEAR_ROUTE));

        // One good row before it, loaded into an empty route: one point, buttons still off.
        WriteRawRows(path, {GoodRow(u"a", 10.0, 20.0), c.bad, GoodRow(u"d", 5.0, 5.0)});
        DamageRow(path, c.damage, c.marker != nullptr ? *c.marker : std::string());
        ClearRoute();
        LoadChosenRouteFile(path.c_str());
        EXPECT_EQ(g_routePointCount, 1);
        EXPECT_EQ(ListEntries().size(), 1u);
        EXPECT_EQ(Text(IDC_ROUTE_LENGTH), L"0.0");
        EXPECT_FALSE(Enabled(IDC_SAVE_ROUTE));
        EXPECT_FALSE(Enabled(IDC_CLEAR_ROUTE));

        // The bad row first, over a route of three points: nothing is left, "Clear Route"
        // goes off.
        WriteRawRows(path, {c.bad, GoodRow(u"d", 5.0, 5.0)});
        DamageRow(path, c.damage, c.marker != nullptr ? *c.marker : std::string());
        ClearRoute();
        MakeRoute(kThreePoints);
        LoadChosenRouteFile(path.c_str());
        EXPECT_EQ(g_routePointCount, 0);
        EXPECT_TRUE(ListEntries().empty());
        EXPECT_EQ(Text(IDC_ROUTE_LENGTH), L"0.0");
        EXPECT_FALSE(Enabled(IDC_CLEAR_ROUTE));
    }
}

TEST_F(RouteFilesTest, FailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const std::wstring path = Path(L"kept.kroute");
    MakeRoute(kThreePoints);
    ASSERT_EQ(SaveRouteFile(path.c_str()), 0u);
    const std::string before = ReadBytes(path);

    ClearRoute();
    MakeRoute({{1.0, 2.0, L"new"}, {3.0, 4.0, L"route"}});

    // The old file held open without delete sharing: the new one cannot replace it.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_NE(SaveRouteFile(path.c_str()), 0u);
    CloseHandle(held);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::wstring>{L"kept.kroute"});

    // A save that succeeds replaces the old route.
    ASSERT_EQ(SaveRouteFile(path.c_str()), 0u);
    LoadChosenRouteFile(path.c_str());
    ASSERT_EQ(g_routePointCount, 2);
    EXPECT_STREQ(g_routePoints[1].name, L"route");
}

// A route save swept with faults at the stream-manager seam: call 1, 2, 3, ... of any kind
// fails, once or from then on, until a save meets no fault. A save that met one reports it
// and leaves the old file byte for byte (or no file, where there was none), no temporary
// file and the dialog's route as they were; the save without a fault writes the whole route.
TEST_F(RouteFilesTest, SaveSweptWithFaultsKeepsTheOldFileOrWritesTheWholeRoute) {
    const std::wstring path = Path(L"swept.kroute");
    MakeRoute(kThreePoints);
    ASSERT_EQ(SaveRouteFile(path.c_str()), 0u);
    const std::string old = ReadBytes(path);

    // The route to save, loaded from a file so that the dialog shows it in full.
    const std::vector<RoutePoint> route = {{1.0, 2.0, L"new"}, {-3.5, 4.25, L""}};
    const std::vector<Row> rows = {{u"new", 1.0, 2.0}, {u"", -3.5, 4.25}};
    const std::wstring source = Path(L"source.kroute");
    WriteRouteRows(source, rows);
    LoadChosenRouteFile(source.c_str());
    DeleteFileW(source.c_str());
    ASSERT_TRUE(RouteIs(route));
    const std::vector<std::wstring> entries = ListEntries();
    ASSERT_EQ(entries.size(), 2u);
    const std::wstring length = Text(IDC_ROUTE_LENGTH);
    calls_.clear();

    dbtest::FaultInjector injector;
    ASSERT_EQ(SaveRouteFile(path.c_str()), 0u);
    const uint32_t calls = injector.Calls(); // of a save without faults
    // Calls of the file's creation alone, into a claimed empty file as the save does it: the
    // library's probes there may fail unreported; every later failure must be reported.
    uint32_t creationCalls = 0;
    {
        const std::wstring probe = Path(L"probe");
        CloseHandle(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        IFileStorage* storage = nullptr;
        ASSERT_EQ(CreateFileStorage(nullptr, &storage), 0u);
        injector.Reset();
        EXPECT_EQ(CreateRouteFile(storage, probe.c_str()), 0u);
        creationCalls = injector.Calls();
        storage->DeleteFile(reinterpret_cast<const char16_t*>(probe.c_str()));
        ReleaseStorage(storage);
    }
    ASSERT_GT(calls, creationCalls + 20);

    // The save makes the same calls whether or not a file is there to replace: each mode is
    // swept once, failing once over an old file and from then on where there is none.
    const struct {
        bool replacing;
        bool fromThenOn;
        const char* what;
    } kSweeps[] = {{true, false, "over an old file, each call failing once"},
                   {false, true, "without an old file, each call failing from then on"}};
    for (const auto& c : kSweeps) {
        SCOPED_TRACE(c.what);
        dbtest::FaultSweep sweep;
        sweep.file = std::filesystem::path(path);
        sweep.fromThenOn = c.fromThenOn;
        // The call that fails first in this run, and the kind of the call before it.
        uint32_t run = 0;
        dbtest::ManagerOp before = dbtest::ManagerOp::kAny;
        injector.SetHook([&](dbtest::ManagerOp op, uint32_t) -> DBRESULT {
            if (injector.Calls() + 1 == run)
                before = op;
            return 0;
        });
        sweep.prepare = [&]() {
            ++run;
            before = dbtest::ManagerOp::kAny;
            for (const std::wstring& name : FolderEntries(folder_))
                DeleteFileW((folder_ + L"\\" + name).c_str());
            if (c.replacing)
                WriteBytes(path, old);
        };
        sweep.body = [&]() {
            const DBRESULT result = SaveRouteFile(path.c_str());
            if (injector.Failures() == 0 || HasFailure())
                return result; // the first fault found is enough
            SCOPED_TRACE("failing " + injector.FirstFailure());
            if (result == 0) {
                // Only a probe of the file's creation, or a second close of a manager already
                // closed, may fail unreported; the kit checks that the new file is complete.
                const std::string close = dbtest::ManagerOpName(dbtest::ManagerOp::kClose);
                const bool secondClose =
                    before == dbtest::ManagerOp::kClose &&
                    injector.FirstFailure() == close + " (call " + std::to_string(run) + ")";
                EXPECT_TRUE(run <= creationCalls || secondClose) << "the failure was not reported";
                EXPECT_EQ(FolderEntries(folder_), std::vector<std::wstring>{L"swept.kroute"});
            } else if (c.replacing) {
                EXPECT_EQ(ReadBytes(path), old) << "the old file changed";
                EXPECT_EQ(FolderEntries(folder_), std::vector<std::wstring>{L"swept.kroute"});
            } else {
                EXPECT_EQ(FolderEntries(folder_), std::vector<std::wstring>());
            }
            EXPECT_TRUE(RouteIs(route)) << "the dialog's route changed";
            EXPECT_EQ(ListEntries(), entries);
            EXPECT_EQ(Text(IDC_ROUTE_LENGTH), length);
            EXPECT_TRUE(calls_.empty());
            return result;
        };
        sweep.complete = [&](const dbtest::Bytes& file) {
            return dbtest::CheckBlocksAndFreeList(file).empty() && RouteRows(path) == rows;
        };
        // Every call of the save failed in turn, then one run without a fault.
        EXPECT_EQ(dbtest::SweepFaults(&injector, sweep), calls + 1);
        injector.SetHook(nullptr);
        EXPECT_EQ(FolderEntries(folder_), std::vector<std::wstring>{L"swept.kroute"});
    }

    // The program loads the last file back to the same route.
    ClearRoute();
    LoadChosenRouteFile(path.c_str());
    EXPECT_TRUE(RouteIs(route));
    EXPECT_EQ(ListEntries(), entries);
    EXPECT_EQ(Text(IDC_ROUTE_LENGTH), length);
}

TEST_F(RouteFilesTest, SaveIntoAMissingFolderFailsAndCreatesNothing) {
    MakeRoute(kThreePoints);
    const std::wstring path = Path(L"no-such-folder\\route.kroute");
    EXPECT_NE(SaveRouteFile(path.c_str()), 0u);
    EXPECT_TRUE(FolderEntries(folder_).empty());
}

// Folders whose paths are near the classic path limit: every name into which the library
// itself can write a route file there, the save must write too.
class LongFolderSaveTest : public RouteFilesTest {
protected:
    void TearDown() override {
        RemoveTree();
        RouteFilesTest::TearDown();
    }

    // Nested folders under folder_ until the path is exactly length characters long.
    std::wstring MakeFolder(size_t length) {
        std::wstring path = folder_;
        while (path.size() < length) {
            const size_t room = length - path.size() - 1; // a separator first
            // Levels of 100 characters; the last takes the rest (at least 20 characters).
            const size_t part = room > 120 ? 100 : room;
            path += L"\\" + std::wstring(part, static_cast<wchar_t>(L'a' + created_.size() % 26));
            if (!CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr) &&
                GetLastError() != ERROR_ALREADY_EXISTS)
                return std::wstring();
            created_.push_back(path);
        }
        return path;
    }

    void RemoveTree() {
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
            for (const std::wstring& name : FolderEntries(L"\\\\?\\" + *it)) {
                const std::wstring entry = L"\\\\?\\" + *it + L"\\" + name;
                if (!DeleteFileW(entry.c_str()))
                    RemoveDirectoryW(entry.c_str());
            }
            RemoveDirectoryW((L"\\\\?\\" + *it).c_str());
        }
        created_.clear();
    }

    // Whether the library writes a route file at path directly; nothing stays behind.
    static bool LibraryWrites(const std::wstring& path) {
        IFileStorage* storage = nullptr;
        if (CreateFileStorage(nullptr, &storage) != 0)
            return false;
        const bool written = CreateRouteFile(storage, path.c_str()) == 0;
        storage->DeleteFile(reinterpret_cast<const char16_t*>(path.c_str()));
        ReleaseStorage(storage);
        return written;
    }

    std::vector<std::wstring> created_;
};

TEST_F(LongFolderSaveTest, SavesWhereverTheLibraryCanWriteAndReplacesOnlyWhenComplete) {
    int saved = 0;
    for (size_t length = 246; length <= 259; ++length) {
        RemoveTree();
        const std::wstring folder = MakeFolder(length);
        ASSERT_EQ(folder.size(), length) << "cannot make a folder of " << length << " characters";
        for (size_t nameLength : {1, 2, 3, 8, 12}) {
            const std::wstring name = nameLength >= 8
                                          ? std::wstring(nameLength - 7, L'r') + L".kroute"
                                          : std::wstring(nameLength, L'r');
            const std::wstring path = folder + L"\\" + name;
            if (!LibraryWrites(path))
                continue;
            ClearRoute();
            MakeRoute(kThreePoints);
            ASSERT_EQ(SaveRouteFile(path.c_str()), 0u) << path.size() << " characters";
            ++saved;
            EXPECT_EQ(FolderEntries(L"\\\\?\\" + folder), std::vector<std::wstring>{name});

            // A second save over it: the old file stays when the new one cannot be finished.
            const std::string before = ReadBytes(path);
            ClearRoute();
            MakeRoute({{1.0, 2.0, L"new"}, {3.0, 4.0, L"route"}});
            static int resizes;
            resizes = 2;
            qos::SetFaultHook(
                [](qos::Op op, void*) -> uint32_t {
                    return op == qos::Op::kResize && --resizes == 0 ? qos::kErrDiskFull : 0;
                },
                nullptr);
            EXPECT_NE(SaveRouteFile(path.c_str()), 0u);
            qos::SetFaultHook(nullptr, nullptr);
            EXPECT_EQ(ReadBytes(path), before);
            EXPECT_EQ(FolderEntries(L"\\\\?\\" + folder), std::vector<std::wstring>{name});

            ASSERT_EQ(SaveRouteFile(path.c_str()), 0u);
            LoadChosenRouteFile(path.c_str());
            ASSERT_EQ(g_routePointCount, 2);
            EXPECT_STREQ(g_routePoints[1].name, L"route");
            EXPECT_EQ(FolderEntries(L"\\\\?\\" + folder), std::vector<std::wstring>{name});
            DeleteFileW(path.c_str());
        }
    }
    // Within the classic limit every folder up to 257 characters holds a one-letter name.
    EXPECT_GE(saved, 12);
}

TEST_F(RouteFilesTest, LoadsTheRouteFileWrittenByTheNativeBuild) {
    const std::string golden = PQ_NATIVE_ROUTE_FILE;
    LoadChosenRouteFile(std::wstring(golden.begin(), golden.end()).c_str());
    ASSERT_EQ(g_routePointCount, 3);
    EXPECT_EQ(ListEntries(),
              (std::vector<std::wstring>{L"01: 48.856600 N, 2.352200 E (Paris)",
                                         L"02: 33.868800 S, 151.209300 E",
                                         L"03: 47.376900 N, 8.541700 E (Z\u00fcrich)"}));
    EXPECT_EQ(Text(IDC_ROUTE_LENGTH), L"3.0");
}

// Writes the sample route file that the native tree's tests read (app/tests/data): run with
// PQ_ROUTE_SAMPLE_OUT set to the file to write.
TEST_F(RouteFilesTest, WritesTheSampleForOtherTrees) {
    const char* out = std::getenv("PQ_ROUTE_SAMPLE_OUT");
    if (out == nullptr)
        GTEST_SKIP() << "PQ_ROUTE_SAMPLE_OUT not set";
    MakeRoute(kThreePoints);
    const std::wstring path(out, out + std::strlen(out));
    EXPECT_EQ(SaveRouteFile(path.c_str()), 0u);
}

TEST(RouteFileDialogs, RecordsAreFilledForSavingAndOpening) {
    g_hInstance = GetModuleHandleW(nullptr);
    const wchar_t filter[] = L"Kestrelle Routes (*.kroute)\0*.kroute\0";
    for (const bool saving : {true, false}) {
        OPENFILENAMEW ofn;
        std::memset(&ofn, 0xcc, sizeof ofn);
        if (saving)
            FillSaveRouteDialog(&ofn);
        else
            FillOpenRouteDialog(&ofn);
        EXPECT_EQ(ofn.lStructSize, sizeof(OPENFILENAMEW));
#ifndef _WIN64
        EXPECT_EQ(ofn.lStructSize, 88u);
#endif
        EXPECT_EQ(ofn.hwndOwner, nullptr);
        EXPECT_EQ(ofn.hInstance, g_hInstance);
        ASSERT_NE(ofn.lpstrFilter, nullptr);
        EXPECT_EQ(std::memcmp(ofn.lpstrFilter, filter, sizeof filter), 0);
        EXPECT_EQ(ofn.lpstrCustomFilter, nullptr);
        EXPECT_EQ(ofn.nMaxCustFilter, 0u);
        EXPECT_EQ(ofn.nFilterIndex, 0u);
        EXPECT_EQ(ofn.lpstrFile, saving ? g_saveFileName : g_openFileName);
        EXPECT_EQ(ofn.nMaxFile, saving ? 1024u : 1048576u);
        EXPECT_EQ(ofn.lpstrFileTitle, nullptr);
        EXPECT_EQ(ofn.nMaxFileTitle, 0u);
        EXPECT_EQ(ofn.lpstrInitialDir, nullptr);
        EXPECT_EQ(ofn.lpstrTitle, nullptr);
        EXPECT_EQ(ofn.Flags, saving ? 0x2080802u : 0x2081800u);
        EXPECT_EQ(ofn.nFileOffset, 0);
        EXPECT_EQ(ofn.nFileExtension, 0);
        if (saving) {
            EXPECT_STREQ(ofn.lpstrDefExt, L"kroute");
        } else {
            EXPECT_EQ(ofn.lpstrDefExt, nullptr);
        }
        EXPECT_EQ(ofn.lCustData, 0);
        EXPECT_EQ(ofn.lpfnHook, nullptr);
        EXPECT_EQ(ofn.lpTemplateName, nullptr);
        EXPECT_EQ(ofn.pvReserved, nullptr);
        EXPECT_EQ(ofn.dwReserved, 0u);
        EXPECT_EQ(ofn.FlagsEx, 0u);
    }
}

TEST(OwnedWideStringTest, CopiesTextAndTreatsNullAsEmpty) {
    const OwnedWideString text(L"Lyon");
    EXPECT_STREQ(text.Text(), L"Lyon");
    EXPECT_EQ(text.Length(), 4u);
    EXPECT_EQ(text.Capacity(), 5u);
    for (const wchar_t* none : {static_cast<const wchar_t*>(nullptr), L""}) {
        const OwnedWideString empty(none);
        EXPECT_STREQ(empty.Text(), L"");
        EXPECT_EQ(empty.Length(), 0u);
        EXPECT_EQ(empty.Capacity(), 1u);
    }
}

} // namespace
