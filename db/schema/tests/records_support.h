// Test support for the record layer: temporary folders, raw file bytes, small schemas, the
// route file as the application writes it, through the database test kit (raw bytes, the
// reference CRC, the file reader and converter, the fault injector).
#ifndef QUARNEL_RECORDS_SUPPORT_H
#define QUARNEL_RECORDS_SUPPORT_H

#include <gtest/gtest.h>
#include <stdint.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dbtest/bytes.h"
#include "dbtest/fault_injector.h"
#include "dbtest/file_layout.h"
#include "quarnel/database.h"
#include "quarnel/schema.h"

namespace records_test {

using dbtest::Bytes;

inline Bytes ReadFile(const std::filesystem::path& path) {
    return dbtest::ReadFile(path);
}
inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    dbtest::WriteFile(path, bytes);
}

// Integers in a buffer; big when the file was written most significant byte first.
inline uint16_t Get16(const Bytes& b, uint32_t offset, bool big = false) {
    return dbtest::Get16(b, offset, big);
}
inline uint32_t Get32(const Bytes& b, uint32_t offset, bool big = false) {
    return dbtest::Get32(b, offset, big);
}
inline void Put16(Bytes* b, uint32_t offset, uint16_t v, bool big = false) {
    dbtest::Put16(b, offset, v, big);
}
inline void Put32(Bytes* b, uint32_t offset, uint32_t v, bool big = false) {
    dbtest::Put32(b, offset, v, big);
}
using dbtest::IsBigEndianFile;
using dbtest::ReferenceCrc;

std::u16string U16(const std::filesystem::path& path);

// A field of a test schema.
struct FieldSpec {
    const char16_t* name;
    uint16_t type;
};
struct TableSpec {
    const char16_t* name;
    std::vector<FieldSpec> fields;
};

// Every value type, in this order: "i" int32, "s" string, "w" wide string, "b" BLOB,
// "x" 16 bytes.
TableSpec AllTypesTable(const char16_t* name = u"all");
// The route table: "name" (32), "time" (1), "lat" (256), "lon" (256), "alt" (1).
TableSpec RouteTable();

// A route point as the application saves it.
struct RoutePointData {
    double latitude;
    double longitude;
    std::u16string name;
};
std::vector<RoutePointData> ThreeRoutePoints();

// The same database file in the other byte order, records included.
inline Bytes SwapSchemaFile(const Bytes& file) {
    return dbtest::ConvertByteOrder(file);
}

// The stream manager's free list of a file, read from its trailer (empty when it has none).
inline std::vector<FreeBlockEntry> TrailerEntries(const Bytes& file) {
    return dbtest::CheckTrailer(file, IsBigEndianFile(file)).entries;
}

// A temporary folder with a storage that takes full paths; databases opened through the
// fixture are closed at the end of the test.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path PathOf(const std::u16string& name) const {
        return dir_ / std::filesystem::path(name);
    }
    std::u16string NameOf(const std::u16string& name) const { return U16(PathOf(name)); }
    Bytes Read(const std::u16string& name) const { return ReadFile(PathOf(name)); }
    void Write(const std::u16string& name, const Bytes& b) const { WriteFile(PathOf(name), b); }
    bool Exists(const std::u16string& name) const;

    // Creates a database file with these tables (empty database name, generated id).
    void Create(const std::u16string& name, const std::vector<TableSpec>& tables,
                const char16_t* dbName = u"");
    // Opens a database; closed at TearDown unless closed before through Close.
    IDataBase* Open(const std::u16string& name);
    DBRESULT Close(IDataBase* db);
    // A record set on table 0 (or the given table), released at TearDown unless released.
    IRecordSet* Set(IDataBase* db, uint32_t table = 0);
    void ReleaseSet(IRecordSet* set);

    // Adds a record to the all-types table: values set where given (int, string, wide
    // string, BLOB bytes, 16 bytes); returns its id.
    uint32_t AddAllTypes(IRecordSet* set, const int32_t* i, const char* s, const char16_t* w,
                         const Bytes* blob, const uint8_t* x);
    // Adds a route row the way the application saves one.
    void AddRoutePoint(IRecordSet* set, const RoutePointData& point);
    // Writes a route file with the points as the application does.
    void WriteRouteFile(const std::u16string& path, const std::vector<RoutePointData>& points);

    // Record ids of the table walked with MoveFirst and MoveNext.
    std::vector<uint32_t> Ids(IRecordSet* set);
    // The wide string of a field of the current record ("" when empty).
    std::u16string WideValue(IRecordSet* set, const char16_t* field);
    Bytes BlobValue(IRecordSet* set, uint16_t field);

    dbtest::TempFolder folder_{"pq-records"};
    std::filesystem::path dir_;
    IFileStorage* storage_ = nullptr;
    std::vector<IDataBase*> open_;
    std::vector<IRecordSet*> sets_;
};

} // namespace records_test

#endif // QUARNEL_RECORDS_SUPPORT_H
