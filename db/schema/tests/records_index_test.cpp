// Row indexes: positions and ids to record addresses, with gaps in the ids, a partly filled
// cache, the slow index's remembered positions, and the choice between the two.
#include "database_object.h"
#include "record_set.h"
#include "row_index.h"
#include "records_support.h"

namespace records_test {
namespace {

class RowIndexTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        Create(u"db", {{u"t", {{u"n", VALUE_INT32}}}});
        db = Open(u"db");
        set = Set(db);
    }
    void TearDown() override {
        SetRowIndexReservationLimit(0);
        RecordsTest::TearDown();
    }
    void Fill(int count) {
        for (int k = 0; k < count; ++k) {
            ASSERT_EQ(set->AddNew(nullptr), DB_OK);
            ASSERT_EQ(set->Update(), DB_OK);
        }
    }
    void DeleteIds(std::initializer_list<uint32_t> ids) {
        for (uint32_t id : ids) {
            ASSERT_EQ(set->MoveToId(id), DB_OK);
            ASSERT_EQ(set->Delete(), DB_OK);
        }
    }
    // The record addresses in list order.
    std::vector<uint32_t> Addresses() {
        std::vector<uint32_t> a;
        for (DBRESULT r = set->MoveFirst(); r == DB_OK; r = set->MoveNext())
            a.push_back(static_cast<CRecordSetImplementation*>(set)->Buffer().RecordAddress());
        return a;
    }
    CDataBaseImplementation* Impl() { return static_cast<CDataBaseImplementation*>(db); }
    IStreamManager* Manager() { return Impl()->DataFile(); }
    CTableDescriptor* Table() { return Impl()->Descriptor()->GetTable(0); }

    IDataBase* db = nullptr;
    IRecordSet* set = nullptr;
};

TEST_F(RowIndexTest, FindByIdWithGapsInTheIds) {
    Fill(9);
    DeleteIds({3, 5, 6, 8}); // ids 1, 2, 4, 7, 9 remain
    const std::vector<uint32_t> addresses = Addresses();
    ASSERT_EQ(addresses.size(), 5u);
    Table()->SetRowIndex(nullptr);
    const std::pair<uint32_t, int32_t> expected[] = {{1, 0},  {2, 1},   {3, -1}, {4, 2},
                                                     {5, -1}, {6, -1},  {7, 3},  {8, -1},
                                                     {9, 4},  {10, -1}, {0, -1}};
    for (bool slow : {false, true}) {
        SCOPED_TRACE(slow ? "slow index" : "memory index");
        CRowIndex* index;
        if (slow) {
            index = new CSlowRowIndex(Manager(), Table());
        } else {
            CMemoryRowIndex* memory = new CMemoryRowIndex(Manager(), Table());
            ASSERT_EQ(memory->Init(), DB_OK);
            index = memory;
        }
        for (int32_t k = 0; k < 5; ++k)
            EXPECT_EQ(index->GetAt(k), addresses[static_cast<size_t>(k)]);
        EXPECT_EQ(index->GetAt(5), 0u);
        EXPECT_EQ(index->GetAt(-1), 0u);
        for (const auto& e : expected)
            EXPECT_EQ(index->FindById(e.first), e.second) << e.first;
        EXPECT_EQ(index->GetFirst(), addresses.front());
        EXPECT_EQ(index->GetLast(), addresses.back());
        index->Release();
    }
    // The interpolation search probes position 2 (the midpoint), then position 3.
    dbtest::FaultInjector injector(false);
    dbtest::FaultingManager counting(Manager(), &injector);
    CMemoryRowIndex* memory = new CMemoryRowIndex(&counting, Table());
    ASSERT_EQ(memory->Init(), DB_OK);
    memory->GetAt(4);
    const uint32_t before = injector.Count(dbtest::ManagerOp::kReadU32);
    EXPECT_EQ(memory->FindById(7), 3);
    EXPECT_EQ(injector.Count(dbtest::ManagerOp::kReadU32) - before, 2u);
    memory->Release();
}

// A record appended while only part of the list is cached leaves the cache as it is; the
// walk reaches the record later.
TEST_F(RowIndexTest, MemoryIndexAppendWithAPartialCache) {
    Fill(10);
    Table()->SetRowIndex(nullptr);
    CMemoryRowIndex* memory = new CMemoryRowIndex(Manager(), Table());
    ASSERT_EQ(memory->Init(), DB_OK);
    ASSERT_NE(memory->GetAt(2), 0u);
    EXPECT_EQ(memory->CachedCount(), 3);
    Fill(1);
    const uint32_t added = Table()->GetLastRecord();
    EXPECT_EQ(memory->Append(added), DB_OK);
    EXPECT_EQ(memory->CachedCount(), 3);
    EXPECT_EQ(memory->GetAt(10), added);
    EXPECT_EQ(memory->CachedCount(), 11);
    // With the whole list cached, Append caches the new record.
    Fill(1);
    EXPECT_EQ(memory->Append(Table()->GetLastRecord()), DB_OK);
    EXPECT_EQ(memory->CachedCount(), 12);
    EXPECT_EQ(memory->FindById(12), 11);
    memory->Release();
}

TEST_F(RowIndexTest, SlowIndexRemembersTwoPositions) {
    Fill(4);
    const std::vector<uint32_t> addresses = Addresses();
    CSlowRowIndex* slow = new CSlowRowIndex(Manager(), Table());
    EXPECT_EQ(slow->FurthestPosition(), 0);
    EXPECT_EQ(slow->GetAt(-1), 0u);
    EXPECT_EQ(slow->GetAt(2), addresses[2]);
    EXPECT_EQ(slow->FurthestPosition(), 2);
    EXPECT_EQ(slow->GetAt(4), 0u); // past the end: nothing remembered
    EXPECT_EQ(slow->FurthestPosition(), 2);
    EXPECT_EQ(slow->LastPosition(), 2);
    Fill(1);
    EXPECT_EQ(slow->GetAt(4), Table()->GetLastRecord());
    EXPECT_EQ(slow->GetAt(1), addresses[1]);
    EXPECT_EQ(slow->LastPosition(), 1);
    EXPECT_EQ(slow->FurthestPosition(), 4);
    // Removing the position both pairs name forgets it.
    slow->Release();
    slow = new CSlowRowIndex(Manager(), Table());
    EXPECT_EQ(slow->GetAt(4), Table()->GetLastRecord());
    EXPECT_EQ(slow->LastPosition(), 4);
    EXPECT_EQ(slow->RemoveAt(4), DB_OK);
    EXPECT_EQ(slow->LastPosition(), -1);
    EXPECT_EQ(slow->FurthestPosition(), -1);
    EXPECT_EQ(slow->GetAt(0), addresses[0]);
    // Positions above a removed one move down with their records.
    EXPECT_EQ(slow->GetAt(3), addresses[3]);
    EXPECT_EQ(slow->RemoveAt(1), DB_OK);
    EXPECT_EQ(slow->FurthestPosition(), 2);
    slow->Release();
}

// A cache that cannot be reserved gives a slow index, kept for the table; record sets work
// on it as on the other.
TEST_F(RowIndexTest, SlowIndexWhenTheCacheCannotBeReserved) {
    Fill(5);
    ReleaseSet(set);
    Close(db);
    SetRowIndexReservationLimit(2);
    db = Open(u"db");
    set = Set(db);
    CRowIndex* index = nullptr;
    ASSERT_EQ(Table()->GetRowIndex(Manager(), &index), DB_OK);
    EXPECT_NE(dynamic_cast<CSlowRowIndex*>(index), nullptr);
    CRowIndex* again = nullptr;
    ASSERT_EQ(Table()->GetRowIndex(nullptr, &again), DB_OK);
    EXPECT_EQ(again, index);
    DeleteIds({2, 4});
    EXPECT_EQ(Ids(set), (std::vector<uint32_t>{1, 3, 5}));
    ASSERT_EQ(set->Move(1, STREAM_SEEK_ABSOLUTE), DB_OK);
    uint32_t id = 0;
    set->GetRecordId(&id);
    EXPECT_EQ(id, 3u);
    ASSERT_EQ(set->MoveToId(5), DB_OK);
    EXPECT_EQ(set->MoveToId(4), DBE_NOT_FOUND);
    EXPECT_EQ(set->Move(3, STREAM_SEEK_ABSOLUTE), DBE_END_OF_DATA);
}

// A damaged row count reserves no more than the file can hold.
TEST_F(RowIndexTest, DamagedRowCountIsBoundedByTheFile) {
    Fill(3);
    ReleaseSet(set);
    const uint32_t table = Table()->GetBlockAddress();
    Close(db);
    const Bytes good = Read(u"db");
    for (uint32_t count : {0x3FFFFFFFu, 0x7FFFFFFFu, 0xFFFFFFF0u}) {
        SCOPED_TRACE(count);
        Bytes file = good;
        Put32(&file, table + 40, count);
        Write(u"db", file);
        db = Open(u"db");
        set = Set(db);
        CRowIndex* index = nullptr;
        ASSERT_EQ(Table()->GetRowIndex(Manager(), &index), DB_OK);
        CMemoryRowIndex* memory = dynamic_cast<CMemoryRowIndex*>(index);
        ASSERT_NE(memory, nullptr);
        EXPECT_LE(static_cast<size_t>(memory->GetCapacity()), file.size() / 20);
        EXPECT_EQ(set->Move(3, STREAM_SEEK_ABSOLUTE), DBE_END_OF_DATA);
        EXPECT_EQ(set->MoveToId(3), DB_OK);
        EXPECT_EQ(set->MoveToId(7), DBE_NOT_FOUND);
        EXPECT_EQ(set->Move(0, STREAM_SEEK_FROM_END), DBE_END_OF_DATA);
        EXPECT_EQ(set->MoveLast(), DB_OK);
        ReleaseSet(set);
        Close(db);
    }
}

} // namespace
} // namespace records_test
