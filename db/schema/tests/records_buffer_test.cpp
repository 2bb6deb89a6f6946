// The record buffer: its states and refusals, the blocks it writes, values and BLOBs.
#include <string.h>

#include <functional>

#include "database_object.h"
#include "schema_internal.h"
#include "record_buffer.h"
#include "record_set.h"
#include "records_support.h"

namespace records_test {
namespace {

constexpr uint16_t kI = 0, kS = 1, kW = 2, kB = 3, kX = 4;

class BufferTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        Create(u"db", {AllTypesTable()});
        db = Open(u"db");
        set = Set(db);
    }
    CDataBaseImplementation* Impl() { return static_cast<CDataBaseImplementation*>(db); }
    IStreamManager* Manager() { return Impl()->DataFile(); }
    CTableDescriptor* Table() { return Impl()->Descriptor()->GetTable(0); }
    const CRecordDescriptor& Buffer() {
        return static_cast<CRecordSetImplementation*>(set)->Buffer();
    }
    // The words of the record block at address, as the file holds them now.
    RecordBlock Block(uint32_t address) {
        RecordBlock b{};
        EXPECT_EQ(ReadRecordBlock(Manager(), address, &b), DB_OK);
        return b;
    }
    std::vector<uint32_t> ValuesEntries(const RecordBlock& b) {
        std::vector<uint32_t> entries(CountBits(b.fieldMask));
        for (size_t k = 0; k < entries.size(); ++k) {
            EXPECT_EQ(Manager()->ReadU32(b.valuesBlock + 4 * static_cast<uint32_t>(k), &entries[k]),
                      DB_OK);
        }
        return entries;
    }
    std::vector<FreeBlockEntry> FreeList() {
        IMemoryManager* memory = nullptr;
        EXPECT_EQ(Manager()->GetMemoryManager(&memory), DB_OK);
        FreeBlockSnapshot snapshot;
        EXPECT_EQ(memory->GetFreeBlocks(&snapshot), DB_OK);
        std::vector<FreeBlockEntry> list(snapshot.GetCount());
        for (uint32_t k = 0; k < snapshot.GetCount(); ++k)
            snapshot.GetAt(k, &list[k]);
        return list;
    }
    static bool Covers(const std::vector<FreeBlockEntry>& list, uint32_t address) {
        for (const FreeBlockEntry& e : list)
            if (address >= e.offset && address < e.offset + e.size)
                return true;
        return false;
    }

    IDataBase* db = nullptr;
    IRecordSet* set = nullptr;
};

TEST(CountBitsTest, CountsSetBits) {
    EXPECT_EQ(CountBits(0), 0u);
    EXPECT_EQ(CountBits(0x15), 3u);
    EXPECT_EQ(CountBits(0xFFFFFFFFu), 32u);
}

// Every record-set operation in each of the buffer's four states.
TEST_F(BufferTest, OperationsByState) {
    int32_t one = 1;
    AddAllTypes(set, &one, "a", u"b", nullptr, nullptr);
    AddAllTypes(set, &one, "c", u"d", nullptr, nullptr);
    ReleaseSet(set);
    Close(db);
    const Bytes image = Read(u"db");

    enum State { kEmpty, kStored, kNew, kEditing };
    const char* stateNames[] = {"empty", "stored", "new", "editing"};
    struct Op {
        const char* name;
        std::function<DBRESULT(IRecordSet*)> run;
        DBRESULT expected[4];
    };
    const DBRESULT W = DBE_WRONG_STATE;
    const std::vector<Op> ops = {
        {"MoveFirst", [](IRecordSet* s) { return s->MoveFirst(); }, {0, 0, W, W}},
        {"MoveNext", [](IRecordSet* s) { return s->MoveNext(); }, {0, 0, W, W}},
        {"MoveToId", [](IRecordSet* s) { return s->MoveToId(2); }, {0, 0, W, W}},
        {"Move", [](IRecordSet* s) { return s->Move(1, STREAM_SEEK_ABSOLUTE); }, {0, 0, W, W}},
        {"Edit", [](IRecordSet* s) { return s->Edit(); }, {W, 0, W, W}},
        {"AddNew", [](IRecordSet* s) { return s->AddNew(nullptr); }, {0, 0, W, W}},
        {"Update", [](IRecordSet* s) { return s->Update(); }, {W, W, 0, 0}},
        {"CancelUpdate", [](IRecordSet* s) { return s->CancelUpdate(); }, {W, W, 0, 0}},
        {"SetValue",
         [](IRecordSet* s) {
             CValue v(7);
             return s->SetValueByIndex(kI, &v);
         },
         {W, W, 0, 0}},
        {"CreateBlobWrite",
         [](IRecordSet* s) {
             IWriteStream* w = nullptr;
             DBRESULT r = s->CreateBlobWriteByIndex(kB, 4, &w);
             if (w)
                 w->Release();
             return r;
         },
         {W, W, 0, 0}},
        {"GetRecordId",
         [](IRecordSet* s) {
             uint32_t id;
             return s->GetRecordId(&id);
         },
         {W, 0, 0, 0}},
        {"GetRecordTime",
         [](IRecordSet* s) {
             uint32_t t;
             return s->GetRecordTime(&t);
         },
         {W, 0, W, 0}},
        {"GetValue",
         [](IRecordSet* s) {
             CValue v;
             return s->GetValueByIndex(kW, &v);
         },
         {0, 0, 0, 0}},
        {"Delete", [](IRecordSet* s) { return s->Delete(); }, {W, 0, 0, 0}},
    };
    for (int state = kEmpty; state <= kEditing; ++state) {
        for (const Op& op : ops) {
            SCOPED_TRACE(std::string(stateNames[state]) + " " + op.name);
            Write(u"db", image);
            IDataBase* d = Open(u"db");
            ASSERT_NE(d, nullptr);
            IRecordSet* s = Set(d);
            ASSERT_NE(s, nullptr);
            if (state == kStored || state == kEditing) {
                ASSERT_EQ(s->MoveFirst(), DB_OK);
            }
            if (state == kNew) {
                ASSERT_EQ(s->AddNew(nullptr), DB_OK);
            }
            if (state == kEditing) {
                ASSERT_EQ(s->Edit(), DB_OK);
            }
            EXPECT_EQ(op.run(s), op.expected[state]);
            s->CancelUpdate();
            ReleaseSet(s);
            Close(d);
        }
    }
}

// Refusals of the buffer itself, each leaving it as it was.
TEST_F(BufferTest, BufferRefusals) {
    int32_t one = 1;
    AddAllTypes(set, &one, "a", u"b", nullptr, nullptr);
    CRecordDescriptor buffer;
    IStreamManager* m = Manager();
    EXPECT_EQ(buffer.Bind(nullptr), DBE_INVALID_ARGUMENT);
    ASSERT_EQ(buffer.Bind(Table()->GetFields()), DB_OK);
    uint32_t address = 0;
    CValue value;
    IWriteStream* w = nullptr;
    uint32_t u = 0;
    EXPECT_EQ(buffer.BeginEdit(), DBE_WRONG_STATE);   // no stored record
    EXPECT_EQ(buffer.FreeRecord(m), DBE_WRONG_STATE); // empty
    EXPECT_EQ(buffer.CancelEdit(m), DBE_WRONG_STATE); // not editing
    EXPECT_EQ(buffer.WriteNewRecord(m, &address), DBE_WRONG_STATE);
    EXPECT_EQ(buffer.SetValue(m, kI, &value), DBE_WRONG_STATE);
    EXPECT_EQ(buffer.LoadRecord(m, 0), DBE_INVALID_ARGUMENT); // the header is no record
    ASSERT_EQ(buffer.LoadRecord(m, Table()->GetFirstRecord()), DB_OK);
    EXPECT_EQ(buffer.RewriteRecord(m), DBE_WRONG_STATE); // not editing
    EXPECT_EQ(buffer.GetValue(m, 5, &value), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(buffer.GetValue(m, kI, nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(buffer.GetFieldSize(m, kI, nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(buffer.GetBlobCRC(m, kI, &u), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(buffer.OpenBlobRead(m, kB, nullptr), DBE_INVALID_ARGUMENT);
    ASSERT_EQ(buffer.BeginEdit(), DB_OK);
    EXPECT_EQ(buffer.BeginEdit(), DBE_WRONG_STATE);
    EXPECT_EQ(buffer.BeginNew(9), DBE_WRONG_STATE);
    EXPECT_EQ(buffer.LoadRecord(m, Table()->GetFirstRecord()), DBE_WRONG_STATE);
    EXPECT_EQ(buffer.FreeRecord(m), DBE_WRONG_STATE);
    EXPECT_EQ(buffer.WriteNewRecord(m, &address), DBE_WRONG_STATE); // not a new record
    CValue text(u"t");
    EXPECT_EQ(buffer.SetValue(m, kI, &text), DBE_INVALID_ARGUMENT); // wrong type
    EXPECT_EQ(buffer.SetValue(m, 5, &text), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(buffer.CreateBlobWrite(m, kI, 4, &w), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(buffer.CreateBlobWrite(m, kB, 4, nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(buffer.CancelEdit(m), DB_OK);
    EXPECT_EQ(buffer.RecordId(), 1u); // a cancelled edit keeps the stored record
    ASSERT_EQ(buffer.BeginNew(9), DB_OK);
    EXPECT_EQ(buffer.RewriteRecord(m), DBE_WRONG_STATE);
    EXPECT_EQ(buffer.WriteNewRecord(m, nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(buffer.CancelEdit(m), DB_OK);
    EXPECT_EQ(buffer.RecordAddress(), 0u);
    EXPECT_EQ(buffer.RecordId(), 0u);
}

// A record stores its values block entries in field order, one per set bit of its mask.
TEST_F(BufferTest, ValuesBlockInFieldOrder) {
    int32_t i = -5;
    uint8_t x[16];
    for (int k = 0; k < 16; ++k)
        x[k] = static_cast<uint8_t>(0xA0 + k);
    AddAllTypes(set, &i, nullptr, u"wide", nullptr, x);
    RecordBlock b = Block(Buffer().RecordAddress());
    EXPECT_EQ(b.next, 0u);
    EXPECT_EQ(b.id, 1u);
    EXPECT_EQ(b.fieldMask, 1u << kI | 1u << kW | 1u << kX);
    std::vector<uint32_t> entries = ValuesEntries(b);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], static_cast<uint32_t>(-5));
    uint16_t n = 0;
    ASSERT_EQ(Manager()->ReadU16(entries[1], &n), DB_OK);
    EXPECT_EQ(n, 4u);
    uint8_t raw[16];
    ASSERT_EQ(Manager()->ReadBytes(entries[2], 16, raw), DB_OK);
    EXPECT_EQ(memcmp(raw, x, 16), 0);
    // A field the record does not store reads as its default.
    CValue s;
    ASSERT_EQ(set->GetValueByIndex(kS, &s), DB_OK);
    EXPECT_EQ(s.GetType(), VALUE_STRING);
    EXPECT_STREQ(s.GetString(), "");
    // A record with mask 0 has no values block.
    AddAllTypes(set, nullptr, nullptr, nullptr, nullptr, nullptr);
    RecordBlock empty = Block(Buffer().RecordAddress());
    EXPECT_EQ(empty.fieldMask, 0u);
    EXPECT_EQ(empty.valuesBlock, 0u);
    CValue v;
    EXPECT_EQ(set->GetValueByIndex(kI, &v), DB_OK);
    EXPECT_EQ(v.GetInt32(), 0);
    EXPECT_EQ(set->GetValueByIndex(kB, &v), DBE_UNSUPPORTED); // a BLOB field has no default
}

// Clearing a stored field: the mask loses its bit, the values block one entry, and the
// field's block and the old values block are given back.
TEST_F(BufferTest, ClearingAFieldFreesItsBlock) {
    int32_t i = 3;
    AddAllTypes(set, &i, "text", u"wide", nullptr, nullptr);
    RecordBlock before = Block(Buffer().RecordAddress());
    std::vector<uint32_t> old = ValuesEntries(before);
    ASSERT_EQ(old.size(), 3u);
    ASSERT_EQ(set->Edit(), DB_OK);
    CValue empty;
    ASSERT_EQ(set->SetValueByIndex(kS, &empty), DB_OK);
    ASSERT_EQ(set->Update(), DB_OK);
    RecordBlock after = Block(Buffer().RecordAddress());
    EXPECT_EQ(after.fieldMask, 1u << kI | 1u << kW);
    std::vector<uint32_t> now = ValuesEntries(after);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0], 3u);
    EXPECT_EQ(now[1], old[2]); // the unchanged value keeps its block
    std::vector<FreeBlockEntry> list = FreeList();
    EXPECT_TRUE(Covers(list, old[1]));
    EXPECT_TRUE(Covers(list, before.valuesBlock));
    EXPECT_EQ(set->GetFieldSize(kS, &after.id), DBE_NOT_FOUND);
    // Setting a string twice in one edit frees the first block at once.
    ASSERT_EQ(set->Edit(), DB_OK);
    CValue first, second;
    first.SetString("first", VALUE_TEXT_OWN_LENGTH);
    second.SetString("second", VALUE_TEXT_OWN_LENGTH);
    ASSERT_EQ(set->SetValueByIndex(kS, &first), DB_OK);
    ASSERT_EQ(set->SetValueByIndex(kS, &second), DB_OK);
    ASSERT_EQ(set->Update(), DB_OK);
    CValue read;
    ASSERT_EQ(set->GetValueByIndex(kS, &read), DB_OK);
    EXPECT_STREQ(read.GetString(), "second");
}

// An edit without SetValue writes nothing: record time and blocks stay as they were.
TEST_F(BufferTest, EditWithoutChangeWritesNothing) {
    int32_t i = 3;
    AddAllTypes(set, &i, "text", nullptr, nullptr, nullptr);
    uint32_t address = Buffer().RecordAddress();
    ASSERT_EQ(Manager()->WriteU32(address + 8, 1000), DB_OK); // an old record time
    ASSERT_EQ(set->MoveFirst(), DB_OK);
    RecordBlock before = Block(address);
    ASSERT_EQ(set->Edit(), DB_OK);
    ASSERT_EQ(set->Update(), DB_OK);
    RecordBlock after = Block(address);
    EXPECT_EQ(after.time, 1000u);
    EXPECT_EQ(after.valuesBlock, before.valuesBlock);
    uint32_t t = 0;
    ASSERT_EQ(set->GetRecordTime(&t), DB_OK);
    EXPECT_EQ(t, 1000u);
    EXPECT_GE(Table()->GetModificationTime(), CurrentTime() - 5);
}

// BLOBs of 0, 8 and open length with their CRC, and an unset BLOB.
TEST_F(BufferTest, BlobsAndTheirCrc) {
    const Bytes eight = {1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes odd = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm'};
    struct Case {
        const char* name;
        uint32_t size; // given to CreateBlobWrite
        Bytes data;
    };
    const Case cases[] = {{"empty open-ended", 0, {}},
                          {"empty fixed", 4, {}},
                          {"eight fixed", 8, eight},
                          {"eight in a larger block", 12, eight},
                          {"open-ended", 0, odd}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(set->AddNew(nullptr), DB_OK);
        IWriteStream* w = nullptr;
        ASSERT_EQ(set->CreateBlobWriteByIndex(kB, c.size, &w), DB_OK);
        if (!c.data.empty()) {
            ASSERT_EQ(w->Write(c.data.data(), static_cast<uint32_t>(c.data.size())), DB_OK);
        }
        ASSERT_EQ(w->Release(), DB_OK);
        ASSERT_EQ(set->Update(), DB_OK);
        uint32_t blockAddress = ValuesEntries(Block(Buffer().RecordAddress()))[0];
        uint32_t length = 99, crc = 0, stored = 0;
        ASSERT_EQ(set->GetFieldSize(kB, &length), DB_OK);
        EXPECT_EQ(length, c.data.size());
        ASSERT_EQ(Manager()->ReadU32(blockAddress, &stored), DB_OK);
        EXPECT_EQ(stored, c.data.size());
        ASSERT_EQ(set->GetBlobCRC(kB, &crc), DB_OK);
        EXPECT_EQ(crc, ReferenceCrc(c.data.data(), c.data.size()));
        IReadStream* r = nullptr;
        if (c.data.empty()) {
            EXPECT_EQ(crc, 0xFFFFFFFFu);
            EXPECT_EQ(set->OpenBlobReadByIndex(kB, &r), DBE_INVALID_ARGUMENT);
            EXPECT_EQ(r, nullptr);
        } else {
            EXPECT_EQ(BlobValue(set, kB), c.data);
        }
        CValue v;
        ASSERT_EQ(set->GetValueByIndex(kB, &v), DB_OK);
        EXPECT_EQ(v.GetType(), VALUE_BLOB);
        EXPECT_EQ(v.GetBlobAddress(), blockAddress);
    }
    // Unset.
    int32_t i = 1;
    AddAllTypes(set, &i, nullptr, nullptr, nullptr, nullptr);
    uint32_t u = 7;
    IReadStream* r = reinterpret_cast<IReadStream*>(&u);
    EXPECT_EQ(set->GetFieldSize(kB, &u), DBE_NOT_FOUND);
    EXPECT_EQ(set->GetBlobCRC(kB, &u), DBE_NOT_FOUND);
    EXPECT_EQ(set->OpenBlobReadByIndex(kB, &r), DBE_NOT_FOUND);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(set->OpenBlobReadByIndex(kI, &r), DBE_INVALID_ARGUMENT);
    // The by-name lookup is exact; GetFieldIndex ignores the case of ASCII letters.
    EXPECT_EQ(set->OpenBlobRead(u"B", &r), DBE_NOT_FOUND);
    uint16_t index = 0;
    EXPECT_EQ(set->GetFieldIndex(u"B", &index), DB_OK);
    EXPECT_EQ(index, kB);
    // A second open-ended BLOB while one is open.
    ASSERT_EQ(set->Edit(), DB_OK);
    IWriteStream* a = nullptr;
    IWriteStream* b = nullptr;
    ASSERT_EQ(set->CreateBlobWriteByIndex(kB, 0, &a), DB_OK);
    EXPECT_EQ(set->CreateBlobWriteByIndex(kB, 0, &b), DBE_APPEND_BUSY);
    a->Release();
    EXPECT_EQ(set->CancelUpdate(), DB_OK);
}

// A BLOB value given to SetValue would make the record own a block that is another's.
TEST_F(BufferTest, BlobValuesAreRefusedInSetValue) {
    const Bytes data = {9, 8, 7, 6, 5, 4, 3, 2};
    int32_t i = 1;
    AddAllTypes(set, &i, nullptr, nullptr, &data, nullptr);
    CValue blob;
    ASSERT_EQ(set->GetValueByIndex(kB, &blob), DB_OK);
    ASSERT_EQ(blob.GetType(), VALUE_BLOB);
    // The field's own value during an edit, and another record's value in a new record.
    ASSERT_EQ(set->Edit(), DB_OK);
    EXPECT_EQ(set->SetValueByIndex(kB, &blob), DBE_INVALID_ARGUMENT);
    ASSERT_EQ(set->Update(), DB_OK);
    ASSERT_EQ(set->AddNew(nullptr), DB_OK);
    EXPECT_EQ(set->SetValueByIndex(kB, &blob), DBE_INVALID_ARGUMENT);
    CValue address;
    address.SetBlobAddress(12345);
    EXPECT_EQ(set->SetValueByIndex(kB, &address), DBE_INVALID_ARGUMENT);
    ASSERT_EQ(set->Update(), DB_OK);
    ASSERT_EQ(set->Delete(), DB_OK);
    ASSERT_EQ(set->MoveFirst(), DB_OK);
    EXPECT_EQ(BlobValue(set, kB), data);
    uint32_t crc = 0;
    ASSERT_EQ(set->GetBlobCRC(kB, &crc), DB_OK);
    EXPECT_EQ(crc, ReferenceCrc(data.data(), data.size()));
    EXPECT_FALSE(Covers(FreeList(), blob.GetBlobAddress()));
}

// A record block that cannot be read whole changes nothing in the buffer.
TEST_F(BufferTest, FailedLoadLeavesTheBufferAsItWas) {
    int32_t i = 11;
    AddAllTypes(set, &i, "first", nullptr, nullptr, nullptr);
    i = 22;
    AddAllTypes(set, &i, "second", nullptr, nullptr, nullptr);
    ReleaseSet(set);
    Close(db);
    // The first record's next word names a block of which only 8 bytes are in the file.
    Bytes file = Read(u"db");
    uint32_t size = static_cast<uint32_t>(file.size());
    uint32_t table = Get32(file, 96);
    uint32_t first = Get32(file, table + 52);
    Put32(&file, first, (size - 8) & ~3u);
    Write(u"db", file);

    db = Open(u"db");
    set = Set(db);
    ASSERT_EQ(set->MoveFirst(), DB_OK);
    EXPECT_NE(set->MoveNext(), DB_OK);
    int32_t position = -2;
    set->GetPosition(&position);
    EXPECT_EQ(position, 0);
    uint32_t id = 0;
    ASSERT_EQ(set->GetRecordId(&id), DB_OK);
    EXPECT_EQ(id, 1u);
    CValue v;
    ASSERT_EQ(set->GetValueByIndex(kS, &v), DB_OK);
    EXPECT_STREQ(v.GetString(), "first");
    // The buffer still names the first record: an edit rewrites it and nothing else.
    ASSERT_EQ(set->Edit(), DB_OK);
    CValue changed(33);
    ASSERT_EQ(set->SetValueByIndex(kI, &changed), DB_OK);
    ASSERT_EQ(set->Update(), DB_OK);
    ASSERT_EQ(set->MoveFirst(), DB_OK);
    ASSERT_EQ(set->GetValueByIndex(kI, &v), DB_OK);
    EXPECT_EQ(v.GetInt32(), 33);

    // Directly: a load past the end of the data leaves the buffer's record in place.
    CRecordDescriptor buffer;
    ASSERT_EQ(buffer.Bind(Table()->GetFields()), DB_OK);
    ASSERT_EQ(buffer.LoadRecord(Manager(), first), DB_OK);
    EXPECT_NE(buffer.LoadRecord(Manager(), (size - 8) & ~3u), DB_OK);
    EXPECT_EQ(buffer.RecordAddress(), first);
    EXPECT_EQ(buffer.RecordId(), 1u);
}

} // namespace
} // namespace records_test
