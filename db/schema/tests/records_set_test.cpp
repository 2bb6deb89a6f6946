// Record sets: moves, adding, deleting, two record sets on one table, and the table's
// counters in the file.
#include <limits.h>

#include <set>

#include "database_object.h"
#include "record_set.h"
#include "row_index.h"
#include "records_support.h"

namespace records_test {
namespace {

// A row index over a real one whose chosen answers fail.
class FlakyIndex final : public CRowIndex {
public:
    explicit FlakyIndex(CRowIndex* inner) : inner_(inner) {}
    DBRESULT Append(uint32_t address) override {
        return failAppend ? DBE_OUT_OF_MEMORY : inner_->Append(address);
    }
    DBRESULT RemoveAt(int32_t position) override { return inner_->RemoveAt(position); }
    uint32_t GetFirst() override { return inner_->GetFirst(); }
    uint32_t GetLast() override { return inner_->GetLast(); }
    uint32_t GetAt(int32_t position) override {
        return failAt.count(position) ? 0 : inner_->GetAt(position);
    }
    int32_t FindById(uint32_t id) override { return inner_->FindById(id); }
    void Release() override {
        inner_->Release();
        delete this;
    }

    std::set<int32_t> failAt;
    bool failAppend = false;

private:
    ~FlakyIndex() = default;
    CRowIndex* inner_;
};

class RecordSetTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        Create(u"db",
               {{u"t", {{u"name", VALUE_WSTRING}, {u"n", VALUE_INT32}, {u"b", VALUE_BLOB}}}});
        db = Open(u"db");
        set = Set(db);
    }
    void Fill(int count, IRecordSet* into = nullptr) {
        IRecordSet* set = into ? into : this->set;
        for (int k = 0; k < count; ++k) {
            uint32_t id = 0;
            ASSERT_EQ(set->AddNew(&id), DB_OK);
            std::u16string name = u"r" + std::u16string(1, static_cast<char16_t>(u'0' + id % 10));
            CValue n(static_cast<int32_t>(id));
            CValue text(name.c_str());
            ASSERT_EQ(set->SetValue(u"name", &text), DB_OK);
            ASSERT_EQ(set->SetValue(u"n", &n), DB_OK);
            IWriteStream* w = nullptr;
            ASSERT_EQ(set->CreateBlobWrite(u"b", 4, &w), DB_OK);
            ASSERT_EQ(w->Write(&id, 4), DB_OK);
            ASSERT_EQ(w->Release(), DB_OK);
            ASSERT_EQ(set->Update(), DB_OK);
        }
    }
    void Reopen() {
        ReleaseSet(set);
        Close(db);
        db = Open(u"db");
        set = Set(db);
    }
    CDataBaseImplementation* Impl() { return static_cast<CDataBaseImplementation*>(db); }
    CTableDescriptor* Table() { return Impl()->Descriptor()->GetTable(0); }
    uint32_t Id(IRecordSet* s) {
        uint32_t id = 0;
        EXPECT_EQ(s->GetRecordId(&id), DB_OK);
        return id;
    }
    int32_t Position(IRecordSet* s) {
        int32_t p = -2;
        EXPECT_EQ(s->GetPosition(&p), DB_OK);
        return p;
    }
    uint32_t Count(IRecordSet* s) {
        uint32_t n = 0;
        EXPECT_EQ(s->GetRecordCount(&n), DB_OK);
        return n;
    }
    // Installs a flaky index over the table's memory index; the set takes it at its next
    // move.
    FlakyIndex* InstallFlakyIndex() {
        CMemoryRowIndex* memory = new CMemoryRowIndex(Impl()->DataFile(), Table());
        EXPECT_EQ(memory->Init(), DB_OK);
        FlakyIndex* flaky = new FlakyIndex(memory);
        Table()->SetRowIndex(flaky);
        return flaky;
    }
    // Words of the table block as the file holds them now.
    uint32_t TableWord(uint32_t offset) {
        uint32_t v = 0;
        EXPECT_EQ(Impl()->DataFile()->ReadU32(Table()->GetBlockAddress() + offset, &v), DB_OK);
        return v;
    }

    IDataBase* db = nullptr;
    IRecordSet* set = nullptr;
};

TEST_F(RecordSetTest, EmptyTable) {
    EXPECT_EQ(set->MoveFirst(), DBE_END_OF_DATA);
    EXPECT_EQ(set->MoveLast(), DBE_END_OF_DATA);
    EXPECT_EQ(set->MoveNext(), DBE_END_OF_DATA);
    EXPECT_EQ(set->Move(0, STREAM_SEEK_ABSOLUTE), DBE_END_OF_DATA);
    EXPECT_EQ(set->MoveToId(1), DBE_NOT_FOUND);
    EXPECT_EQ(Count(set), 0u);
    EXPECT_EQ(Position(set), -1);
}

// The Move origins on five records, each case from its start position.
TEST_F(RecordSetTest, MoveOrigins) {
    Fill(5);
    struct Case {
        int32_t from, n;
        uint32_t origin;
        DBRESULT result;
        int32_t position; // afterwards
    };
    const Case cases[] = {
        {0, 2, STREAM_SEEK_FROM_END, DB_OK, 2},
        {0, 5, STREAM_SEEK_FROM_END, DBE_INVALID_ARGUMENT, 0},
        {0, 1, STREAM_SEEK_BACKWARD, DBE_INVALID_ARGUMENT, 0},
        {0, 0, STREAM_SEEK_FROM_END, DB_OK, 4},
        {1, 2, STREAM_SEEK_FORWARD, DB_OK, 3},
        {3, 3, STREAM_SEEK_BACKWARD, DB_OK, 0},
        {3, 2, STREAM_SEEK_FORWARD, DBE_END_OF_DATA, 3},
        {2, 4, STREAM_SEEK_ABSOLUTE, DB_OK, 4},
        {2, 5, STREAM_SEEK_ABSOLUTE, DBE_END_OF_DATA, 2},
        {2, -1, STREAM_SEEK_ABSOLUTE, DBE_INVALID_ARGUMENT, 2},
        {2, 0, 4, DBE_INVALID_ARGUMENT, 2},
        {-1, 0, STREAM_SEEK_FORWARD, DB_OK, -1},
        {-1, 1, STREAM_SEEK_FORWARD, DB_OK, 0},
        {-1, -1, STREAM_SEEK_ABSOLUTE, DB_OK, -1},
        // Targets beyond 32 bits: no overflow, the bounds decide.
        {2, INT32_MAX, STREAM_SEEK_FORWARD, DBE_END_OF_DATA, 2},
        {2, INT32_MIN, STREAM_SEEK_FORWARD, DBE_INVALID_ARGUMENT, 2},
        {2, INT32_MIN, STREAM_SEEK_BACKWARD, DBE_END_OF_DATA, 2},
        {2, INT32_MAX, STREAM_SEEK_BACKWARD, DBE_INVALID_ARGUMENT, 2},
        {2, INT32_MIN, STREAM_SEEK_FROM_END, DBE_END_OF_DATA, 2},
        {2, INT32_MAX, STREAM_SEEK_FROM_END, DBE_INVALID_ARGUMENT, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "from " << c.from << " n " << c.n << " origin " << c.origin);
        Reopen();
        if (c.from >= 0) {
            ASSERT_EQ(set->Move(c.from, STREAM_SEEK_ABSOLUTE), DB_OK);
        }
        EXPECT_EQ(set->Move(c.n, c.origin), c.result);
        EXPECT_EQ(Position(set), c.position);
        if (c.position >= 0) {
            EXPECT_EQ(Id(set), static_cast<uint32_t>(c.position + 1));
        }
    }
}

TEST_F(RecordSetTest, AddNewIssuesIds) {
    uint32_t id = 0;
    ASSERT_EQ(set->AddNew(&id), DB_OK);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(Position(set), -1);
    CValue name(u"one");
    ASSERT_EQ(set->SetValue(u"name", &name), DB_OK);
    ASSERT_EQ(set->Update(), DB_OK);
    EXPECT_EQ(Count(set), 1u);
    EXPECT_EQ(Position(set), 0);
    EXPECT_EQ(Id(set), 1u);
    EXPECT_NE(Table()->GetFirstRecord(), 0u);
    EXPECT_EQ(Table()->GetFirstRecord(), Table()->GetLastRecord());
    EXPECT_EQ(TableWord(40), 1u);
    EXPECT_EQ(TableWord(48), Table()->GetLastRecord());
    EXPECT_EQ(TableWord(52), Table()->GetFirstRecord());
    EXPECT_EQ(set->Update(), DBE_WRONG_STATE);

    // A cancelled id is not given out again while the database is open.
    ASSERT_EQ(set->AddNew(&id), DB_OK);
    EXPECT_EQ(id, 2u);
    ASSERT_EQ(set->CancelUpdate(), DB_OK);
    EXPECT_EQ(Position(set), -1);
    EXPECT_EQ(set->CancelUpdate(), DBE_WRONG_STATE);
    ASSERT_EQ(set->AddNew(&id), DB_OK);
    EXPECT_EQ(id, 3u);
    ASSERT_EQ(set->Update(), DB_OK);
    EXPECT_EQ(TableWord(44), 3u);

    // AddNew during an edit: refused, the edit goes on, the counter is unchanged.
    ASSERT_EQ(set->MoveFirst(), DB_OK);
    ASSERT_EQ(set->Edit(), DB_OK);
    id = 0;
    EXPECT_EQ(set->AddNew(&id), DBE_WRONG_STATE);
    EXPECT_EQ(Table()->GetLastRecordId(), 3u);
    EXPECT_EQ(Position(set), -1);
    CValue n(5);
    EXPECT_EQ(set->SetValue(u"n", &n), DB_OK);
    EXPECT_EQ(set->Update(), DB_OK);

    // Delete during AddNew only cancels.
    ASSERT_EQ(set->AddNew(&id), DB_OK);
    EXPECT_EQ(set->Delete(), DB_OK);
    EXPECT_EQ(Count(set), 2u);

    Reopen();
    EXPECT_EQ(Ids(set), (std::vector<uint32_t>{1, 3}));
    ASSERT_EQ(set->AddNew(&id), DB_OK);
    EXPECT_EQ(id, 4u); // the cancelled id 4 never reached the file
    set->CancelUpdate();
}

// Deletes of the only, first, middle and last record, walked again after reopening.
TEST_F(RecordSetTest, DeletesReopenedAndWalked) {
    struct Case {
        const char* name;
        int records;
        uint32_t id;
        std::vector<uint32_t> left;
    };
    const Case cases[] = {{"only", 1, 1, {}},
                          {"first", 4, 1, {2, 3, 4}},
                          {"middle", 4, 3, {1, 2, 4}},
                          {"last", 4, 4, {1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseSet(set);
        Close(db);
        Create(u"db",
               {{u"t", {{u"name", VALUE_WSTRING}, {u"n", VALUE_INT32}, {u"b", VALUE_BLOB}}}});
        db = Open(u"db");
        set = Set(db);
        Fill(c.records);
        ASSERT_EQ(set->MoveToId(c.id), DB_OK);
        ASSERT_EQ(set->Delete(), DB_OK);
        EXPECT_EQ(Position(set), -1);
        EXPECT_EQ(set->Delete(), DBE_WRONG_STATE);
        CValue gone;
        EXPECT_EQ(set->GetValueByIndex(0, &gone), DBE_WRONG_STATE); // its values are freed
        EXPECT_EQ(set->Edit(), DBE_WRONG_STATE);
        EXPECT_EQ(Count(set), c.left.size());
        Reopen();
        EXPECT_EQ(Ids(set), c.left);
        EXPECT_EQ(Count(set), c.left.size());
        EXPECT_EQ(TableWord(40), c.left.size());
        for (size_t k = 0; k < c.left.size(); ++k) {
            ASSERT_EQ(set->MoveToId(c.left[k]), DB_OK);
            EXPECT_EQ(Position(set), static_cast<int32_t>(k));
            EXPECT_EQ(WideValue(set, u"name"),
                      u"r" + std::u16string(1, static_cast<char16_t>(u'0' + c.left[k])));
            uint32_t blob = 0;
            Bytes data = BlobValue(set, 2);
            ASSERT_EQ(data.size(), 4u);
            memcpy(&blob, data.data(), 4);
            EXPECT_EQ(blob, c.left[k]);
        }
        EXPECT_EQ(set->MoveToId(c.id), DBE_NOT_FOUND);
        if (c.left.empty()) {
            EXPECT_EQ(TableWord(48), 0u);
            EXPECT_EQ(TableWord(52), 0u);
            EXPECT_EQ(set->MoveNext(), DBE_END_OF_DATA);
        } else {
            ASSERT_EQ(set->MoveLast(), DB_OK);
            EXPECT_EQ(Id(set), c.left.back());
            EXPECT_EQ(set->MoveNext(), DBE_END_OF_DATA);
            EXPECT_EQ(TableWord(48), Table()->GetLastRecord());
            EXPECT_EQ(TableWord(52), Table()->GetFirstRecord());
        }
    }
}

// Two record sets on one table see each other's additions and deletions.
TEST_F(RecordSetTest, TwoRecordSetsOnOneTable) {
    Fill(3);
    IRecordSet* other = Set(db);
    ASSERT_EQ(set->MoveLast(), DB_OK);
    ASSERT_EQ(other->AddNew(nullptr), DB_OK);
    ASSERT_EQ(other->Update(), DB_OK);
    EXPECT_EQ(Count(set), 4u);
    // The last record of set now has a successor.
    ASSERT_EQ(set->MoveNext(), DB_OK);
    EXPECT_EQ(Id(set), 4u);

    // other deletes the record after the current one of set and reuses its blocks.
    ASSERT_EQ(set->MoveFirst(), DB_OK);
    ASSERT_EQ(other->MoveToId(2), DB_OK);
    ASSERT_EQ(other->Delete(), DB_OK);
    Fill(1, other);
    ASSERT_EQ(set->MoveNext(), DB_OK);
    EXPECT_EQ(Id(set), 3u);
    EXPECT_EQ(Ids(other), (std::vector<uint32_t>{1, 3, 4, 5}));
    EXPECT_EQ(Ids(set), (std::vector<uint32_t>{1, 3, 4, 5}));
}

// Delete follows the record's own next word; a missing previous record changes nothing.
TEST_F(RecordSetTest, DeleteRelinksFromTheRecordItself) {
    Fill(4);
    FlakyIndex* flaky = InstallFlakyIndex();
    flaky->failAt = {2}; // the position after the one deleted
    ASSERT_EQ(set->MoveToId(2), DB_OK);
    ASSERT_EQ(set->Delete(), DB_OK);
    EXPECT_EQ(Ids(set), (std::vector<uint32_t>{1, 3, 4}));

    flaky->failAt = {0}; // the record before the one deleted
    ASSERT_EQ(set->MoveToId(3), DB_OK);
    EXPECT_EQ(set->Delete(), DBE_NOT_FOUND);
    EXPECT_EQ(Position(set), 1);
    EXPECT_EQ(Id(set), 3u);
    EXPECT_EQ(Count(set), 3u);
    flaky->failAt.clear();
    Reopen();
    EXPECT_EQ(Ids(set), (std::vector<uint32_t>{1, 3, 4}));
}

// A record whose values cannot be read is not deleted at all.
TEST_F(RecordSetTest, DeleteReadsTheValuesBeforeUnlinking) {
    Fill(4);
    ASSERT_EQ(set->MoveToId(3), DB_OK);
    uint32_t address = static_cast<CRecordSetImplementation*>(set)->Buffer().RecordAddress();
    ReleaseSet(set);
    Close(db);
    Bytes file = Read(u"db");
    Put32(&file, address + 12, static_cast<uint32_t>(file.size()) + 4000);
    Write(u"db", file);
    db = Open(u"db");
    set = Set(db);
    ASSERT_EQ(set->MoveToId(3), DB_OK);
    EXPECT_NE(set->Delete(), DB_OK);
    EXPECT_EQ(Count(set), 4u);
    EXPECT_EQ(Ids(set), (std::vector<uint32_t>{1, 2, 3, 4}));
    Reopen();
    EXPECT_EQ(Ids(set), (std::vector<uint32_t>{1, 2, 3, 4}));
}

// When the table block cannot be written, the deleted record's blocks stay allocated.
TEST_F(RecordSetTest, DeleteFreesNothingWhenTheTableBlockFails) {
    Fill(4);
    struct Case {
        uint32_t id;
        uint32_t failingWord; // offset in the table block
    };
    for (const Case& c : {Case{4, 40}, Case{1, 52}}) {
        SCOPED_TRACE(c.failingWord);
        dbtest::FaultInjector injector(false);
        dbtest::FaultingManager faulty(Impl()->DataFile(), &injector);
        const uint32_t target = Table()->GetBlockAddress() + c.failingWord;
        injector.SetHook([target](dbtest::ManagerOp op, uint32_t address) -> DBRESULT {
            return op == dbtest::ManagerOp::kWriteU32 && address == target ? 112 : DB_OK;
        });
        CRecordSetImplementation direct(Table(), Impl()->Descriptor(), &faulty);
        ASSERT_EQ(direct.Open(), DB_OK);
        ASSERT_EQ(direct.MoveToId(c.id), DB_OK);
        EXPECT_EQ(direct.Delete(), 112u);
        EXPECT_EQ(injector.Count(dbtest::ManagerOp::kFreeBlock), 0u);
        Table()->SetRowIndex(nullptr);
    }
}

// A row index that cannot cache the new row keeps a valid prefix: Update succeeds once.
TEST_F(RecordSetTest, UpdateSucceedsWhenTheIndexCannotGrow) {
    Fill(3);
    FlakyIndex* flaky = InstallFlakyIndex();
    ASSERT_EQ(set->Move(0, STREAM_SEEK_ABSOLUTE), DB_OK); // the set takes the index
    flaky->failAppend = true;
    ASSERT_EQ(set->AddNew(nullptr), DB_OK);
    EXPECT_EQ(set->Update(), DB_OK);
    EXPECT_EQ(Position(set), 3);
    EXPECT_EQ(Count(set), 4u);
    ASSERT_EQ(set->Move(3, STREAM_SEEK_ABSOLUTE), DB_OK);
    EXPECT_EQ(set->Move(0, STREAM_SEEK_FROM_END), DB_OK);
    EXPECT_EQ(Id(set), 4u);
    EXPECT_EQ(set->MoveToId(4), DB_OK);
    EXPECT_EQ(Ids(set), (std::vector<uint32_t>{1, 2, 3, 4}));
}

// Ids at the top of the 32-bit range: found by id, and no id after 0xFFFFFFFF.
TEST_F(RecordSetTest, IdsAtTheTopOfTheRange) {
    Fill(3);
    std::vector<uint32_t> addresses;
    ASSERT_EQ(set->MoveFirst(), DB_OK);
    do
        addresses.push_back(static_cast<CRecordSetImplementation*>(set)->Buffer().RecordAddress());
    while (set->MoveNext() == DB_OK);
    ReleaseSet(set);
    uint32_t table = Table()->GetBlockAddress();
    Close(db);
    Bytes file = Read(u"db");
    const uint32_t ids[] = {1, 2, 0x80000001u};
    for (int k = 0; k < 3; ++k)
        Put32(&file, addresses[k] + 4, ids[k]);
    Put32(&file, table + 44, 0xFFFFFFFEu);
    Write(u"db", file);
    db = Open(u"db");
    set = Set(db);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(set->MoveToId(ids[k]), DB_OK);
        EXPECT_EQ(Position(set), k);
    }
    EXPECT_EQ(set->MoveToId(0x80000000u), DBE_NOT_FOUND);
    EXPECT_EQ(set->MoveToId(0xFFFFFFFEu), DBE_NOT_FOUND);
    EXPECT_EQ(set->MoveToId(0xFFFFFFFFu), DBE_NOT_FOUND);
    EXPECT_EQ(set->MoveToId(0), DBE_INVALID_ARGUMENT);
    uint32_t id = 0;
    ASSERT_EQ(set->AddNew(&id), DB_OK);
    EXPECT_EQ(id, 0xFFFFFFFFu);
    ASSERT_EQ(set->Update(), DB_OK);
    ASSERT_EQ(set->MoveToId(1), DB_OK);
    ASSERT_EQ(set->MoveToId(0xFFFFFFFFu), DB_OK);
    EXPECT_EQ(Position(set), 3);
    EXPECT_EQ(set->AddNew(&id), DBE_LIMIT_EXCEEDED);
    EXPECT_EQ(Table()->GetLastRecordId(), 0xFFFFFFFFu);
    EXPECT_EQ(set->Edit(), DB_OK); // no new record was begun
    EXPECT_EQ(set->CancelUpdate(), DB_OK);
    Reopen();
    EXPECT_EQ(Ids(set), (std::vector<uint32_t>{1, 2, 0x80000001u, 0xFFFFFFFFu}));
}

// A list whose ids do not increase (a cycle, among others) ends the walk.
TEST_F(RecordSetTest, ACycleInTheListEndsTheWalk) {
    Fill(3);
    ASSERT_EQ(set->MoveLast(), DB_OK);
    uint32_t last = static_cast<CRecordSetImplementation*>(set)->Buffer().RecordAddress();
    ReleaseSet(set);
    Close(db);
    Bytes file = Read(u"db");
    Put32(&file, last, Get32(file, Get32(file, 96) + 52)); // last.next = first
    Write(u"db", file);
    db = Open(u"db");
    set = Set(db);
    ASSERT_EQ(set->MoveFirst(), DB_OK);
    ASSERT_EQ(set->MoveNext(), DB_OK);
    ASSERT_EQ(set->MoveNext(), DB_OK);
    EXPECT_EQ(set->MoveNext(), DBE_NOT_FOUND);
    EXPECT_EQ(Id(set), 3u);
    EXPECT_EQ(set->MoveToId(4), DBE_NOT_FOUND);
    EXPECT_EQ(set->Move(2, STREAM_SEEK_ABSOLUTE), DB_OK);
}

TEST_F(RecordSetTest, FieldsAndArguments) {
    Fill(1);
    ASSERT_EQ(set->MoveFirst(), DB_OK);
    EXPECT_EQ(set->GetFieldCount(), 3u);
    char16_t name[33];
    ASSERT_EQ(set->GetFieldName(1, name), DB_OK);
    EXPECT_EQ(std::u16string(name), u"n");
    uint16_t type = 0;
    ASSERT_EQ(set->GetFieldType(2, &type), DB_OK);
    EXPECT_EQ(type, VALUE_BLOB);
    uint32_t bit = 0;
    ASSERT_EQ(set->GetFieldBit(2, &bit), DB_OK);
    EXPECT_EQ(bit, 4u);
    uint16_t index = 9;
    EXPECT_EQ(set->GetFieldIndex(u"NAME", &index), DB_OK);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(set->GetFieldIndex(u"nam", &index), DBE_NOT_FOUND);
    CValue v;
    EXPECT_EQ(set->GetValue(u"NAME", &v), DBE_NOT_FOUND);
    EXPECT_EQ(set->Reserved(), DBE_NOT_IMPLEMENTED);
    IReadStream* r = nullptr;
    IWriteStream* w = nullptr;
    uint32_t u = 0;
    EXPECT_EQ(set->GetValue(nullptr, &v), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set->SetValue(nullptr, &v), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set->OpenBlobRead(nullptr, &r), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set->CreateBlobWrite(nullptr, 0, &w), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set->GetFieldIndex(nullptr, &index), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set->GetFieldIndex(u"n", nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set->GetFieldName(3, name), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set->GetFieldName(0, nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set->GetFieldType(3, &type), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set->GetFieldBit(3, &bit), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set->GetValueByIndex(3, &v), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set->GetFieldSize(3, &u), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set->GetBlobCRC(3, &u), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set->GetRecordId(nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set->GetRecordTime(nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set->GetPosition(nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set->GetRecordCount(nullptr), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set->CreateBlobWriteByIndex(3, 0, &w), DBE_INVALID_ARGUMENT);
    EXPECT_EQ(set->SetValue(u"missing", &v), DBE_NOT_FOUND);
}

// Names are looked up by their text: one buffer holding one name after another, and more
// names than are remembered, each find their own field every time.
TEST_F(RecordSetTest, FieldNamesFromOneBufferAndManyBuffers) {
    Fill(2);
    ASSERT_EQ(set->MoveFirst(), DB_OK);
    char16_t buffer[8];
    auto Use = [&](const char16_t* text) {
        std::u16string(text).copy(buffer, 7);
        buffer[std::u16string(text).size()] = 0;
        return buffer;
    };
    for (int pass = 0; pass < 3; ++pass) {
        CValue v;
        ASSERT_EQ(set->GetValue(Use(u"n"), &v), DB_OK);
        EXPECT_EQ(v.GetInt32(), 1);
        ASSERT_EQ(set->GetValue(Use(u"name"), &v), DB_OK);
        EXPECT_EQ(std::u16string(v.GetWideString()), u"r1");
        EXPECT_EQ(set->GetValue(Use(u"nam"), &v), DBE_NOT_FOUND);
        EXPECT_EQ(set->GetValue(Use(u"names"), &v), DBE_NOT_FOUND);
        IReadStream* r = nullptr;
        EXPECT_EQ(set->OpenBlobRead(Use(u"n"), &r), DBE_INVALID_ARGUMENT) << "not a BLOB";
        ASSERT_EQ(set->OpenBlobRead(Use(u"b"), &r), DB_OK);
        uint32_t id = 0;
        ASSERT_EQ(r->Read(&id, 4), DB_OK);
        EXPECT_EQ(id, 1u);
        r->Release();
    }
    // Twelve buffers of their own, asked in turn: more than a record set keeps in mind.
    std::vector<std::u16string> names;
    for (int k = 0; k < 12; ++k)
        names.push_back(k % 3 == 0 ? u"name" : k % 3 == 1 ? u"n" : u"x");
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(pass == 0 ? set->MoveFirst() : set->MoveNext(), DB_OK);
        for (const std::u16string& name : names) {
            CValue v;
            DBRESULT r = set->GetValue(name.c_str(), &v);
            if (name == u"x") {
                EXPECT_EQ(r, DBE_NOT_FOUND);
            } else if (name == u"n") {
                ASSERT_EQ(r, DB_OK);
                EXPECT_EQ(v.GetInt32(), pass + 1);
            } else {
                ASSERT_EQ(r, DB_OK);
                EXPECT_EQ(std::u16string(v.GetWideString()), pass ? u"r2" : u"r1");
            }
        }
    }
}

// Every value type read back as written, in both byte orders, with texts whose length
// word reads the same both ways (257 = 0x0101) among them; read again through a database
// opened anew.
TEST_F(RecordsTest, ValuesReadBackInBothByteOrders) {
    const std::string s257(257, 'q');
    const std::u16string w257(257, u'\u0102'), w12 = u"\u0100 Point \u00fc\u4e2d\u0001",
                                               w514(514, u'w');
    struct Row {
        int32_t i;
        std::string s;
        std::u16string w;
        Bytes blob;
    };
    const std::vector<Row> rows = {{0x01020304, "a", u"b", {1, 2, 3}},
                                   {-7, "abc", w12, Bytes(9, 0xEE)},
                                   {0x00010001, s257, w257, {5}},
                                   {257, "", w514, Bytes(257, 7)}};
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "native");
        const std::u16string name = swapped ? u"swapped" : u"native";
        Create(name, {AllTypesTable()});
        if (swapped)
            Write(name, SwapSchemaFile(Read(name)));
        IDataBase* db = Open(name);
        IRecordSet* set = Set(db);
        for (const Row& row : rows)
            AddAllTypes(set, &row.i, row.s.c_str(), row.w.c_str(), &row.blob, nullptr);
        ReleaseSet(set);
        ASSERT_EQ(Close(db), DB_OK);
        for (int pass = 0; pass < 2; ++pass) {
            db = Open(name);
            set = Set(db);
            size_t k = 0;
            for (DBRESULT r = set->MoveFirst(); r == DB_OK; r = set->MoveNext(), ++k) {
                ASSERT_LT(k, rows.size());
                const Row& row = rows[k];
                CValue v;
                ASSERT_EQ(set->GetValue(u"i", &v), DB_OK);
                EXPECT_EQ(v.GetInt32(), row.i);
                ASSERT_EQ(set->GetValue(u"s", &v), DB_OK);
                EXPECT_EQ(std::string(v.GetString()), row.s);
                EXPECT_EQ(WideValue(set, u"w"), row.w);
                EXPECT_EQ(BlobValue(set, 3), row.blob);
                uint32_t size = 0;
                ASSERT_EQ(set->GetFieldSize(2, &size), DB_OK);
                EXPECT_EQ(size, row.w.size());
            }
            EXPECT_EQ(k, rows.size());
            ReleaseSet(set);
            ASSERT_EQ(Close(db), DB_OK);
        }
    }
}

// The library's own manager writes blocks, BLOB headers and the table's list words straight
// into its mapping; those writes must leave the bytes that the ordinary calls leave. The same
// changes are made to two copies of a file, one through the own manager and one through a
// wrapped manager (an injector without faults), in both byte orders: rows with texts short
// and long (past what the mapped writes take), BLOBs open-ended and of fixed size, rows
// deleted and their space taken again, a stored row edited, across many growths of the file.
TEST_F(RecordsTest, OwnManagerWritesTheBytesOfTheOrdinaryCalls) {
    const std::string s300(300, 's');
    const std::u16string w200(200, u'\u0102');
    auto change = [&](const std::u16string& name) {
        IDataBase* db = Open(name);
        IRecordSet* set = Set(db);
        const Bytes blob = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        const uint8_t x[16] = {0x10, 0x20};
        for (int32_t k = 0; k < 150; ++k) {
            const std::string s = k % 7 == 0 ? s300 : k % 5 == 0 ? "" : "s" + std::to_string(k);
            const std::u16string w = k % 11 == 0  ? w200
                                     : k % 3 == 0 ? u""
                                                  : u"Point \u00fc" + std::u16string(k % 9, u'w');
            AddAllTypes(set, &k, s.c_str(), w.c_str(), k % 4 ? &blob : nullptr,
                        k % 2 ? x : nullptr);
        }
        for (uint32_t id : {3u, 4u, 40u, 77u, 150u}) {
            EXPECT_EQ(set->MoveToId(id), DB_OK);
            EXPECT_EQ(set->Delete(), DB_OK);
        }
        for (int32_t k = 0; k < 6; ++k) {
            EXPECT_EQ(set->AddNew(nullptr), DB_OK);
            CValue w(u"again");
            EXPECT_EQ(set->SetValue(u"w", &w), DB_OK);
            IWriteStream* stream = nullptr;
            EXPECT_EQ(set->CreateBlobWrite(u"b", 24, &stream), DB_OK);
            if (stream) {
                EXPECT_EQ(stream->Write(blob.data(), 1 + static_cast<uint32_t>(k)), DB_OK);
                EXPECT_EQ(stream->Release(), DB_OK);
            }
            EXPECT_EQ(set->Update(), DB_OK);
        }
        EXPECT_EQ(set->MoveToId(10), DB_OK);
        EXPECT_EQ(set->Edit(), DB_OK);
        CValue w(u"edited");
        EXPECT_EQ(set->SetValue(u"w", &w), DB_OK);
        EXPECT_EQ(set->Update(), DB_OK);
        ReleaseSet(set);
        EXPECT_EQ(Close(db), DB_OK);
    };
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "native");
        Create(u"start", {AllTypesTable()});
        const Bytes start = swapped ? SwapSchemaFile(Read(u"start")) : Read(u"start");
        // The rows' times come from the clock: a second that ends between the two runs is
        // the only allowed difference, and the runs are made again.
        Bytes own, ordinary;
        for (int attempt = 0; attempt < 3 && (own.empty() || own != ordinary); ++attempt) {
            Write(u"own", start);
            Write(u"ordinary", start);
            change(u"own");
            {
                dbtest::FaultInjector injector;
                change(u"ordinary");
                EXPECT_GT(injector.Calls(), 0u);
            }
            own = Read(u"own");
            ordinary = Read(u"ordinary");
        }
        EXPECT_EQ(dbtest::CheckBlocksAndFreeList(own), "");
        EXPECT_GT(own.size(), 20000u);
        EXPECT_TRUE(own == ordinary);
    }
}

} // namespace
} // namespace records_test
