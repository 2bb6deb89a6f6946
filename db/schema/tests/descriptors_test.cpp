// Field, table and database descriptors: the route file byte for byte, both byte orders,
// damaged files and failed writes.
#include <string.h>

#include <string>

#include "schema_testing.h"
#include "schema_internal.h"

namespace {

constexpr const char16_t* kRoute = u"route.kroute";

void PutName(Bytes* b, uint32_t offset, const char* name) {
    memcpy(b->data() + offset, name, strlen(name));
}

// The route file as it must be, with the id and the times left 0.
Bytes ExpectedRouteFile() {
    Bytes b(420, 0);
    Put16(&b, 0, 0x514E);
    Put16(&b, 2, 3);
    Put32(&b, 96, 100);
    PutName(&b, 104, "route");
    Put32(&b, 156, 1);
    Put32(&b, 160, 164);
    struct Field {
        uint32_t at;
        const char* name;
        uint16_t type;
        uint32_t bit;
        uint32_t next;
        uint32_t word;
    } fields[] = {
        {164, "name", VALUE_WSTRING, 1, 216, 212}, {216, "time", VALUE_INT32, 2, 264, 0},
        {264, "lat", VALUE_BLOB, 4, 312, 0},       {312, "lon", VALUE_BLOB, 8, 360, 0},
        {360, "alt", VALUE_INT32, 16, 0, 0},
    };
    for (const Field& f : fields) {
        Put32(&b, f.at, f.next);
        PutName(&b, f.at + 4, f.name);
        Put16(&b, f.at + 36, f.type);
        Put32(&b, f.at + 40, f.bit);
        Put32(&b, f.at + 44, f.word);
    }
    Put16(&b, 212, 0); // the empty default of "name"
    Put32(&b, 408, 0x4D4D4D4Du);
    Put32(&b, 412, 0);
    Put32(&b, 416, 408);
    return b;
}

class Descriptors : public SchemaTest {
protected:
    // Reads the file's header into descriptor_; the result, the manager in *manager.
    DBRESULT Load(const char16_t* file, IStreamManager** manager = nullptr) {
        IStreamManager* m = OpenManager(file);
        if (manager)
            *manager = m;
        return descriptor_.LoadDataBaseHeader(m, 0);
    }
    // The route schema read back as the route file code relies on.
    void ExpectRouteSchema(const CDataBaseDescriptor& d) {
        ASSERT_EQ(d.GetTableCount(), 1);
        CTableDescriptor* t = d.GetTable(0);
        EXPECT_EQ(std::u16string(t->GetName()), u"route");
        EXPECT_EQ(t->GetTableId(), 1u);
        EXPECT_EQ(t->GetBlockAddress(), 100u);
        EXPECT_EQ(t->GetRowCount(), 0u);
        EXPECT_EQ(t->GetFirstRecord(), 0u);
        ASSERT_EQ(t->GetFieldCount(), 5);
        const char16_t* names[] = {u"name", u"time", u"lat", u"lon", u"alt"};
        const uint16_t types[] = {VALUE_WSTRING, VALUE_INT32, VALUE_BLOB, VALUE_BLOB, VALUE_INT32};
        const uint32_t blocks[] = {164, 216, 264, 312, 360};
        for (int i = 0; i < 5; ++i) {
            CFieldDescriptor* f = t->GetField(i);
            EXPECT_EQ(std::u16string(f->GetName()), names[i]);
            EXPECT_EQ(f->GetType(), types[i]);
            EXPECT_EQ(f->GetFieldBit(), 1u << i);
            EXPECT_EQ(f->GetBlockAddress(), blocks[i]);
        }
        CValue v;
        ASSERT_EQ(t->GetField(0)->GetDefault(&v), DB_OK);
        EXPECT_EQ(v.GetType(), VALUE_WSTRING);
        EXPECT_EQ(v.GetWideString()[0], 0);
        ASSERT_EQ(t->GetField(1)->GetDefault(&v), DB_OK);
        EXPECT_EQ(v.GetType(), VALUE_INT32);
        EXPECT_EQ(v.GetInt32(), 0);
        // A BLOB field's default stays empty; it is no BLOB at address 0.
        EXPECT_EQ(t->GetField(2)->GetDefault(&v), DBE_UNSUPPORTED);
        EXPECT_EQ(v.GetType(), VALUE_EMPTY);
        EXPECT_EQ(t->GetField(2)->GetDefaultValue().GetType(), VALUE_EMPTY);
    }

    CDataBaseDescriptor descriptor_;
};

// ---------------------------------------------------------------------------------------
// The route file
// ---------------------------------------------------------------------------------------

TEST_F(Descriptors, RouteSchemaGivesTheGoldenFile) {
    const uint32_t before = CurrentTime();
    ASSERT_EQ(CreateRouteFile(kRoute), DB_OK);
    const uint32_t after = CurrentTime();
    const Bytes f = ReadBytes(kRoute);
    ASSERT_EQ(f.size(), 420u);
    if (HostIsLittleEndian()) {
        const uint8_t start[4] = {0x4E, 0x51, 0x03, 0x00};
        EXPECT_EQ(memcmp(f.data(), start, 4), 0);
    }

    Bytes expected = ExpectedRouteFile();
    // The id and the times are the only bytes that vary.
    memcpy(expected.data() + 4, f.data() + 4, 16);
    memcpy(expected.data() + 84, f.data() + 84, 8);
    memcpy(expected.data() + 136, f.data() + 136, 4);
    for (size_t i = 0; i < f.size(); ++i)
        EXPECT_EQ(f[i], expected[i]) << "byte " << i;
    for (uint32_t at : {84u, 88u, 136u}) {
        EXPECT_GE(Get32(f, at), before) << at;
        EXPECT_LE(Get32(f, at), after) << at;
    }
    const uint8_t zeros[16] = {};
    EXPECT_NE(memcmp(f.data() + 4, zeros, 16), 0) << "a generated id";

    IStreamManager* m = nullptr;
    ASSERT_EQ(Load(kRoute, &m), DB_OK);
    EXPECT_EQ(descriptor_.GetName()[0], 0);
    uint8_t id[16];
    descriptor_.GetId(id);
    EXPECT_EQ(memcmp(id, f.data() + 4, 16), 0);
    EXPECT_EQ(descriptor_.GetModificationTime(), Get32(f, 88));
    EXPECT_EQ(descriptor_.GetHeaderAddress(), 0u);
    ExpectRouteSchema(descriptor_);
    EXPECT_EQ(descriptor_.GetTable(0)->GetModificationTime(), Get32(f, 136));
    // Reading changes nothing.
    ASSERT_EQ(CloseManager(m), DB_OK);
    EXPECT_EQ(ReadBytes(kRoute), f);
}

TEST_F(Descriptors, SwappedFileReadsTheSame) {
    IDataBaseConstructor* db = MakeRouteSchema();
    ASSERT_NE(db, nullptr);
    const uint8_t id[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_EQ(db->SetId(id), DB_OK);
    ASSERT_EQ(db->SetName(u"Weekend tour"), DB_OK);
    ASSERT_EQ(db->CreateDataBaseFile(storage_, kRoute, 1), DB_OK);
    db->Release();
    const Bytes native = ReadBytes(kRoute);
    const Bytes swapped = SwapDatabaseFile(native);
    WriteBytes(kRoute, swapped);
    if (HostIsLittleEndian()) {
        const uint8_t start[4] = {0x51, 0x4E, 0x00, 0x03};
        EXPECT_EQ(memcmp(swapped.data(), start, 4), 0);
    }

    IStreamManager* m = nullptr;
    ASSERT_EQ(Load(kRoute, &m), DB_OK);
    StreamHolder window;
    ASSERT_EQ(m->OpenRead(0, 4, window.ReadTarget()), DB_OK);
    EXPECT_TRUE(window.IsSwapped());
    window.Release();
    EXPECT_EQ(std::u16string(descriptor_.GetName()), u"Weekend tour");
    uint8_t readId[16];
    descriptor_.GetId(readId);
    EXPECT_EQ(memcmp(readId, id, 16), 0);
    EXPECT_EQ(descriptor_.GetModificationTime(), Get32(native, 88));
    ExpectRouteSchema(descriptor_);
    ASSERT_EQ(CloseManager(m), DB_OK);
    EXPECT_EQ(ReadBytes(kRoute), swapped);
}

TEST_F(Descriptors, MagicAndVersion) {
    ASSERT_EQ(CreateRouteFile(kRoute), DB_OK);
    const Bytes native = ReadBytes(kRoute);
    const Bytes swapped = SwapDatabaseFile(native);
    struct Case {
        bool swapped;
        uint32_t offset;
        uint8_t b0, b1;
        DBRESULT result;
    } cases[] = {
        {false, 0, 0x00, 0x00, DBE_BAD_MAGIC},
        {false, 0, 0x4E, 0x4E, DBE_BAD_MAGIC},
        {false, 0, 'M', 'M', DBE_BAD_MAGIC},
    };
    for (const Case& c : cases) {
        Bytes f = c.swapped ? swapped : native;
        f[c.offset] = c.b0;
        f[c.offset + 1] = c.b1;
        WriteBytes(kRoute, f);
        CDataBaseDescriptor d;
        IStreamManager* m = OpenManager(kRoute);
        EXPECT_EQ(d.LoadDataBaseHeader(m, 0), c.result);
        EXPECT_EQ(d.GetTableCount(), 0);
        CloseManager(m);
    }
    for (bool s : {false, true}) {
        for (uint16_t version : {0, 1, 2, 3, 4, 0x300}) {
            Bytes f = s ? swapped : native;
            Put16(&f, 2, version, s);
            WriteBytes(kRoute, f);
            CDataBaseDescriptor d;
            IStreamManager* m = OpenManager(kRoute);
            const DBRESULT r = d.LoadDataBaseHeader(m, 0);
            if (version > 3) {
                EXPECT_EQ(r, DBE_VERSION_TOO_NEW) << version << " swapped " << s;
            } else {
                EXPECT_EQ(r, DB_OK) << version << " swapped " << s;
                ExpectRouteSchema(d);
            }
            CloseManager(m);
        }
    }
}

TEST_F(Descriptors, TableIdZeroIsTakenAsTheBlockAddress) {
    ASSERT_EQ(CreateRouteFile(kRoute), DB_OK);
    Bytes f = ReadBytes(kRoute);
    Put32(&f, 156, 0);
    WriteBytes(kRoute, f);
    ASSERT_EQ(Load(kRoute), DB_OK);
    EXPECT_EQ(descriptor_.GetTable(0)->GetTableId(), 100u);
}

TEST_F(Descriptors, CreateReplacesAnExistingFileEntirely) {
    Bytes junk(5000);
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<uint8_t>(i * 7);
    WriteBytes(kRoute, junk);
    ASSERT_EQ(CreateRouteFile(kRoute), DB_OK);
    EXPECT_EQ(ReadBytes(kRoute).size(), 420u);

    IDataBaseConstructor* big = nullptr;
    ASSERT_EQ(CreateDataBaseDescriptor(u"big", nullptr, &big), DB_OK);
    for (const char16_t* name : {u"a", u"b", u"c"}) {
        ITableConstructor* t = nullptr;
        ASSERT_EQ(big->AddTable(name, &t), DB_OK);
        ASSERT_EQ(t->AddField(u"f", VALUE_WSTRING, nullptr), DB_OK);
    }
    ASSERT_EQ(big->CreateDataBaseFile(storage_, kRoute, 1), DB_OK);
    EXPECT_GT(ReadBytes(kRoute).size(), 420u);
    // It may be written again.
    ASSERT_EQ(big->CreateDataBaseFile(storage_, kRoute, 1), DB_OK);
    big->Release();
    ASSERT_EQ(CreateRouteFile(kRoute), DB_OK);
    const Bytes f = ReadBytes(kRoute);
    ASSERT_EQ(f.size(), 420u);
    ASSERT_EQ(Load(kRoute), DB_OK);
    ExpectRouteSchema(descriptor_);
}

// ---------------------------------------------------------------------------------------
// Defining tables and fields
// ---------------------------------------------------------------------------------------

TEST_F(Descriptors, TablesGetIdsAndUniqueNames) {
    CDataBaseDescriptor d;
    ITableConstructor* t = nullptr;
    ASSERT_EQ(d.AddTable(u"one", &t), DB_OK);
    ASSERT_EQ(d.AddTable(u"two", nullptr), DB_OK);
    ASSERT_EQ(d.AddTable(u"three", &t), DB_OK);
    EXPECT_EQ(d.AddTable(u"two", &t), DBE_DUPLICATE_NAME);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(d.AddTable(u"", &t), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(d.AddTable(nullptr, &t), DBE_INVALID_ARGUMENT);
    ASSERT_EQ(d.AddTable(u"Two", nullptr), DB_OK);
    ASSERT_EQ(d.GetTableCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.GetTable(i)->GetTableId(), static_cast<uint32_t>(i + 1));
    EXPECT_EQ(d.GetTable(0)->SetName(nullptr), DBE_INVALID_ARGUMENT);

    // A table without fields is saved with first field 0 and loaded without any.
    ASSERT_EQ(d.CreateDataBaseFile(storage_, kRoute, 1), DB_OK);
    ASSERT_EQ(Load(kRoute), DB_OK);
    ASSERT_EQ(descriptor_.GetTableCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(descriptor_.GetTable(i)->GetTableId(), static_cast<uint32_t>(i + 1));
        EXPECT_EQ(descriptor_.GetTable(i)->GetFieldCount(), 0);
    }
    EXPECT_EQ(Get32(ReadBytes(kRoute), 100 + 60), 0u);
}

TEST_F(Descriptors, FieldBitsNamesAndTheFieldLimit) {
    CDataBaseDescriptor d;
    ITableConstructor* t = nullptr;
    ASSERT_EQ(d.AddTable(u"wide", &t), DB_OK);
    CTableDescriptor* table = d.GetTable(0);
    IFieldConstructor* f = nullptr;
    EXPECT_EQ(t->AddField(u"", VALUE_INT32, &f), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(t->AddField(nullptr, VALUE_INT32, &f), DBE_INVALID_ARGUMENT);
    for (int i = 0; i < 32; ++i) {
        const std::u16string name =
            u"field" + std::u16string(1, u'A' + i % 26) + std::u16string(1, u'a' + i / 26);
        ASSERT_EQ(t->AddField(name.c_str(), VALUE_INT32, &f), DB_OK) << i;
        EXPECT_EQ(table->GetField(i)->GetFieldBit(), 1u << i);
        if (i == 0) {
            EXPECT_EQ(t->AddField(name.c_str(), VALUE_WSTRING, nullptr), DBE_DUPLICATE_NAME);
        }
    }
    EXPECT_EQ(t->AddField(u"one more", VALUE_INT32, &f), DBE_LIMIT_EXCEEDED);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(table->GetFieldCount(), 32);
    EXPECT_EQ(table->GetField(31)->GetFieldBit(), 0x80000000u);

    ITableConstructor* names = nullptr;
    ASSERT_EQ(d.AddTable(u"names", &names), DB_OK);
    const std::u16string forty = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
    ASSERT_EQ(names->AddField(u"Name", VALUE_INT32, nullptr), DB_OK);
    ASSERT_EQ(names->AddField(u"name", VALUE_INT32, nullptr), DB_OK);
    ASSERT_EQ(names->AddField(forty.c_str(), VALUE_INT32, nullptr), DB_OK);
    // The given name is compared whole, the kept one is cut: not a duplicate.
    ASSERT_EQ(names->AddField(forty.c_str(), VALUE_INT32, nullptr), DB_OK);
    EXPECT_EQ(std::u16string(d.GetTable(1)->GetField(2)->GetName()), forty.substr(0, 32));

    ASSERT_EQ(d.CreateDataBaseFile(storage_, kRoute, 1), DB_OK);
    ASSERT_EQ(Load(kRoute), DB_OK);
    ASSERT_EQ(descriptor_.GetTableCount(), 2);
    ASSERT_EQ(descriptor_.GetTable(0)->GetFieldCount(), 32);
    EXPECT_EQ(descriptor_.GetTable(0)->GetField(31)->GetFieldBit(), 0x80000000u);
    ASSERT_EQ(descriptor_.GetTable(1)->GetFieldCount(), 4);
    EXPECT_EQ(std::u16string(descriptor_.GetTable(1)->GetField(3)->GetName()), forty.substr(0, 32));
}

TEST_F(Descriptors, OnlyValueTypesMakeFields) {
    CDataBaseDescriptor d;
    ITableConstructor* t = nullptr;
    ASSERT_EQ(d.AddTable(u"types", &t), DB_OK);
    for (uint16_t bad : {2, 7, 0x11, 0x300, 0xFFFF}) {
        EXPECT_EQ(t->AddField(u"bad", bad, nullptr), DBE_INVALID_ARGUMENT) << bad;
    }
    EXPECT_EQ(d.GetTable(0)->GetFieldCount(), 0);
    const uint16_t good[] = {VALUE_EMPTY,   VALUE_INT32, VALUE_STRING,
                             VALUE_WSTRING, VALUE_BLOB,  VALUE_BINARY16};
    for (int i = 0; i < 6; ++i) {
        const std::u16string name = u"f" + std::u16string(1, static_cast<char16_t>(u'a' + i));
        ASSERT_EQ(t->AddField(name.c_str(), good[i], nullptr), DB_OK) << good[i];
    }
    IFieldConstructor* f = nullptr;
    ASSERT_EQ(t->AddField(u"changing", VALUE_INT32, &f), DB_OK);
    EXPECT_EQ(f->SetType(0x1234), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(d.GetTable(0)->GetField(6)->GetType(), VALUE_INT32);
    ASSERT_EQ(f->SetType(VALUE_STRING), DB_OK);

    ASSERT_EQ(d.CreateDataBaseFile(storage_, kRoute, 1), DB_OK);
    ASSERT_EQ(Load(kRoute), DB_OK);
    ASSERT_EQ(descriptor_.GetTable(0)->GetFieldCount(), 7);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(descriptor_.GetTable(0)->GetField(i)->GetType(), good[i]);
    EXPECT_EQ(descriptor_.GetTable(0)->GetField(6)->GetType(), VALUE_STRING);
}

TEST_F(Descriptors, DefaultsAreTypedAndStored) {
    CDataBaseDescriptor d;
    ITableConstructor* t = nullptr;
    ASSERT_EQ(d.AddTable(u"defaults", &t), DB_OK);
    IFieldConstructor *text = nullptr, *number = nullptr, *blob = nullptr, *binary = nullptr;
    ASSERT_EQ(t->AddField(u"text", VALUE_WSTRING, &text), DB_OK);
    ASSERT_EQ(t->AddField(u"number", VALUE_INT32, &number), DB_OK);
    ASSERT_EQ(t->AddField(u"blob", VALUE_BLOB, &blob), DB_OK);
    ASSERT_EQ(t->AddField(u"binary", VALUE_BINARY16, &binary), DB_OK);

    CValue wrong(int32_t{1});
    EXPECT_EQ(text->SetDefault(&wrong), DBE_WRONG_STATE);
    CValue v;
    ASSERT_EQ(text->GetDefault(&v), DB_OK);
    EXPECT_EQ(v.GetType(), VALUE_WSTRING);
    CValue hello(u"hello"), answer(int32_t{42}), address;
    ASSERT_EQ(text->SetDefault(&hello), DB_OK);
    ASSERT_EQ(number->SetDefault(&answer), DB_OK);
    address.SetBlobAddress(164);
    EXPECT_EQ(blob->SetDefault(&address), DBE_UNSUPPORTED) << "a BLOB default names no block here";
    EXPECT_EQ(blob->GetDefault(&v), DBE_UNSUPPORTED);
    EXPECT_EQ(v.GetType(), VALUE_EMPTY);
    EXPECT_EQ(text->SetDefault(nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(text->GetDefault(nullptr), DBE_INVALID_ARGUMENT);

    ASSERT_EQ(d.CreateDataBaseFile(storage_, kRoute, 1), DB_OK);
    const Bytes f = ReadBytes(kRoute);
    // Table at 100, "text" at 164 and its default block right behind it.
    EXPECT_EQ(Get32(f, 164 + 44), 212u);
    EXPECT_EQ(Get16(f, 212), 5);
    const uint32_t numberBlock = Get32(f, 164);
    EXPECT_EQ(numberBlock, 212u + 12);
    EXPECT_EQ(Get32(f, numberBlock + 44), 42u);
    const uint32_t blobBlock = Get32(f, numberBlock);
    EXPECT_EQ(Get32(f, blobBlock + 44), 0u);
    const uint32_t binaryBlock = Get32(f, blobBlock);
    EXPECT_EQ(Get32(f, binaryBlock + 44), binaryBlock + 48) << "16 zero bytes of their own";

    ASSERT_EQ(Load(kRoute), DB_OK);
    CTableDescriptor* table = descriptor_.GetTable(0);
    ASSERT_EQ(table->GetField(0)->GetDefault(&v), DB_OK);
    EXPECT_EQ(std::u16string(v.GetWideString()), u"hello");
    ASSERT_EQ(table->GetField(1)->GetDefault(&v), DB_OK);
    EXPECT_EQ(v.GetInt32(), 42);
    EXPECT_EQ(table->GetField(2)->GetDefault(&v), DBE_UNSUPPORTED);
    ASSERT_EQ(table->GetField(3)->GetDefault(&v), DB_OK);
    const uint8_t zeros[16] = {};
    EXPECT_EQ(memcmp(v.GetBinary16(), zeros, 16), 0);
}

TEST_F(Descriptors, DataBaseNamesAndIds) {
    IDataBaseConstructor* db = nullptr;
    EXPECT_EQ(CreateDataBaseDescriptor(u"x", nullptr, nullptr), DBE_INVALID_ARGUMENT);
    ASSERT_EQ(CreateDataBaseDescriptor(nullptr, nullptr, &db), DB_OK);
    IDataBaseConstructor* other = nullptr;
    ASSERT_EQ(CreateDataBaseDescriptor(nullptr, nullptr, &other), DB_OK);
    uint8_t a[16], b[16];
    static_cast<CDataBaseDescriptor*>(db)->GetId(a);
    static_cast<CDataBaseDescriptor*>(other)->GetId(b);
    EXPECT_NE(memcmp(a, b, 16), 0);
    other->Release();

    EXPECT_EQ(db->SetName(nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(db->SetId(nullptr), DBE_INVALID_ARGUMENT);
    std::u16string seventy;
    for (int i = 0; i < 70; ++i)
        seventy.push_back(static_cast<char16_t>(u'A' + i % 26));
    ASSERT_EQ(db->SetName(seventy.c_str()), DB_OK);
    EXPECT_EQ(std::u16string(static_cast<CDataBaseDescriptor*>(db)->GetName()),
              seventy.substr(0, 64));
    ASSERT_EQ(db->CreateDataBaseFile(storage_, kRoute, 1), DB_OK);
    db->Release();

    const Bytes f = ReadBytes(kRoute);
    EXPECT_EQ(Bytes(f.begin() + 20, f.begin() + 84), Bytes(seventy.begin(), seventy.begin() + 64));
    ASSERT_EQ(Load(kRoute), DB_OK);
    EXPECT_EQ(std::u16string(descriptor_.GetName()), seventy.substr(0, 64));
    EXPECT_EQ(descriptor_.GetTableCount(), 0);
}

TEST_F(Descriptors, HeaderAndTableBlockWriters) {
    ASSERT_EQ(CreateRouteFile(kRoute), DB_OK);
    const Bytes created = ReadBytes(kRoute);
    IStreamManager* m = nullptr;
    ASSERT_EQ(Load(kRoute, &m), DB_OK);
    // A created file has a modification time: only an explicit one replaces it.
    ASSERT_EQ(descriptor_.TouchModificationTime(m, 0x7FFFFFFF, 0), DB_OK);
    ASSERT_EQ(CloseManager(m), DB_OK);
    EXPECT_EQ(ReadBytes(kRoute), created);

    ASSERT_EQ(Load(kRoute, &m), DB_OK);
    ASSERT_EQ(descriptor_.TouchModificationTime(m, 1, 12345), DB_OK);
    const uint8_t id[16] = {0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87,
                            0x78, 0x69, 0x5A, 0x4B, 0x3C, 0x2D, 0x1E, 0x0F};
    ASSERT_EQ(descriptor_.SetId(id), DB_OK);
    ASSERT_EQ(descriptor_.WriteId(m), DB_OK);
    ASSERT_EQ(descriptor_.SetName(u"Renamed"), DB_OK);
    ASSERT_EQ(descriptor_.WriteName(m), DB_OK);
    CTableDescriptor* t = descriptor_.GetTable(0);
    t->SetRowCount(3);
    t->SetLastRecordId(7);
    t->SetLastRecord(0x600);
    t->SetFirstRecord(0x500);
    ASSERT_EQ(t->WriteCounters(m), DB_OK);
    ASSERT_EQ(t->WriteFirstRecord(m), DB_OK);
    ASSERT_EQ(t->SetModificationTime(m, 999), DB_OK);
    EXPECT_EQ(t->GetModificationTime(), 999u);
    ASSERT_EQ(CloseManager(m), DB_OK);

    const Bytes f = ReadBytes(kRoute);
    EXPECT_EQ(Get32(f, 88), 12345u);
    EXPECT_EQ(memcmp(f.data() + 4, id, 16), 0);
    Bytes name{'R', 'e', 'n', 'a', 'm', 'e', 'd'};
    name.resize(64, 0);
    EXPECT_EQ(Bytes(f.begin() + 20, f.begin() + 84), name);
    EXPECT_EQ(Get32(f, 136), 999u);
    EXPECT_EQ(Get32(f, 140), 3u);
    EXPECT_EQ(Get32(f, 144), 7u);
    EXPECT_EQ(Get32(f, 148), 0x600u);
    EXPECT_EQ(Get32(f, 152), 0x500u);
    EXPECT_EQ(Get32(f, 156), 1u);

    // A table that was never written has no block to update.
    CTableDescriptor loose;
    EXPECT_EQ(loose.WriteCounters(OpenManager(kRoute)), DBE_WRONG_STATE);
}

// ---------------------------------------------------------------------------------------
// Damaged files
// ---------------------------------------------------------------------------------------

TEST_F(Descriptors, CyclicListsEndWithAFailure) {
    ASSERT_EQ(CreateRouteFile(kRoute), DB_OK);
    const Bytes good = ReadBytes(kRoute);
    struct Case {
        uint32_t at, value;
    } cases[] = {
        {100, 100}, // the table block names itself as next
        {360, 164}, // "alt" leads back to "name"
        {216, 216}, // "time" names itself
    };
    for (const Case& c : cases) {
        Bytes f = good;
        Put32(&f, c.at, c.value);
        WriteBytes(kRoute, f);
        CDataBaseDescriptor d;
        IStreamManager* m = OpenManager(kRoute);
        EXPECT_EQ(d.LoadDataBaseHeader(m, 0), DBE_LIMIT_EXCEEDED) << c.at;
        EXPECT_EQ(d.GetTableCount(), 0) << c.at;
        CloseManager(m);
    }
}

TEST_F(Descriptors, FieldListLongerThan32IsRefused) {
    // Two tables of 20 fields; the first table's last field then leads into the second's.
    CDataBaseDescriptor d;
    for (const char16_t* name : {u"first", u"second"}) {
        ITableConstructor* t = nullptr;
        ASSERT_EQ(d.AddTable(name, &t), DB_OK);
        for (int i = 0; i < 20; ++i) {
            const std::u16string field = u"f" + std::u16string(1, u'a' + i);
            ASSERT_EQ(t->AddField(field.c_str(), VALUE_INT32, nullptr), DB_OK);
        }
    }
    ASSERT_EQ(d.CreateDataBaseFile(storage_, kRoute, 1), DB_OK);
    Bytes f = ReadBytes(kRoute);
    const uint32_t first = Get32(f, 96);
    const uint32_t second = Get32(f, first);
    uint32_t last = Get32(f, first + 60);
    while (Get32(f, last) != 0)
        last = Get32(f, last);
    Put32(&f, last, Get32(f, second + 60));
    WriteBytes(kRoute, f);
    EXPECT_EQ(Load(kRoute), DBE_LIMIT_EXCEEDED);
    EXPECT_EQ(descriptor_.GetTableCount(), 0);
}

TEST_F(Descriptors, DamagedBlocksFailTheLoad) {
    ASSERT_EQ(CreateRouteFile(kRoute), DB_OK);
    const Bytes good = ReadBytes(kRoute);
    struct Case {
        uint32_t at, value;
        bool wide;
    } cases[] = {
        {96, 0x00FFFFF0u, false},       // first table beyond the data
        {160, 419, false},              // first field across the end of the data
        {164 + 36, 7, true},            // a field of no value type
        {164 + 44, 0x00FFFFF0u, false}, // a default block beyond the data
    };
    for (const Case& c : cases) {
        Bytes f = good;
        if (c.wide) {
            Put16(&f, c.at, static_cast<uint16_t>(c.value));
        } else {
            Put32(&f, c.at, c.value);
        }
        WriteBytes(kRoute, f);
        CDataBaseDescriptor d;
        IStreamManager* m = OpenManager(kRoute);
        EXPECT_NE(d.LoadDataBaseHeader(m, 0), DB_OK) << c.at;
        EXPECT_EQ(d.GetTableCount(), 0) << c.at;
        CloseManager(m);
    }
}

// ---------------------------------------------------------------------------------------
// Creating a file that fails
// ---------------------------------------------------------------------------------------

// DeleteFile fails but the file can still be opened: the old file must stay as it was and
// the new database must not be written behind its data.
TEST_F(Descriptors, UndeletableFileIsLeftAsItWas) {
    ASSERT_EQ(CreateRouteFile(kRoute), DB_OK);
    const Bytes route = ReadBytes(kRoute);
    Bytes junk(300);
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<uint8_t>(i);
    plan_.deleteResult = 5;
    for (const Bytes& old : {route, junk}) {
        WriteBytes(kRoute, old);
        IDataBaseConstructor* db = nullptr;
        ASSERT_EQ(CreateDataBaseDescriptor(u"new", nullptr, &db), DB_OK);
        ASSERT_EQ(db->AddTable(u"other", nullptr), DB_OK);
        EXPECT_EQ(db->CreateDataBaseFile(&faulty_, kRoute, 1), 5u);
        db->Release();
        EXPECT_EQ(ReadBytes(kRoute), old);
    }
    // A file that is missing or empty needs no deleting.
    WriteBytes(kRoute, Bytes());
    ASSERT_EQ(CreateRouteFile(kRoute, &faulty_), DB_OK);
    EXPECT_EQ(ReadBytes(kRoute).size(), 420u);
    plan_.deleteResult = 0;
}

TEST_F(Descriptors, FailedWritesLeaveNoFile) {
    struct Case {
        uint32_t from, to;
    } cases[] = {
        {0, 2},            // the magic
        {20, 84},          // the name
        {96, 100},         // the first table
        {104, 136},        // the table's name
        {160, 164},        // the table's first field
        {212, 214},        // the default block of "name"
        {216 + 44, 264},   // a default word
        {360, 364},        // the last field's block
        {408, 0xFFFFFFFF}, // the trailer
    };
    for (const Case& c : cases) {
        plan_.FailWrites(c.from, c.to);
        EXPECT_EQ(CreateRouteFile(kRoute, &faulty_), plan_.writeError) << c.from;
        EXPECT_FALSE(FileExists(kRoute)) << c.from;
    }
    plan_.FailWrites(0, 0);
    ASSERT_EQ(CreateRouteFile(kRoute, &faulty_), DB_OK);
    ASSERT_EQ(Load(kRoute), DB_OK);
    ExpectRouteSchema(descriptor_);
}

} // namespace
