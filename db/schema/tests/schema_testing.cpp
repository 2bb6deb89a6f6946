#include "schema_testing.h"
#include "schema_internal.h"

#include <string.h>

#include <algorithm>

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// Raw integers
// ---------------------------------------------------------------------------------------

namespace {

// Swapped is the other order than this machine's.
bool BigFor(bool swapped) {
    return dbtest::HostIsLittleEndian() ? swapped : !swapped;
}

} // namespace

uint16_t Get16(const Bytes& b, uint32_t offset, bool swapped) {
    return dbtest::Get16(b, offset, BigFor(swapped));
}

uint32_t Get32(const Bytes& b, uint32_t offset, bool swapped) {
    return dbtest::Get32(b, offset, BigFor(swapped));
}

void Put16(Bytes* b, uint32_t offset, uint16_t v, bool swapped) {
    dbtest::Put16(b, offset, v, BigFor(swapped));
}

void Put32(Bytes* b, uint32_t offset, uint32_t v, bool swapped) {
    dbtest::Put32(b, offset, v, BigFor(swapped));
}

Trailer ParseTrailer(const Bytes& file, bool swapped) {
    const dbtest::TrailerCheck check = dbtest::CheckTrailer(file, BigFor(swapped));
    Trailer trailer;
    trailer.valid = check.ok;
    trailer.end = check.end;
    trailer.entries = check.entries;
    return trailer;
}

// ---------------------------------------------------------------------------------------
// Fault injection
// ---------------------------------------------------------------------------------------

namespace {

bool Touches(uint32_t position, uint32_t n, uint32_t from, uint32_t to) {
    const uint64_t end = static_cast<uint64_t>(position) + (n ? n : 1);
    return from < to && position < to && end > from;
}

// A file stream whose reads and writes pass through the fault plan.
class FaultyFile {
public:
    FaultyFile(IDBStream* real, FaultPlan* plan) : real_(real), plan_(plan) {
        void* p = nullptr;
        if (real->QueryInterface(STREAM_DIRECT_READ, &p) == DB_OK) {
            realRead_ = static_cast<IDirectAccessReadStream*>(p);
        }
        if (real->QueryInterface(STREAM_DIRECT_WRITE, &p) == DB_OK) {
            realWrite_ = static_cast<IDirectAccessWriteStream*>(p);
        }
        read_.owner = this;
        write_.owner = this;
    }
    IDBStream* ReadPart() { return &read_; }
    IDBStream* WritePart() { return &write_; }

private:
    DBRESULT QueryInterface(uint32_t ids, void** out) {
        void* p = nullptr;
        DBRESULT r = real_->QueryInterface(ids, &p);
        if (r) {
            if (out)
                *out = nullptr;
            return r;
        }
        if (ids & STREAM_READ_IDS) {
            *out = static_cast<IDirectAccessReadStream*>(&read_);
        } else {
            *out = static_cast<IDirectAccessWriteStream*>(&write_);
        }
        return DB_OK;
    }
    DBRESULT Release() {
        DBRESULT r = real_->Release();
        delete this;
        return r;
    }

    struct ReadSide : IDirectAccessReadStream {
        FaultyFile* owner = nullptr;
        IDirectAccessReadStream* real() { return owner->realRead_; }
        FaultPlan* plan() { return owner->plan_; }
        DBRESULT QueryInterface(uint32_t ids, void** out) override {
            return owner->QueryInterface(ids, out);
        }
        DBRESULT Release() override { return owner->Release(); }
        uint32_t GetFlags() override { return owner->real_->GetFlags(); }
        DBRESULT SetFlags(uint32_t flags) override { return owner->real_->SetFlags(flags); }
        uint32_t GetRemaining() override { return real()->GetRemaining(); }
        DBRESULT Read(void* buffer, uint32_t n) override {
            if (plan()->ReadHits(real()->GetPosition(), n))
                return plan()->readError;
            return real()->Read(buffer, n);
        }
        int32_t GetByte() override {
            if (plan()->ReadHits(real()->GetPosition(), 1))
                return -1;
            return real()->GetByte();
        }
        uint32_t GetPosition() override { return real()->GetPosition(); }
        DBRESULT Seek(uint32_t n, uint32_t origin) override { return real()->Seek(n, origin); }
        DBRESULT GetPointer(const uint8_t** out, uint32_t n) override {
            if (plan()->ReadHits(real()->GetPosition(), n))
                return plan()->readError;
            return real()->GetPointer(out, n);
        }
        DBRESULT ReleasePointer(uint32_t a, uint32_t b) override {
            return real()->ReleasePointer(a, b);
        }
    };

    struct WriteSide : IDirectAccessWriteStream {
        FaultyFile* owner = nullptr;
        IDirectAccessWriteStream* real() { return owner->realWrite_; }
        FaultPlan* plan() { return owner->plan_; }
        DBRESULT QueryInterface(uint32_t ids, void** out) override {
            return owner->QueryInterface(ids, out);
        }
        DBRESULT Release() override { return owner->Release(); }
        uint32_t GetFlags() override { return owner->real_->GetFlags(); }
        DBRESULT SetFlags(uint32_t flags) override { return owner->real_->SetFlags(flags); }
        DBRESULT Write(const void* buffer, uint32_t n) override {
            if (plan()->WriteHits(real()->GetPosition(), n))
                return plan()->writeError;
            return real()->Write(buffer, n);
        }
        DBRESULT PutByte(int32_t value) override {
            if (plan()->WriteHits(real()->GetPosition(), 1))
                return plan()->writeError;
            return real()->PutByte(value);
        }
        uint32_t GetPosition() override { return real()->GetPosition(); }
        DBRESULT Seek(uint32_t n, uint32_t origin) override { return real()->Seek(n, origin); }
        DBRESULT GetPointer(uint8_t** out, uint32_t n) override {
            if (plan()->WriteHits(real()->GetPosition(), n))
                return plan()->writeError;
            return real()->GetPointer(out, n);
        }
        DBRESULT Flush(const void* base, uint32_t bytes) override {
            return real()->Flush(base, bytes);
        }
    };

    IDBStream* real_;
    FaultPlan* plan_;
    IDirectAccessReadStream* realRead_ = nullptr;
    IDirectAccessWriteStream* realWrite_ = nullptr;
    ReadSide read_;
    WriteSide write_;
};

} // namespace

bool FaultPlan::WriteHits(uint32_t position, uint32_t n) const {
    return Touches(position, n, writeFrom, writeTo);
}

bool FaultPlan::ReadHits(uint32_t position, uint32_t n) {
    if (readFailures == 0 || !Touches(position, n, readFrom, readTo))
        return false;
    if (readFailures > 0)
        --readFailures;
    return true;
}

DBRESULT FaultyStorage::CreateFile(const char16_t* name, IDBStream** out) {
    return OpenFile(name, DB_OPEN_WRITE, out);
}

DBRESULT FaultyStorage::OpenFile(const char16_t* name, int32_t mode, IDBStream** out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    IDBStream* real = nullptr;
    DBRESULT r = inner_->OpenFile(name, mode, &real);
    *out = nullptr;
    if (r)
        return r;
    FaultyFile* file = new FaultyFile(real, plan_);
    *out = (mode & DB_OPEN_WRITE) ? file->WritePart() : file->ReadPart();
    return DB_OK;
}

DBRESULT FaultyStorage::DeleteFile(const char16_t* name) {
    if (plan_->deleteResult)
        return plan_->deleteResult;
    return inner_->DeleteFile(name);
}

// ---------------------------------------------------------------------------------------
// Fixture
// ---------------------------------------------------------------------------------------

void SchemaTest::SetUp() {
    dir_ = folder_.Path();
    const std::u16string path = dir_.u16string();
    ASSERT_EQ(CreateFileStorage(path.c_str(), &storage_), DB_OK);
    faulty_.SetInner(storage_);
}

void SchemaTest::TearDown() {
    for (IStreamManager* m : managers_)
        ReleaseStreamManager(m);
    managers_.clear();
    ReleaseStorage(storage_);
    storage_ = nullptr;
}

fs::path SchemaTest::PathOf(const char16_t* name) const {
    return dir_ / std::u16string(name);
}

Bytes SchemaTest::ReadBytes(const char16_t* name) const {
    return dbtest::ReadFile(PathOf(name));
}

void SchemaTest::WriteBytes(const char16_t* name, const Bytes& bytes) const {
    dbtest::WriteFile(PathOf(name), bytes);
}

bool SchemaTest::FileExists(const char16_t* name) const {
    return fs::exists(PathOf(name));
}

IStreamManager* SchemaTest::OpenManager(const char16_t* name, IDBStorage* storage) {
    IStreamManager* manager = nullptr;
    EXPECT_EQ(CreateStreamManager(storage ? storage : storage_, name, &manager), DB_OK);
    if (manager)
        managers_.push_back(manager);
    return manager;
}

DBRESULT SchemaTest::CloseManager(IStreamManager* manager) {
    auto it = std::find(managers_.begin(), managers_.end(), manager);
    if (it != managers_.end())
        managers_.erase(it);
    return ReleaseStreamManager(manager);
}

IDataBaseConstructor* SchemaTest::MakeRouteSchema() {
    IDataBaseConstructor* db = nullptr;
    EXPECT_EQ(CreateDataBaseDescriptor(u"", nullptr, &db), DB_OK);
    if (!db)
        return nullptr;
    ITableConstructor* table = nullptr;
    EXPECT_EQ(db->AddTable(u"route", &table), DB_OK);
    EXPECT_EQ(table->AddField(u"name", VALUE_WSTRING, nullptr), DB_OK);
    EXPECT_EQ(table->AddField(u"time", VALUE_INT32, nullptr), DB_OK);
    EXPECT_EQ(table->AddField(u"lat", VALUE_BLOB, nullptr), DB_OK);
    EXPECT_EQ(table->AddField(u"lon", VALUE_BLOB, nullptr), DB_OK);
    EXPECT_EQ(table->AddField(u"alt", VALUE_INT32, nullptr), DB_OK);
    return db;
}

DBRESULT SchemaTest::CreateRouteFile(const char16_t* name, IDBStorage* storage) {
    IDataBaseConstructor* db = MakeRouteSchema();
    if (!db)
        return DBE_OUT_OF_MEMORY;
    DBRESULT r = db->CreateDataBaseFile(storage ? storage : storage_, name, 1);
    db->Release();
    return r;
}

IStreamManager* SchemaTest::OpenDataBase(const char16_t* name, CDataBaseDescriptor* descriptor,
                                         IDBStorage* storage) {
    IStreamManager* manager = OpenManager(name, storage);
    if (!manager)
        return nullptr;
    EXPECT_EQ(descriptor->LoadDataBaseHeader(manager, 0), DB_OK);
    return manager;
}
