// The database object: opening, the header operations, record sets by index and name, a
// read-only session, and copies.
#include <string.h>

#include "database_object.h"
#include "dbtest/file_layout.h"
#include "record_set.h"
#include "records_support.h"

namespace records_test {
namespace {

constexpr uint16_t kI = 0, kS = 1, kW = 2, kB = 3, kX = 4;

class DataBaseTest : public RecordsTest {
protected:
    // Two tables: all types (four records, one with nothing set) and the route table.
    void MakeSource() {
        Create(u"src", {AllTypesTable(), RouteTable()}, u"source database");
        IDataBase* db = Open(u"src");
        IRecordSet* all = Set(db, 0);
        int32_t i = -7;
        const Bytes eight = {1, 2, 3, 4, 5, 6, 7, 8};
        const Bytes empty;
        uint8_t x[16];
        for (int k = 0; k < 16; ++k)
            x[k] = static_cast<uint8_t>(k * 3);
        AddAllTypes(all, &i, "bytes", u"wide \u00e9", &eight, x);
        AddAllTypes(all, nullptr, nullptr, nullptr, nullptr, nullptr);
        AddAllTypes(all, &i, "", u"", &empty, nullptr);
        const Bytes odd = {'q', 'r', 's'};
        AddAllTypes(all, nullptr, "x", nullptr, &odd, nullptr);
        ASSERT_EQ(all->MoveToId(2), DB_OK); // ids 1, 3, 4, 5 after this
        ASSERT_EQ(all->Delete(), DB_OK);
        AddAllTypes(all, nullptr, nullptr, u"last", nullptr, nullptr);
        IRecordSet* route = Set(db, 1);
        for (const RoutePointData& p : ThreeRoutePoints())
            AddRoutePoint(route, p);
        IAttributesCollection* attributes = nullptr;
        ASSERT_EQ(db->GetAttributes(&attributes), DB_OK);
        CValue n(42), text(u"attribute text"), bytes;
        bytes.SetString("eight bit", VALUE_TEXT_OWN_LENGTH);
        CValue binary;
        binary.SetBinary16(x);
        ASSERT_EQ(attributes->SetValue(u"count", &n), DB_OK);
        ASSERT_EQ(attributes->SetValue(u"text", &text), DB_OK);
        ASSERT_EQ(attributes->SetValue(u"bytes", &bytes), DB_OK);
        ASSERT_EQ(attributes->SetValue(u"binary", &binary), DB_OK);
        // Two names that are the same once cut to 34 characters.
        CValue a(1), b(2);
        ASSERT_EQ(attributes->SetValue(u"abcdefghijklmnopqrstuvwxyz01234567-first", &a), DB_OK);
        ASSERT_EQ(attributes->SetValue(u"abcdefghijklmnopqrstuvwxyz01234567-second", &b), DB_OK);
        ReleaseSet(all);
        ReleaseSet(route);
        ASSERT_EQ(Close(db), DB_OK);
    }
    // The values of every record of table 0 as text, for comparing two files.
    std::vector<std::string> Rows(IRecordSet* set) {
        std::vector<std::string> rows;
        for (DBRESULT r = set->MoveFirst(); r == DB_OK; r = set->MoveNext()) {
            std::string row;
            for (uint16_t f = 0; f < set->GetFieldCount(); ++f) {
                uint16_t type = 0;
                set->GetFieldType(f, &type);
                if (type == VALUE_BLOB) {
                    uint32_t size = 0, crc = 0;
                    DBRESULT s = set->GetFieldSize(f, &size);
                    if (s) {
                        row += "[unset]";
                        continue;
                    }
                    set->GetBlobCRC(f, &crc);
                    row += "[" + std::to_string(size) + "/" + std::to_string(crc) + "]";
                    continue;
                }
                CValue v;
                EXPECT_EQ(set->GetValueByIndex(f, &v), DB_OK);
                switch (v.GetType()) {
                case VALUE_INT32:
                    row += std::to_string(v.GetInt32());
                    break;
                case VALUE_STRING:
                    row += std::string("'") + v.GetString() + "'";
                    break;
                case VALUE_WSTRING: {
                    for (const char16_t* p = v.GetWideString(); *p; ++p)
                        row += std::to_string(*p) + ",";
                    break;
                }
                case VALUE_BINARY16:
                    for (int k = 0; k < 16; ++k)
                        row += std::to_string(v.GetBinary16()[k]) + ".";
                    break;
                default:
                    row += "?";
                }
                row += "|";
            }
            rows.push_back(row);
        }
        return rows;
    }
};

// A storage that forwards to another and counts the calls made on it.
class CountingStorage : public IDBStorage {
public:
    explicit CountingStorage(IDBStorage* inner) : inner_(inner) {}
    virtual ~CountingStorage() = default;
    int calls = 0;
    DBRESULT CreateFile(const char16_t* n, IDBStream** o) override {
        return ++calls, inner_->CreateFile(n, o);
    }
    DBRESULT OpenFile(const char16_t* n, int32_t m, IDBStream** o) override {
        return ++calls, inner_->OpenFile(n, m, o);
    }
    DBRESULT DeleteFile(const char16_t* n) override { return ++calls, inner_->DeleteFile(n); }
    DBRESULT Reserved1(const char16_t* n) override { return ++calls, inner_->Reserved1(n); }
    DBRESULT Reserved2(const char16_t* n) override { return ++calls, inner_->Reserved2(n); }
    DBRESULT Exists(const char16_t* n) override { return ++calls, inner_->Exists(n); }
    DBRESULT FindFirst(const char16_t* p, char16_t* b, uint32_t l, int32_t* k,
                       DBFindHandle* h) override {
        return ++calls, inner_->FindFirst(p, b, l, k, h);
    }
    DBRESULT FindNext(DBFindHandle h, char16_t* b, uint32_t l, int32_t* k) override {
        return ++calls, inner_->FindNext(h, b, l, k);
    }
    DBRESULT FindClose(DBFindHandle h) override { return ++calls, inner_->FindClose(h); }
    DBRESULT Reserved3(const char16_t* a, const char16_t* b) override {
        return ++calls, inner_->Reserved3(a, b);
    }
    DBRESULT OpenSubStorage(const char16_t* n, IDBStorage** o) override {
        return ++calls, inner_->OpenSubStorage(n, o);
    }
    DBRESULT CreateSubStorage(const char16_t* n, IDBStorage** o) override {
        return ++calls, inner_->CreateSubStorage(n, o);
    }
    DBRESULT Reserved4(const char16_t* n) override { return ++calls, inner_->Reserved4(n); }

private:
    IDBStorage* inner_;
};

TEST_F(DataBaseTest, OpenRefusals) {
    // A null name is refused before the storage is asked for anything.
    CountingStorage counting(storage_);
    IDataBase* none = nullptr;
    EXPECT_EQ(OpenDataBase(&counting, nullptr, &counting, &none), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(counting.calls, 0);
    EXPECT_EQ(none, nullptr);
    IDataBase* db = reinterpret_cast<IDataBase*>(this);
    EXPECT_EQ(OpenDataBase(storage_, NameOf(u"missing").c_str(), nullptr, &db), 2u);
    EXPECT_EQ(db, reinterpret_cast<IDataBase*>(this));
    EXPECT_EQ(OpenDataBase(nullptr, u"x", nullptr, &db), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(OpenDataBase(storage_, nullptr, nullptr, &db), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(OpenDataBase(storage_, u"x", nullptr, nullptr), DBE_INVALID_ARGUMENT);
    Write(u"bad", Bytes(200, 0x20));
    EXPECT_EQ(OpenDataBase(storage_, NameOf(u"bad").c_str(), nullptr, &db), DBE_BAD_MAGIC);
    EXPECT_EQ(db, reinterpret_cast<IDataBase*>(this));
}

TEST(CompanionNameTest, ReplacesFromTheLastDot) {
    const std::pair<std::u16string, std::u16string> cases[] = {{u"route.kroute", u"route.qni"},
                                                               {u"route", u"route.qni"},
                                                               {u"a.b\\route", u"a.qni"},
                                                               {u"x.y.z", u"x.y.qni"},
                                                               {u"", u".qni"}};
    for (const auto& c : cases) {
        char16_t* name = MakeCompanionName(c.first.c_str());
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::u16string(name), c.second);
        delete[] name;
    }
}

TEST_F(DataBaseTest, TablesAndRecordSets) {
    MakeSource();
    IDataBase* db = nullptr;
    ASSERT_EQ(OpenDataBase(storage_, NameOf(u"src").c_str(), storage_, &db), DB_OK);
    open_.push_back(db);
    uint32_t n = 0;
    ASSERT_EQ(db->GetTableCount(&n), DB_OK);
    EXPECT_EQ(n, 2u);
    char16_t name[33];
    ASSERT_EQ(db->GetTableName(1, name), DB_OK);
    EXPECT_EQ(std::u16string(name), u"route");
    uint32_t id = 0;
    ASSERT_EQ(db->GetTableId(1, &id), DB_OK);
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(db->GetTableName(2, name), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(db->GetTableId(2, &id), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(db->GetTableCount(nullptr), DBE_INVALID_ARGUMENT);
    IRecordSet* set = reinterpret_cast<IRecordSet*>(this);
    EXPECT_EQ(db->OpenRecordSet(2, DB_RECORDSET_READ, &set), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(db->OpenRecordSet(0, 1, nullptr), DBE_INVALID_ARGUMENT);
    for (uint32_t mode : {1u, 2u, 3u}) {
        ASSERT_EQ(db->OpenRecordSetByName(u"ROUTE", mode, &set), DB_OK);
        EXPECT_EQ(Ids(set), (std::vector<uint32_t>{1, 2, 3}));
        set->Release();
    }
    EXPECT_EQ(db->OpenRecordSetByName(u"routes", 1, &set), DBE_NOT_FOUND);
    EXPECT_EQ(db->OpenRecordSetByName(nullptr, 1, &set), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(db->GetFreeBlocks(), DBE_NOT_IMPLEMENTED);
    EXPECT_EQ(db->Reserved(), DBE_NOT_IMPLEMENTED);
    IDBStorage* s = nullptr;
    const char16_t* file = nullptr;
    ASSERT_EQ(db->GetStorage(&s, &file), DB_OK);
    EXPECT_EQ(s, storage_);
    EXPECT_EQ(std::u16string(file), NameOf(u"src"));
    // The companion file is named, but nothing makes it.
    EXPECT_NE(static_cast<CDataBaseImplementation*>(db)->CompanionFile(), nullptr);
    ASSERT_EQ(Close(db), DB_OK);
    EXPECT_FALSE(Exists(u"src.qni"));
}

TEST_F(DataBaseTest, HeaderOperations) {
    Create(u"db", {RouteTable()});
    IDataBase* db = Open(u"db");
    uint32_t before = 0;
    ASSERT_EQ(db->GetModificationTime(&before), DB_OK);
    EXPECT_NE(before, 0u);
    EXPECT_EQ(db->GetModificationTime(nullptr), DB_OK);
    EXPECT_EQ(db->SetModificationTime(0), DB_OK);
    uint32_t t = 0;
    db->GetModificationTime(&t);
    EXPECT_EQ(t, before);
    ASSERT_EQ(db->SetModificationTime(123456), DB_OK);
    uint8_t id[16];
    for (int k = 0; k < 16; ++k)
        id[k] = static_cast<uint8_t>(200 + k);
    ASSERT_EQ(db->SetId(id), DB_OK);
    std::u16string longName(70, u'n');
    ASSERT_EQ(db->SetName(longName.c_str()), DB_OK);
    EXPECT_EQ(db->SetName(nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(db->SetId(nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(db->GetName(nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(db->GetId(nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(db->GetAttributes(nullptr), DBE_INVALID_ARGUMENT);
    ASSERT_EQ(Close(db), DB_OK);
    db = Open(u"db");
    db->GetModificationTime(&t);
    EXPECT_EQ(t, 123456u);
    uint8_t read[16] = {};
    ASSERT_EQ(db->GetId(read), DB_OK);
    EXPECT_EQ(memcmp(read, id, 16), 0);
    char16_t name[65];
    ASSERT_EQ(db->GetName(name), DB_OK);
    EXPECT_EQ(std::u16string(name), std::u16string(64, u'n'));
    Bytes file = Read(u"db");
    EXPECT_EQ(Get32(file, 88), 123456u);
    EXPECT_EQ(memcmp(file.data() + 4, id, 16), 0);
}

// Opening, walking everything and closing leaves every byte of the file as it was.
TEST_F(DataBaseTest, ReadOnlySessionLeavesTheFileUnchanged) {
    MakeSource();
    const Bytes before = Read(u"src");
    IDataBase* db = Open(u"src");
    for (uint32_t t = 0; t < 2; ++t) {
        IRecordSet* set = Set(db, t);
        Rows(set);
        for (uint32_t id = 0; id < 7; ++id)
            set->MoveToId(id);
        set->Move(1, STREAM_SEEK_FROM_END);
        set->MoveLast();
        for (uint16_t f = 0; f < set->GetFieldCount(); ++f) {
            IReadStream* r = nullptr;
            if (set->OpenBlobReadByIndex(f, &r) == DB_OK)
                r->Release();
        }
        ReleaseSet(set);
    }
    IAttributesCollection* attributes = nullptr;
    ASSERT_EQ(db->GetAttributes(&attributes), DB_OK);
    EXPECT_EQ(attributes->GetCount(), 6);
    ASSERT_EQ(Close(db), DB_OK);
    EXPECT_EQ(Read(u"src"), before);
}

TEST_F(DataBaseTest, CopyKeepsEveryValueType) {
    MakeSource();
    IDataBase* db = Open(u"src");
    ASSERT_EQ(db->CopyDataBase(nullptr, NameOf(u"copy").c_str()), DB_OK);
    ASSERT_EQ(db->CopyDataBase(U16(dir_).c_str(), u"copy2"), DB_OK);
    for (const char16_t* copyName : {u"copy", u"copy2"}) {
        SCOPED_TRACE(testing::Message() << (copyName[4] ? "directory" : "same storage"));
        IDataBase* copy = Open(copyName);
        char16_t a[65], b[65];
        db->GetName(a);
        copy->GetName(b);
        EXPECT_EQ(std::u16string(a), std::u16string(b));
        uint8_t ida[16], idb[16];
        db->GetId(ida);
        copy->GetId(idb);
        EXPECT_EQ(memcmp(ida, idb, 16), 0);
        for (uint32_t t = 0; t < 2; ++t) {
            IRecordSet* from = Set(db, t);
            IRecordSet* to = Set(copy, t);
            ASSERT_EQ(from->GetFieldCount(), to->GetFieldCount());
            for (uint16_t f = 0; f < from->GetFieldCount(); ++f) {
                char16_t na[33], nb[33];
                uint16_t ta = 0, tb = 0;
                from->GetFieldName(f, na);
                to->GetFieldName(f, nb);
                from->GetFieldType(f, &ta);
                to->GetFieldType(f, &tb);
                EXPECT_EQ(std::u16string(na), std::u16string(nb));
                EXPECT_EQ(ta, tb);
            }
            std::vector<uint32_t> ids = Ids(to);
            for (size_t k = 0; k < ids.size(); ++k) {
                EXPECT_EQ(ids[k], k + 1);
            }
            EXPECT_EQ(Rows(from), Rows(to));
            ReleaseSet(from);
            ReleaseSet(to);
        }
        // Unset integers are stored explicitly; unset BLOBs stay unset.
        IRecordSet* to = Set(copy, 0);
        ASSERT_EQ(to->MoveToId(4), DB_OK);
        uint32_t size = 0;
        EXPECT_EQ(to->GetFieldSize(kB, &size), DBE_NOT_FOUND);
        CValue i;
        ASSERT_EQ(to->GetFieldSize(kI, &size), DB_OK);
        ASSERT_EQ(to->GetValueByIndex(kI, &i), DB_OK);
        EXPECT_EQ(i.GetInt32(), 0);
        const uint32_t mask = static_cast<CRecordSetImplementation*>(to)->Buffer().FieldMask();
        EXPECT_EQ(mask, 1u << kI | 1u << kS | 1u << kW | 1u << kX);
        ASSERT_EQ(to->MoveToId(2), DB_OK);
        EXPECT_EQ(to->GetFieldSize(kB, &size), DB_OK);
        EXPECT_EQ(size, 0u);
        ASSERT_EQ(to->MoveToId(1), DB_OK);
        EXPECT_EQ(BlobValue(to, kB), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
        ReleaseSet(to);
        IAttributesCollection* from = nullptr;
        IAttributesCollection* copied = nullptr;
        db->GetAttributes(&from);
        copy->GetAttributes(&copied);
        ASSERT_EQ(copied->GetCount(), from->GetCount());
        for (int32_t k = 0; k < from->GetCount(); ++k) {
            EXPECT_EQ(std::u16string(copied->GetName(static_cast<uint32_t>(k))),
                      std::u16string(from->GetName(static_cast<uint32_t>(k))));
            CValue va, vb;
            ASSERT_EQ(from->GetValueByIndex(static_cast<uint32_t>(k), &va), DB_OK);
            ASSERT_EQ(copied->GetValueByIndex(static_cast<uint32_t>(k), &vb), DB_OK);
            EXPECT_EQ(va.GetType(), vb.GetType());
            EXPECT_EQ(va.GetInt32(), vb.GetInt32());
        }
        CValue second;
        ASSERT_EQ(copied->GetValueByIndex(5, &second), DB_OK);
        EXPECT_EQ(second.GetInt32(), 2);
        Close(copy);
    }
}

// A copy onto the database's own file is refused and changes nothing.
TEST_F(DataBaseTest, CopyOntoItselfIsRefused) {
    MakeSource();
    const Bytes before = Read(u"src");
    IDataBase* db = Open(u"src");
    EXPECT_EQ(db->CopyDataBase(nullptr, NameOf(u"src").c_str()), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(db->CopyDataBase(U16(dir_).c_str(), u"src"), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(db->CopyDataBase(U16(dir_).c_str(), u"./src"), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(db->CopyDataBase(nullptr, nullptr), DBE_INVALID_ARGUMENT);
    IRecordSet* set = Set(db, 1);
    EXPECT_EQ(Ids(set), (std::vector<uint32_t>{1, 2, 3}));
    ReleaseSet(set);
    Close(db);
    EXPECT_EQ(Read(u"src"), before);
}

// A schema that cannot be copied makes no file.
TEST_F(DataBaseTest, FailedSchemaCopyMakesNoFile) {
    MakeSource();
    Bytes file = Read(u"src");
    // The second table gets the name of the first.
    uint32_t first = Get32(file, 96);
    uint32_t second = Get32(file, first);
    memcpy(file.data() + second + 4, file.data() + first + 4, 32);
    Write(u"src", file);
    IDataBase* db = Open(u"src");
    EXPECT_EQ(db->CopyDataBase(nullptr, NameOf(u"copy").c_str()), DBE_DUPLICATE_NAME);
    EXPECT_FALSE(Exists(u"copy"));
}

// Read failures of the source fail the copy instead of dropping rows.
TEST_F(DataBaseTest, CopyReportsReadFailures) {
    MakeSource();
    const Bytes good = Read(u"src");
    IDataBase* db = Open(u"src");
    IRecordSet* set = Set(db, 1);
    std::vector<uint32_t> records;
    for (DBRESULT r = set->MoveFirst(); r == DB_OK; r = set->MoveNext())
        records.push_back(static_cast<CRecordSetImplementation*>(set)->Buffer().RecordAddress());
    ASSERT_EQ(set->MoveToId(2), DB_OK);
    CValue lat;
    ASSERT_EQ(set->GetValue(u"lat", &lat), DB_OK);
    ReleaseSet(set);
    Close(db);
    const uint32_t size = static_cast<uint32_t>(good.size());
    struct Case {
        const char* name;
        uint32_t offset;
        uint32_t value;
    };
    const Case cases[] = {
        {"next record unreadable", records[1], (size - 8) & ~3u},
        {"BLOB longer than the file", lat.GetBlobAddress(), size},
        {"values block unreadable", records[2] + 12, size + 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = good;
        Put32(&file, c.offset, c.value);
        Write(u"src", file);
        db = Open(u"src");
        EXPECT_NE(db->CopyDataBase(nullptr, NameOf(u"copy").c_str()), DB_OK);
        Close(db);
    }
}

// The kit's reader of raw files against the library: a database with every value type,
// attributes, BLOBs and a deleted record has every byte in a block or a free entry, and converted
// to the other byte order (records included) it opens with the same rows and attributes.
TEST_F(DataBaseTest, WholeFileByteOrderConversionKeepsEverything) {
    MakeSource();
    const Bytes source = Read(u"src");
    EXPECT_EQ(dbtest::CheckBlocksAndFreeList(source), "");
    const Bytes converted = dbtest::ConvertByteOrder(source);
    EXPECT_NE(IsBigEndianFile(converted), IsBigEndianFile(source));
    EXPECT_EQ(dbtest::CheckBlocksAndFreeList(converted), "");
    EXPECT_TRUE(dbtest::ConvertByteOrder(converted) == source);
    Write(u"converted", converted);

    IDataBase* a = Open(u"src");
    IDataBase* b = Open(u"converted");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (uint32_t t = 0; t < 2; ++t) {
        IRecordSet* x = Set(a, t);
        IRecordSet* y = Set(b, t);
        EXPECT_EQ(Rows(x), Rows(y)) << "table " << t;
        EXPECT_FALSE(Rows(x).empty());
        ReleaseSet(x);
        ReleaseSet(y);
    }
    IAttributesCollection* first = nullptr;
    IAttributesCollection* second = nullptr;
    ASSERT_EQ(a->GetAttributes(&first), DB_OK);
    ASSERT_EQ(b->GetAttributes(&second), DB_OK);
    ASSERT_EQ(first->GetCount(), second->GetCount());
    for (int32_t i = 0; i < first->GetCount(); ++i) {
        CValue v, w;
        ASSERT_EQ(first->GetValueByIndex(static_cast<uint32_t>(i), &v), DB_OK);
        ASSERT_EQ(second->GetValueByIndex(static_cast<uint32_t>(i), &w), DB_OK);
        EXPECT_EQ(v.GetType(), w.GetType());
        if (v.GetType() == VALUE_INT32) {
            EXPECT_EQ(v.GetInt32(), w.GetInt32());
        }
        if (v.GetType() == VALUE_WSTRING) {
            EXPECT_EQ(std::u16string(v.GetWideString()), std::u16string(w.GetWideString()));
        }
    }
    ASSERT_EQ(Close(a), DB_OK);
    ASSERT_EQ(Close(b), DB_OK);
}

// ---------------------------------------------------------------------------------------
// Changes through addresses read from a damaged file
// ---------------------------------------------------------------------------------------

// A route file with three rows and one text attribute, in this machine's byte order.
class DamagedAddressTest : public DataBaseTest {
protected:
    void SetUp() override {
        DataBaseTest::SetUp();
        WriteRouteFile(NameOf(u"route"), ThreeRoutePoints());
        IDataBase* db = Open(u"route");
        ASSERT_NE(db, nullptr);
        IAttributesCollection* attributes = nullptr;
        ASSERT_EQ(db->GetAttributes(&attributes), DB_OK);
        CValue text(u"attribute text");
        ASSERT_EQ(attributes->SetValue(u"a", &text), DB_OK);
        ASSERT_EQ(Close(db), DB_OK);
        good_ = Read(u"route");
        ASSERT_FALSE(dbtest::IsBigEndianFile(good_));
        ASSERT_EQ(dbtest::CheckBlocksAndFreeList(good_), "");
    }
    uint32_t Word(uint32_t offset) const { return dbtest::Get32(good_, offset, false); }
    uint32_t Table() const { return Word(96); }
    uint32_t FirstRecord() const { return Word(Table() + 52); }
    // The offset of field's entry in the first record's values block.
    uint32_t FirstRecordEntry(uint32_t field) const {
        const uint32_t mask = Word(FirstRecord() + 16);
        uint32_t index = 0;
        for (uint32_t i = 0; i < field; ++i)
            index += (mask >> i) & 1;
        return Word(FirstRecord() + 12) + 4 * index;
    }

    Bytes good_;
};

// Every change that would write through, or free, an address that lies outside the data
// or inside the header is refused with DBE_NOT_FOUND, and the file stays as it was: same
// size, same bytes.
TEST_F(DamagedAddressTest, ChangesThroughAddressesOutsideTheDataAreRefused) {
    enum Change {
        kAdd,
        kEditName,
        kReplaceLat,
        kDelete,
        kSetAttribute,
        kAddAttribute,
        kRemoveAttribute
    };
    struct Case {
        const char* what;
        uint32_t offset;
        uint32_t value;
        Change change;
    };
    const uint32_t t = Table(), attribute = Word(92);
    const Case cases[] = {
        {"last record: the text of a name", t + 48, 0x656D616Eu, kAdd},
        {"last record: past the end of data", t + 48, static_cast<uint32_t>(good_.size()), kAdd},
        {"last record: inside the header", t + 48, 8, kAdd},
        {"values block inside the header", FirstRecord() + 12, 20, kEditName},
        {"values block inside the header", FirstRecord() + 12, 20, kDelete},
        {"BLOB entry inside the header", FirstRecordEntry(2), 16, kReplaceLat},
        {"BLOB entry inside the header", FirstRecordEntry(2), 16, kDelete},
        {"name entry inside the header", FirstRecordEntry(0), 24, kEditName},
        {"attribute value inside the header", attribute + 40, 12, kSetAttribute},
        {"attribute value inside the header", attribute + 40, 12, kRemoveAttribute},
        {"attribute list root inside the header", 92, 48, kAddAttribute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes damaged = good_;
        dbtest::Put32(&damaged, c.offset, c.value, false);
        Write(u"route", damaged);
        IDataBase* db = Open(u"route");
        ASSERT_NE(db, nullptr);
        IRecordSet* set = Set(db);
        IAttributesCollection* attributes = nullptr;
        ASSERT_EQ(db->GetAttributes(&attributes), DB_OK);
        CValue name(u"changed");
        DBRESULT r = DB_OK;
        switch (c.change) {
        case kAdd:
            ASSERT_EQ(set->AddNew(nullptr), DB_OK);
            ASSERT_EQ(set->SetValue(u"name", &name), DB_OK);
            r = set->Update();
            break;
        case kEditName:
            ASSERT_EQ(set->MoveFirst(), DB_OK);
            ASSERT_EQ(set->Edit(), DB_OK);
            ASSERT_EQ(set->SetValue(u"name", &name), DB_OK);
            r = set->Update();
            break;
        case kReplaceLat: {
            ASSERT_EQ(set->MoveFirst(), DB_OK);
            ASSERT_EQ(set->Edit(), DB_OK);
            IWriteStream* w = nullptr;
            ASSERT_EQ(set->CreateBlobWrite(u"lat", 0, &w), DB_OK);
            ASSERT_EQ(w->Write("12345678", 8), DB_OK);
            ASSERT_EQ(w->Release(), DB_OK);
            r = set->Update();
            break;
        }
        case kDelete:
            ASSERT_EQ(set->MoveFirst(), DB_OK);
            r = set->Delete();
            break;
        case kSetAttribute:
            r = attributes->SetValue(u"a", &name);
            break;
        case kAddAttribute:
            r = attributes->SetValue(u"new", &name);
            break;
        case kRemoveAttribute:
            r = attributes->Remove(u"a");
            break;
        }
        EXPECT_EQ(r, DBE_NOT_FOUND);
        if (r)
            set->CancelUpdate();
        ReleaseSet(set);
        ASSERT_EQ(Close(db), DB_OK);
        const Bytes after = Read(u"route");
        EXPECT_EQ(after.size(), damaged.size());
        EXPECT_TRUE(after == damaged) << "the file changed";
    }
}

// ---------------------------------------------------------------------------------------
// BLOB streams
// ---------------------------------------------------------------------------------------

// A BLOB made with a fixed size and written in part keeps only what was written: after
// it is replaced, every byte of the file is in a block or a free entry.
TEST_F(DataBaseTest, PartlyWrittenFixedSizeBlobGivesBackItsRest) {
    Create(u"blob", {AllTypesTable()});
    IDataBase* db = Open(u"blob");
    IRecordSet* set = Set(db);
    ASSERT_EQ(set->AddNew(nullptr), DB_OK);
    IWriteStream* w = nullptr;
    ASSERT_EQ(set->CreateBlobWriteByIndex(kB, 1000, &w), DB_OK);
    ASSERT_EQ(w->Write("0123456789", 10), DB_OK);
    ASSERT_EQ(w->Release(), DB_OK);
    ASSERT_EQ(set->Update(), DB_OK);
    ReleaseSet(set);
    ASSERT_EQ(Close(db), DB_OK);
    const Bytes written = Read(u"blob");
    EXPECT_EQ(dbtest::CheckBlocksAndFreeList(written), "");
    EXPECT_LT(written.size(), 1000u) << "the unwritten rest lay at the end: the file is cut";

    db = Open(u"blob");
    set = Set(db);
    ASSERT_EQ(set->MoveFirst(), DB_OK);
    EXPECT_EQ(BlobValue(set, kB), Bytes({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
    for (uint32_t size : {1000u, 0u, 40u}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(set->MoveFirst(), DB_OK);
        ASSERT_EQ(set->Edit(), DB_OK);
        ASSERT_EQ(set->CreateBlobWriteByIndex(kB, size, &w), DB_OK);
        ASSERT_EQ(w->Write("abc", 3), DB_OK);
        ASSERT_EQ(w->Release(), DB_OK);
        ASSERT_EQ(set->Update(), DB_OK);
        EXPECT_EQ(BlobValue(set, kB), Bytes({'a', 'b', 'c'}));
    }
    ReleaseSet(set);
    ASSERT_EQ(Close(db), DB_OK);
    const Bytes replaced = Read(u"blob");
    EXPECT_EQ(dbtest::CheckBlocksAndFreeList(replaced), "");
    EXPECT_EQ(dbtest::ReadLayout(replaced).blobs, 1u);
}

// Several BLOB streams of one record set open at once, released in another order than
// they were made (more than the record keeps memory for), and streams released after their
// record set: each writes its own BLOB, and the database closes once all are released.
TEST_F(DataBaseTest, BlobStreamsReleasedInAnyOrder) {
    Create(u"blobs", {{u"t", {{u"a", VALUE_BLOB}, {u"b", VALUE_BLOB}, {u"c", VALUE_BLOB}}}});
    IDataBase* db = Open(u"blobs");
    IRecordSet* set = Set(db);
    const char* const texts[3] = {"first", "second", "third"};
    for (const std::vector<int>& order : {std::vector<int>{1, 2, 0}, {2, 0, 1}, {0, 1, 2}}) {
        ASSERT_EQ(set->AddNew(nullptr), DB_OK);
        IWriteStream* w[3] = {};
        for (uint16_t f = 0; f < 3; ++f)
            ASSERT_EQ(set->CreateBlobWriteByIndex(f, 8, &w[f]), DB_OK);
        for (int f : order) {
            ASSERT_EQ(w[f]->Write(texts[f], static_cast<uint32_t>(strlen(texts[f]))), DB_OK);
            ASSERT_EQ(w[f]->Release(), DB_OK);
        }
        ASSERT_EQ(set->Update(), DB_OK);
    }
    // Two streams outlive the record set that made them.
    ASSERT_EQ(set->AddNew(nullptr), DB_OK);
    IWriteStream* late[2] = {};
    ASSERT_EQ(set->CreateBlobWriteByIndex(0, 8, &late[0]), DB_OK);
    ASSERT_EQ(set->CreateBlobWriteByIndex(2, 0, &late[1]), DB_OK);
    ReleaseSet(set);
    EXPECT_EQ(db->Close(), DBE_APPEND_BUSY);
    for (IWriteStream* w : late) {
        EXPECT_EQ(w->Write("late", 4), DB_OK);
        EXPECT_EQ(w->Release(), DB_OK);
    }
    ASSERT_EQ(Close(db), DB_OK);

    db = Open(u"blobs");
    set = Set(db);
    uint32_t rows = 0;
    for (DBRESULT r = set->MoveFirst(); r == DB_OK; r = set->MoveNext(), ++rows)
        for (uint16_t f = 0; f < 3; ++f)
            EXPECT_EQ(BlobValue(set, f), Bytes(texts[f], texts[f] + strlen(texts[f])));
    EXPECT_EQ(rows, 3u);
    ReleaseSet(set);
    ASSERT_EQ(Close(db), DB_OK);
}

// Close while a BLOB stream is open closes nothing: the database stays usable, and once the
// stream is released the BLOB is complete.
TEST_F(DataBaseTest, CloseWithAnOpenBlobStreamIsRefused) {
    for (uint32_t size : {0u, 8u}) {
        SCOPED_TRACE(size);
        Create(u"open", {AllTypesTable()});
        IDataBase* db = Open(u"open");
        IRecordSet* set = Set(db);
        ASSERT_EQ(set->AddNew(nullptr), DB_OK);
        IWriteStream* w = nullptr;
        ASSERT_EQ(set->CreateBlobWriteByIndex(kB, size, &w), DB_OK);
        ASSERT_EQ(w->Write("xyz", 3), DB_OK);
        EXPECT_EQ(db->Close(), DBE_APPEND_BUSY);
        ASSERT_EQ(w->Release(), DB_OK);
        ASSERT_EQ(set->Update(), DB_OK);
        ReleaseSet(set);
        ASSERT_EQ(Close(db), DB_OK);
        const Bytes file = Read(u"open");
        EXPECT_EQ(dbtest::CheckBlocksAndFreeList(file), "");
        db = Open(u"open");
        set = Set(db);
        ASSERT_EQ(set->MoveFirst(), DB_OK);
        EXPECT_EQ(BlobValue(set, kB), Bytes({'x', 'y', 'z'}));
        uint32_t crc = 0;
        ASSERT_EQ(set->GetBlobCRC(kB, &crc), DB_OK);
        EXPECT_EQ(crc, dbtest::ReferenceCrc("xyz", 3));
        ReleaseSet(set);
        ASSERT_EQ(Close(db), DB_OK);
    }
}

} // namespace
} // namespace records_test
