#include "records_support.h"

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <fstream>

namespace records_test {

namespace fs = std::filesystem;

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

uint16_t Get16(const Bytes& b, uint32_t o, bool big) {
    return big ? static_cast<uint16_t>(b.at(o) << 8 | b.at(o + 1))
               : static_cast<uint16_t>(b.at(o) | b.at(o + 1) << 8);
}

uint32_t Get32(const Bytes& b, uint32_t o, bool big) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t byte = b.at(o + (big ? i : 3 - i));
        v = v << 8 | byte;
    }
    return v;
}

void Put16(Bytes* b, uint32_t o, uint16_t v, bool big) {
    b->at(o + (big ? 1 : 0)) = static_cast<uint8_t>(v);
    b->at(o + (big ? 0 : 1)) = static_cast<uint8_t>(v >> 8);
}

void Put32(Bytes* b, uint32_t o, uint32_t v, bool big) {
    for (int i = 0; i < 4; ++i)
        b->at(o + (big ? 3 - i : i)) = static_cast<uint8_t>(v >> (8 * i));
}

bool IsBigEndianFile(const Bytes& b) {
    return b.size() >= 2 && b[0] == 0x51 && b[1] == 0x4E;
}

uint32_t ReferenceCrc(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

std::u16string U16(const fs::path& path) {
    return path.u16string();
}

TableSpec AllTypesTable(const char16_t* name) {
    return {name,
            {{u"i", VALUE_INT32},
             {u"s", VALUE_STRING},
             {u"w", VALUE_WSTRING},
             {u"b", VALUE_BLOB},
             {u"x", VALUE_BINARY16}}};
}

TableSpec RouteTable() {
    return {u"route",
            {{u"name", VALUE_WSTRING},
             {u"time", VALUE_INT32},
             {u"lat", VALUE_BLOB},
             {u"lon", VALUE_BLOB},
             {u"alt", VALUE_INT32}}};
}

std::vector<RoutePointData> ThreeRoutePoints() {
    return {
        {48.8566, 2.3522, u"Paris"}, {-33.8688, 151.2093, u""}, {47.3769, 8.5417, u"Z\u00fcrich"}};
}

Bytes SwapSchemaFile(const Bytes& in) {
    const bool big = IsBigEndianFile(in);
    Bytes out = in;
    auto swap16 = [&](uint32_t o) { Put16(&out, o, Get16(in, o, big), !big); };
    auto swap32 = [&](uint32_t o) { Put32(&out, o, Get32(in, o, big), !big); };
    swap16(0);
    swap16(2);
    for (uint32_t o : {84u, 88u, 92u, 96u})
        swap32(o);
    for (uint32_t table = Get32(in, 96, big); table != 0; table = Get32(in, table, big)) {
        swap32(table);
        for (uint32_t o = 36; o < 64; o += 4)
            swap32(table + o);
        for (uint32_t field = Get32(in, table + 60, big); field != 0;
             field = Get32(in, field, big)) {
            swap32(field);
            swap16(field + 36);
            swap16(field + 38);
            swap32(field + 40);
            swap32(field + 44);
            uint16_t type = Get16(in, field + 36, big);
            uint32_t word = Get32(in, field + 44, big);
            if (word == 0)
                continue;
            if (type == VALUE_STRING)
                swap16(word);
            if (type == VALUE_WSTRING) {
                uint16_t n = Get16(in, word, big);
                for (uint32_t k = 0; k <= n; ++k)
                    swap16(word + 2 * k);
            }
        }
    }
    uint32_t size = static_cast<uint32_t>(in.size());
    uint32_t t = Get32(in, size - 4, big);
    uint32_t n = Get32(in, t + 4, big);
    for (uint32_t o = t + 4; o < size; o += 4)
        swap32(o);
    (void)n;
    return out;
}

std::vector<FreeBlockEntry> TrailerEntries(const Bytes& file) {
    std::vector<FreeBlockEntry> entries;
    if (file.size() < 12)
        return entries;
    bool big = IsBigEndianFile(file);
    uint32_t size = static_cast<uint32_t>(file.size());
    uint32_t t = Get32(file, size - 4, big);
    if (t > size - 12 || Get32(file, t, big) != 0x4D4D4D4Du)
        return entries;
    uint32_t n = Get32(file, t + 4, big);
    if (t + 12 + 8ull * n != size)
        return entries;
    for (uint32_t i = 0; i < n; ++i)
        entries.push_back({Get32(file, t + 8 + 8 * i, big), Get32(file, t + 12 + 8 * i, big)});
    return entries;
}

// ---------------------------------------------------------------------------------------

int ForwardingManager::Count(const std::string& op) const {
    int n = 0;
    for (const std::string& c : calls_)
        n += c == op;
    return n;
}

DBRESULT ForwardingManager::Fault(const char* op, uint32_t address) {
    calls_.push_back(op);
    return hook_ ? hook_(op, address) : DB_OK;
}

#define PQ_FORWARD(op, address, call)                                                              \
    do {                                                                                           \
        if (DBRESULT injected = Fault(op, address))                                                \
            return injected;                                                                       \
        return inner_->call;                                                                       \
    } while (0)

DBRESULT ForwardingManager::OpenForRead() {
    PQ_FORWARD("OpenForRead", 0, OpenForRead());
}
DBRESULT ForwardingManager::OpenForWrite() {
    PQ_FORWARD("OpenForWrite", 0, OpenForWrite());
}
DBRESULT ForwardingManager::SetFlags(uint32_t flags) {
    return inner_->SetFlags(flags);
}
DBRESULT ForwardingManager::Close() {
    PQ_FORWARD("Close", 0, Close());
}
DBRESULT ForwardingManager::DeleteFile() {
    PQ_FORWARD("DeleteFile", 0, DeleteFile());
}
DBRESULT ForwardingManager::GetStorage(IDBStorage** storage, const char16_t** name) {
    return inner_->GetStorage(storage, name);
}
DBRESULT ForwardingManager::CreateStream(uint32_t size, uint32_t* address, IWriteStream** stream) {
    PQ_FORWARD("CreateStream", size, CreateStream(size, address, stream));
}
DBRESULT ForwardingManager::CreateCRCStream(uint32_t size, uint32_t* address,
                                            IWriteStream** stream) {
    PQ_FORWARD("CreateCRCStream", size, CreateCRCStream(size, address, stream));
}
DBRESULT ForwardingManager::OpenRead(uint32_t address, uint32_t length, IReadStream** stream) {
    PQ_FORWARD("OpenRead", address, OpenRead(address, length, stream));
}
DBRESULT ForwardingManager::FreeBlock(uint32_t address, uint32_t size) {
    PQ_FORWARD("FreeBlock", address, FreeBlock(address, size));
}
DBRESULT ForwardingManager::OpenWrite(uint32_t address, uint32_t length, IWriteStream** stream) {
    PQ_FORWARD("OpenWrite", address, OpenWrite(address, length, stream));
}
DBRESULT ForwardingManager::ReadU16(uint32_t address, uint16_t* value) {
    PQ_FORWARD("ReadU16", address, ReadU16(address, value));
}
DBRESULT ForwardingManager::ReadU32(uint32_t address, uint32_t* value) {
    PQ_FORWARD("ReadU32", address, ReadU32(address, value));
}
DBRESULT ForwardingManager::ReadBytes(uint32_t address, uint32_t count, void* buffer) {
    PQ_FORWARD("ReadBytes", address, ReadBytes(address, count, buffer));
}
DBRESULT ForwardingManager::WriteU16(uint32_t address, uint16_t value) {
    PQ_FORWARD("WriteU16", address, WriteU16(address, value));
}
DBRESULT ForwardingManager::WriteU32(uint32_t address, uint32_t value) {
    PQ_FORWARD("WriteU32", address, WriteU32(address, value));
}
DBRESULT ForwardingManager::WriteBytes(uint32_t address, uint32_t count, const void* buffer) {
    PQ_FORWARD("WriteBytes", address, WriteBytes(address, count, buffer));
}
DBRESULT ForwardingManager::GetMemoryManager(IMemoryManager** out) {
    return inner_->GetMemoryManager(out);
}

#undef PQ_FORWARD

// ---------------------------------------------------------------------------------------

void RecordsTest::SetUp() {
    static std::atomic<int> counter{0};
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Unique per process and test: a time stamp taken once, and a counter.
    static const long long stamp = static_cast<long long>(
        std::chrono::steady_clock::now().time_since_epoch().count() % 100000007);
    std::string leaf = std::string("pq-records-") + std::to_string(stamp) + "-" +
                       std::to_string(counter++) + "-" + info->name();
    for (char& c : leaf)
        if (c == '/')
            c = '_';
    dir_ = fs::temp_directory_path() / leaf;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_EQ(CreateFileStorage(nullptr, &storage_), DB_OK);
}

void RecordsTest::TearDown() {
    for (IRecordSet* s : sets_)
        s->Release();
    sets_.clear();
    for (IDataBase* db : open_)
        db->Close();
    open_.clear();
    ReleaseStorage(storage_);
    storage_ = nullptr;
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

bool RecordsTest::Exists(const std::u16string& name) const {
    std::error_code ec;
    return fs::exists(PathOf(name), ec);
}

void RecordsTest::Create(const std::u16string& name, const std::vector<TableSpec>& tables,
                         const char16_t* dbName) {
    IDataBaseConstructor* c = nullptr;
    ASSERT_EQ(CreateDataBaseDescriptor(dbName, nullptr, &c), DB_OK);
    for (const TableSpec& t : tables) {
        ITableConstructor* table = nullptr;
        ASSERT_EQ(c->AddTable(t.name, &table), DB_OK);
        for (const FieldSpec& f : t.fields) {
            ASSERT_EQ(table->AddField(f.name, f.type, nullptr), DB_OK);
        }
    }
    ASSERT_EQ(c->CreateDataBaseFile(storage_, NameOf(name).c_str(), 1), DB_OK);
    c->Release();
}

IDataBase* RecordsTest::Open(const std::u16string& name) {
    IDataBase* db = nullptr;
    DBRESULT r = OpenDataBase(storage_, NameOf(name).c_str(), nullptr, &db);
    EXPECT_EQ(r, DB_OK);
    if (r)
        return nullptr;
    open_.push_back(db);
    return db;
}

DBRESULT RecordsTest::Close(IDataBase* db) {
    for (size_t i = 0; i < open_.size(); ++i)
        if (open_[i] == db)
            open_.erase(open_.begin() + static_cast<long>(i));
    return db->Close();
}

IRecordSet* RecordsTest::Set(IDataBase* db, uint32_t table) {
    IRecordSet* set = nullptr;
    if (!db) {
        ADD_FAILURE() << "no database";
        return nullptr;
    }
    EXPECT_EQ(db->OpenRecordSet(table, DB_RECORDSET_READ_WRITE, &set), DB_OK);
    if (set)
        sets_.push_back(set);
    return set;
}

void RecordsTest::ReleaseSet(IRecordSet* set) {
    for (size_t i = 0; i < sets_.size(); ++i)
        if (sets_[i] == set)
            sets_.erase(sets_.begin() + static_cast<long>(i));
    set->Release();
}

uint32_t RecordsTest::AddAllTypes(IRecordSet* set, const int32_t* i, const char* s,
                                  const char16_t* w, const Bytes* blob, const uint8_t* x) {
    uint32_t id = 0;
    EXPECT_EQ(set->AddNew(&id), DB_OK);
    if (i) {
        CValue v(*i);
        EXPECT_EQ(set->SetValue(u"i", &v), DB_OK);
    }
    if (s) {
        CValue v;
        EXPECT_EQ(v.SetString(s, VALUE_TEXT_OWN_LENGTH), DB_OK);
        EXPECT_EQ(set->SetValue(u"s", &v), DB_OK);
    }
    if (w) {
        CValue v(w);
        EXPECT_EQ(set->SetValue(u"w", &v), DB_OK);
    }
    if (blob) {
        IWriteStream* stream = nullptr;
        EXPECT_EQ(set->CreateBlobWrite(u"b", 0, &stream), DB_OK);
        if (stream) {
            if (!blob->empty()) {
                EXPECT_EQ(stream->Write(blob->data(), static_cast<uint32_t>(blob->size())), DB_OK);
            }
            EXPECT_EQ(stream->Release(), DB_OK);
        }
    }
    if (x) {
        CValue v;
        v.SetBinary16(x);
        EXPECT_EQ(set->SetValue(u"x", &v), DB_OK);
    }
    EXPECT_EQ(set->Update(), DB_OK);
    return id;
}

void RecordsTest::AddRoutePoint(IRecordSet* set, const RoutePointData& p) {
    uint32_t id = 0;
    ASSERT_EQ(set->AddNew(&id), DB_OK);
    {
        CValue name(p.name.c_str());
        ASSERT_EQ(set->SetValue(u"name", &name), DB_OK);
    }
    {
        CValue zero(0);
        ASSERT_EQ(set->SetValue(u"time", &zero), DB_OK);
    }
    {
        CValue zero(0);
        ASSERT_EQ(set->SetValue(u"alt", &zero), DB_OK);
    }
    for (const char16_t* field : {u"lat", u"lon"}) {
        double d = field[1] == u'a' ? p.latitude : p.longitude;
        IWriteStream* stream = nullptr;
        ASSERT_EQ(set->CreateBlobWrite(field, 0, &stream), DB_OK);
        ASSERT_EQ(stream->Write(&d, 8), DB_OK);
        ASSERT_EQ(stream->Release(), DB_OK);
    }
    ASSERT_EQ(set->Update(), DB_OK);
}

void RecordsTest::WriteRouteFile(const std::u16string& path,
                                 const std::vector<RoutePointData>& points) {
    IDataBaseConstructor* c = nullptr;
    ASSERT_EQ(CreateDataBaseDescriptor(u"", nullptr, &c), DB_OK);
    ITableConstructor* table = nullptr;
    ASSERT_EQ(c->AddTable(u"route", &table), DB_OK);
    for (const FieldSpec& f : RouteTable().fields) {
        ASSERT_EQ(table->AddField(f.name, f.type, nullptr), DB_OK);
    }
    storage_->DeleteFile(path.c_str());
    ASSERT_EQ(c->CreateDataBaseFile(storage_, path.c_str(), 1), DB_OK);
    c->Release();
    IDataBase* db = nullptr;
    ASSERT_EQ(OpenDataBase(storage_, path.c_str(), nullptr, &db), DB_OK);
    IRecordSet* set = nullptr;
    ASSERT_EQ(db->OpenRecordSet(0, DB_RECORDSET_READ_WRITE, &set), DB_OK);
    for (const RoutePointData& p : points)
        AddRoutePoint(set, p);
    EXPECT_EQ(set->Release(), DB_OK);
    EXPECT_EQ(db->Close(), DB_OK);
}

std::vector<uint32_t> RecordsTest::Ids(IRecordSet* set) {
    std::vector<uint32_t> ids;
    DBRESULT r = set->MoveFirst();
    while (r == DB_OK && ids.size() < 100000) {
        uint32_t id = 0;
        EXPECT_EQ(set->GetRecordId(&id), DB_OK);
        ids.push_back(id);
        r = set->MoveNext();
    }
    EXPECT_EQ(r, DBE_END_OF_DATA);
    return ids;
}

std::u16string RecordsTest::WideValue(IRecordSet* set, const char16_t* field) {
    CValue v;
    EXPECT_EQ(set->GetValue(field, &v), DB_OK);
    const char16_t* text = v.GetWideString();
    return text ? std::u16string(text) : std::u16string();
}

Bytes RecordsTest::BlobValue(IRecordSet* set, uint16_t field) {
    IReadStream* stream = nullptr;
    EXPECT_EQ(set->OpenBlobReadByIndex(field, &stream), DB_OK);
    if (!stream)
        return {};
    Bytes data(stream->GetRemaining());
    if (!data.empty()) {
        EXPECT_EQ(stream->Read(data.data(), static_cast<uint32_t>(data.size())), DB_OK);
    }
    stream->Release();
    return data;
}

} // namespace records_test
