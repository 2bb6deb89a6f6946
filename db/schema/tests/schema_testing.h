// Shared test support for the schema layer: a temporary folder with a storage, raw file
// access, a storage that injects failures into the file streams it opens, and a converter
// that turns a database file into the same file written by a machine of the other byte
// order.
#ifndef QUARNEL_SCHEMA_TESTING_H
#define QUARNEL_SCHEMA_TESTING_H

#include <gtest/gtest.h>
#include <stdint.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbtest/bytes.h"
#include "dbtest/file_layout.h"
#include "quarnel/schema.h"

using dbtest::Bytes;

// Integers in a byte buffer, in this machine's order or, when swapped, the other one.
uint16_t Get16(const Bytes& b, uint32_t offset, bool swapped = false);
uint32_t Get32(const Bytes& b, uint32_t offset, bool swapped = false);
void Put16(Bytes* b, uint32_t offset, uint16_t v, bool swapped = false);
void Put32(Bytes* b, uint32_t offset, uint32_t v, bool swapped = false);

// A database file with every integer byte-reversed.
inline Bytes SwapDatabaseFile(const Bytes& file) {
    return dbtest::ConvertByteOrder(file);
}

struct Trailer {
    bool valid = false;
    uint32_t end = 0; // T, where the trailer starts
    std::vector<FreeBlockEntry> entries;
};
Trailer ParseTrailer(const Bytes& file, bool swapped = false);

// What a FaultyStorage makes fail.
struct FaultPlan {
    // Not 0: DeleteFile deletes nothing and returns this.
    DBRESULT deleteResult = 0;
    // Writes (Write, PutByte, GetPointer) that touch [writeFrom, writeTo) fail.
    uint32_t writeFrom = 0;
    uint32_t writeTo = 0;
    DBRESULT writeError = 112;
    // Reads (Read, GetByte, GetPointer) that touch [readFrom, readTo) fail, readFailures
    // more times (-1: every time).
    uint32_t readFrom = 0;
    uint32_t readTo = 0;
    int32_t readFailures = 0;
    DBRESULT readError = 31;

    void FailWrites(uint32_t from, uint32_t to) {
        writeFrom = from;
        writeTo = to;
    }
    void FailReads(uint32_t from, uint32_t to, int32_t times) {
        readFrom = from;
        readTo = to;
        readFailures = times;
    }
    bool WriteHits(uint32_t position, uint32_t n) const;
    bool ReadHits(uint32_t position, uint32_t n);
};

// A storage over a real one whose DeleteFile and file streams fail as the plan says.
class FaultyStorage : public IDBStorage {
public:
    FaultyStorage(IDBStorage* inner, FaultPlan* plan) : inner_(inner), plan_(plan) {}
    ~FaultyStorage() = default;
    void SetInner(IDBStorage* inner) { inner_ = inner; }

    DBRESULT CreateFile(const char16_t* name, IDBStream** out) override;
    DBRESULT OpenFile(const char16_t* name, int32_t mode, IDBStream** out) override;
    DBRESULT DeleteFile(const char16_t* name) override;
    DBRESULT Reserved1(const char16_t* name) override { return inner_->Reserved1(name); }
    DBRESULT Reserved2(const char16_t* name) override { return inner_->Reserved2(name); }
    DBRESULT Exists(const char16_t* name) override { return inner_->Exists(name); }
    DBRESULT FindFirst(const char16_t* pattern, char16_t* buffer, uint32_t length, int32_t* kind,
                       DBFindHandle* handle) override {
        return inner_->FindFirst(pattern, buffer, length, kind, handle);
    }
    DBRESULT FindNext(DBFindHandle handle, char16_t* buffer, uint32_t length,
                      int32_t* kind) override {
        return inner_->FindNext(handle, buffer, length, kind);
    }
    DBRESULT FindClose(DBFindHandle handle) override { return inner_->FindClose(handle); }
    DBRESULT Reserved3(const char16_t* a, const char16_t* b) override {
        return inner_->Reserved3(a, b);
    }
    DBRESULT OpenSubStorage(const char16_t* name, IDBStorage** out) override {
        return inner_->OpenSubStorage(name, out);
    }
    DBRESULT CreateSubStorage(const char16_t* name, IDBStorage** out) override {
        return inner_->CreateSubStorage(name, out);
    }
    DBRESULT Reserved4(const char16_t* name) override { return inner_->Reserved4(name); }

private:
    IDBStorage* inner_;
    FaultPlan* plan_;
};

// A temporary folder with a storage on it; managers opened through the fixture are released
// at the end of the test.
class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path PathOf(const char16_t* name) const;
    Bytes ReadBytes(const char16_t* name) const;
    void WriteBytes(const char16_t* name, const Bytes& bytes) const;
    bool FileExists(const char16_t* name) const;

    // A stream manager on name in storage (the fixture's storage by default).
    IStreamManager* OpenManager(const char16_t* name, IDBStorage* storage = nullptr);
    // Releases a manager from OpenManager now; its result.
    DBRESULT CloseManager(IStreamManager* manager);

    // The route file's schema: empty name, table "route" with the fields "name" (32),
    // "time" (1), "lat" (256), "lon" (256), "alt" (1). Released by the caller.
    static IDataBaseConstructor* MakeRouteSchema();
    // Creates the route file name in storage; its result.
    DBRESULT CreateRouteFile(const char16_t* name, IDBStorage* storage = nullptr);

    // Opens name, reads its header into *descriptor and binds nothing else; the manager.
    IStreamManager* OpenDataBase(const char16_t* name, CDataBaseDescriptor* descriptor,
                                 IDBStorage* storage = nullptr);

    dbtest::TempFolder folder_{"pq-schema"};
    std::filesystem::path dir_;
    IFileStorage* storage_ = nullptr;
    // The fixture's storage with the failures of plan_ (none until a test asks).
    FaultPlan plan_;
    FaultyStorage faulty_{nullptr, &plan_};
    std::vector<IStreamManager*> managers_;
};

#endif // QUARNEL_SCHEMA_TESTING_H
