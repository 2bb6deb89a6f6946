// The route file as the application writes and reads it: three rows through the record set,
// checked byte for byte against the block layout, and read back. A golden file written by
// the native build is read in every tree; files can also be handed between trees:
//   PQ_ROUTE_FILE_OUT=path  writes the three-row route file to path,
//   PQ_ROUTE_FILE_IN=path   reads and checks the route file at path.
#include <stdlib.h>
#include <string.h>

#include "records_support.h"
#include "schema_internal.h"

#ifndef PQ_RECORDS_GOLDEN_ROUTE
#error "PQ_RECORDS_GOLDEN_ROUTE names the golden route file"
#endif

namespace records_test {
namespace {

namespace fs = std::filesystem;

// The whole file that the application's save of these points gives, built from the block
// layout alone. The id and the times come from actual (they differ from run to run).
Bytes ExpectedRouteFile(const Bytes& actual, const std::vector<RoutePointData>& points) {
    const bool big = IsBigEndianFile(actual);
    Bytes out;
    uint32_t end = 0;
    auto grow = [&](uint32_t size) {
        if (out.size() < size)
            out.resize(size, 0);
    };
    auto alloc = [&](uint32_t size) {
        uint32_t address = (end + 3) & ~3u;
        end = address + ((size + 3) & ~3u);
        grow(end);
        return address;
    };
    auto u16 = [&](uint32_t o, uint16_t v) { Put16(&out, o, v, big); };
    auto u32 = [&](uint32_t o, uint32_t v) { Put32(&out, o, v, big); };
    auto name = [&](uint32_t o, const char* text) { memcpy(&out[o], text, strlen(text)); };
    auto copy = [&](uint32_t o, uint32_t n) {
        if (o + n <= actual.size())
            memcpy(&out[o], &actual[o], n);
    };

    // Header, table block, field blocks and the default block of "name".
    uint32_t header = alloc(100);
    u16(header, 0x514E);
    u16(header + 2, 3);
    copy(header + 4, 16); // id
    copy(header + 84, 8); // creation and modification times
    uint32_t table = alloc(64);
    u32(header + 96, table);
    name(table + 4, "route");
    copy(table + 36, 4); // modification time
    u32(table + 56, 1);
    const struct {
        const char* name;
        uint16_t type;
    } fields[] = {{"name", 32}, {"time", 1}, {"lat", 256}, {"lon", 256}, {"alt", 1}};
    uint32_t previous = 0;
    for (int f = 0; f < 5; ++f) {
        uint32_t field = alloc(48);
        u32(previous ? previous : table + 60, field);
        name(field + 4, fields[f].name);
        u16(field + 36, fields[f].type);
        u32(field + 40, 1u << f);
        if (f == 0)
            u32(field + 44, alloc(2)); // the empty string: u16 0
        previous = field;
    }
    // One row per point: name block, the two CRC blocks, values block, record block.
    uint32_t lastRecord = 0, firstRecord = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        const RoutePointData& p = points[k];
        uint32_t text = alloc(2 + 2 * static_cast<uint32_t>(p.name.size()));
        u16(text, static_cast<uint16_t>(p.name.size()));
        for (size_t c = 0; c < p.name.size(); ++c)
            u16(text + 2 + 2 * static_cast<uint32_t>(c), p.name[c]);
        uint32_t blobs[2];
        for (int b = 0; b < 2; ++b) {
            double d = b == 0 ? p.latitude : p.longitude;
            uint64_t bits;
            memcpy(&bits, &d, 8);
            uint8_t le[8];
            for (int i = 0; i < 8; ++i)
                le[i] = static_cast<uint8_t>(bits >> (8 * i));
            blobs[b] = alloc(16);
            u32(blobs[b], 8);
            u32(blobs[b] + 4, ReferenceCrc(le, 8));
            memcpy(&out[blobs[b] + 8], le, 8);
        }
        uint32_t values = alloc(20);
        u32(values, text);
        u32(values + 8, blobs[0]);
        u32(values + 12, blobs[1]);
        uint32_t record = alloc(20);
        u32(record + 4, static_cast<uint32_t>(k + 1));
        copy(record + 8, 4); // time written
        u32(record + 12, values);
        u32(record + 16, 0x1F);
        if (lastRecord)
            u32(lastRecord, record);
        if (!firstRecord)
            firstRecord = record;
        lastRecord = record;
    }
    u32(table + 40, static_cast<uint32_t>(points.size()));
    u32(table + 44, static_cast<uint32_t>(points.size()));
    u32(table + 48, lastRecord);
    u32(table + 52, firstRecord);
    // Trailer: no free blocks.
    uint32_t t = end;
    grow(t + 12);
    u32(t, 0x4D4D4D4Du);
    u32(t + 8, t);
    return out;
}

// Compares two files and names the first offset where they differ.
void ExpectSameBytes(const Bytes& actual, const Bytes& expected) {
    EXPECT_EQ(actual.size(), expected.size());
    size_t n = actual.size() < expected.size() ? actual.size() : expected.size();
    for (size_t i = 0; i < n; ++i) {
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << "first difference at offset " << i << ": "
                          << static_cast<int>(actual[i]) << " instead of "
                          << static_cast<int>(expected[i]);
            return;
        }
    }
}

// The times and the id that the layout leaves open are plausible.
void ExpectPlausibleTimes(const Bytes& file) {
    const bool big = IsBigEndianFile(file);
    const uint32_t created = Get32(file, 84, big);
    EXPECT_GT(created, 1500000000u); // written after 2017
    EXPECT_GE(Get32(file, 88, big), created);
    EXPECT_GE(Get32(file, 100 + 36, big), created);
}

class RouteFileTest : public RecordsTest {
protected:
    // Reads the points back with the calls the application's load makes.
    std::vector<RoutePointData> Load(const std::u16string& path) {
        std::vector<RoutePointData> points;
        IDataBase* db = nullptr;
        EXPECT_EQ(OpenDataBase(storage_, path.c_str(), nullptr, &db), DB_OK);
        if (!db)
            return points;
        IRecordSet* set = nullptr;
        EXPECT_EQ(db->OpenRecordSet(0, DB_RECORDSET_READ, &set), DB_OK);
        uint32_t n = 0;
        EXPECT_EQ(set->GetRecordCount(&n), DB_OK);
        if (n) {
            EXPECT_EQ(set->MoveFirst(), DB_OK);
        }
        for (uint32_t k = 0; k < n; ++k) {
            RoutePointData p{};
            CValue name;
            EXPECT_EQ(set->GetValue(u"name", &name), DB_OK);
            if (name.GetWideString())
                p.name = name.GetWideString();
            for (const char16_t* field : {u"lat", u"lon"}) {
                IReadStream* r = nullptr;
                EXPECT_EQ(set->OpenBlobRead(field, &r), DB_OK);
                if (!r)
                    break;
                EXPECT_EQ(r->Read(field[1] == u'a' ? &p.latitude : &p.longitude, 8), DB_OK);
                r->Release();
            }
            points.push_back(p);
            if (k + 1 < n) {
                EXPECT_EQ(set->MoveNext(), DB_OK);
            }
        }
        set->Release();
        EXPECT_EQ(db->Close(), DB_OK);
        return points;
    }
    void CheckRouteFile(const fs::path& path) {
        const Bytes before = ReadFile(path);
        ASSERT_FALSE(before.empty()) << path;
        ExpectSameBytes(before, ExpectedRouteFile(before, ThreeRoutePoints()));
        ExpectPlausibleTimes(before);
        std::vector<RoutePointData> points = Load(U16(path));
        const std::vector<RoutePointData> expected = ThreeRoutePoints();
        ASSERT_EQ(points.size(), expected.size());
        for (size_t k = 0; k < points.size(); ++k) {
            EXPECT_EQ(points[k].latitude, expected[k].latitude);
            EXPECT_EQ(points[k].longitude, expected[k].longitude);
            EXPECT_TRUE(points[k].name == expected[k].name) << k;
        }
        EXPECT_EQ(ReadFile(path), before); // reading changed nothing
    }
};

TEST_F(RouteFileTest, ThreeRowsByteForByte) {
    WriteRouteFile(NameOf(u"route.kroute"), ThreeRoutePoints());
    Bytes file = Read(u"route.kroute");
    EXPECT_EQ(file.size(), 668u);
    EXPECT_EQ(file[0], HostIsLittleEndian() ? 0x4E : 0x51);
    CheckRouteFile(PathOf(u"route.kroute"));
}

TEST_F(RouteFileTest, GoldenFileFromTheNativeBuild) {
    CheckRouteFile(fs::u8path(PQ_RECORDS_GOLDEN_ROUTE));
}

TEST_F(RouteFileTest, WritesForAnotherTree) {
    const char* out = getenv("PQ_ROUTE_FILE_OUT");
    if (!out || !*out)
        GTEST_SKIP() << "PQ_ROUTE_FILE_OUT is not set";
    WriteRouteFile(U16(fs::u8path(out)), ThreeRoutePoints());
    CheckRouteFile(fs::u8path(out));
}

TEST_F(RouteFileTest, ReadsFromAnotherTree) {
    const char* in = getenv("PQ_ROUTE_FILE_IN");
    if (!in || !*in)
        GTEST_SKIP() << "PQ_ROUTE_FILE_IN is not set";
    CheckRouteFile(fs::u8path(in));
}

} // namespace
} // namespace records_test
