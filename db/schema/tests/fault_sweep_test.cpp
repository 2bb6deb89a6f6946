// Every write of the database, swept with faults at the stream-manager seam: call 1, 2, 3,
// ... of the stream managers fails (once, or from then on) until the operation meets no
// fault. Each failure must be reported, and the file must stay as it was or hold the
// complete change, with a valid trailer and every byte in a block or a free entry.
#include "dbtest/fault_injector.h"
#include "dbtest/file_layout.h"
#include "records_support.h"

namespace records_test {
namespace {

class FaultSweepTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        WriteRouteFile(NameOf(u"good"), ThreeRoutePoints());
        good_ = Read(u"good");
        ASSERT_EQ(dbtest::CheckBlocksAndFreeList(good_), "");
    }

    // Opens name without the fixture's expectations; null when it does not open.
    IDataBase* TryOpen(const std::u16string& name) {
        IDataBase* db = nullptr;
        return OpenDataBase(storage_, NameOf(name).c_str(), nullptr, &db) ? nullptr : db;
    }
    // The rows of a file as "name|lat" texts; empty when it does not open.
    std::vector<std::string> RowsOf(const std::u16string& name) {
        std::vector<std::string> rows;
        IDataBase* db = TryOpen(name);
        if (!db)
            return rows;
        IRecordSet* set = nullptr;
        if (db->OpenRecordSet(0, DB_RECORDSET_READ, &set) == DB_OK) {
            for (DBRESULT r = set->MoveFirst(); r == DB_OK; r = set->MoveNext()) {
                CValue v;
                std::string row;
                if (set->GetValue(u"name", &v) == DB_OK && v.GetType() == VALUE_WSTRING)
                    for (const char16_t* p = v.GetWideString(); *p; ++p)
                        row += static_cast<char>(*p);
                row += "|" + std::to_string(BlobValue(set, 2).size());
                rows.push_back(row);
            }
            uint32_t count = 0;
            if (set->GetRecordCount(&count) != DB_OK || count != rows.size())
                rows.push_back("row count " + std::to_string(count));
            set->Release();
        }
        db->Close();
        return rows;
    }
    // Every block and free entry apart; space that a failed change took and could not give
    // back is allowed.
    static bool Sound(const Bytes& file) {
        const std::string layout = dbtest::CheckBlocksAndFreeList(file);
        return layout.empty() || layout.find("neither") != std::string::npos;
    }

    // Runs the sweep in both modes: each call failing once, and failing from then on; then
    // the body once without faults, which must leave every byte in a block or a free entry.
    void Sweep(dbtest::FaultSweep sweep, const std::vector<std::string>& rowsBefore) {
        if (!sweep.unchanged && !rowsBefore.empty())
            sweep.unchanged = [this, rowsBefore, file = sweep.file](const Bytes&,
                                                                    const Bytes& after) {
                return Sound(after) && RowsOf(U16(file.filename())) == rowsBefore;
            };
        for (bool fromThenOn : {false, true}) {
            SCOPED_TRACE(fromThenOn ? "from then on" : "once");
            sweep.fromThenOn = fromThenOn;
            const uint32_t runs = dbtest::SweepFaults(&injector_, sweep);
            EXPECT_GT(runs, 3u);
        }
        sweep.prepare();
        EXPECT_EQ(sweep.body(), DB_OK);
        EXPECT_EQ(dbtest::CheckBlocksAndFreeList(Read(U16(sweep.file.filename()))), "");
    }
    const std::vector<std::string> kRows = {"Paris|8", "|8",
                                            "Z\xfc"
                                            "rich|8"};

    // The first failure of a change on an open database and of its Close.
    static DBRESULT CloseAfter(DBRESULT r, IDataBase* db) {
        DBRESULT closed = db->Close();
        return r ? r : closed;
    }

    // Gives the edit begun on set (r: the first failure so far) the name text and a lat BLOB
    // of size bytes (0: open-ended) holding the n bytes at lat, and stores it; a failure
    // cancels the edit. Releases the set, closes db, and answers the first failure.
    static DBRESULT StoreEdit(DBRESULT r, IDataBase* db, IRecordSet* set, const char16_t* text,
                              uint32_t size, const void* lat, uint32_t n) {
        CValue name(text);
        if (!r)
            r = set->SetValue(u"name", &name);
        IWriteStream* w = nullptr;
        if (!r)
            r = set->CreateBlobWrite(u"lat", size, &w);
        if (!r) {
            r = w->Write(lat, n);
            DBRESULT released = w->Release();
            r = r ? r : released;
        }
        if (!r)
            r = set->Update();
        if (set) {
            if (r)
                set->CancelUpdate();
            set->Release();
        }
        return CloseAfter(r, db);
    }

    Bytes good_;
    dbtest::FaultInjector injector_;
};

TEST_F(FaultSweepTest, CreateDataBaseFile) {
    const std::u16string name = NameOf(u"new");
    dbtest::FaultSweep sweep;
    sweep.file = PathOf(u"new");
    sweep.prepare = [&]() { storage_->DeleteFile(name.c_str()); };
    sweep.body = [&]() {
        IDataBaseConstructor* c = nullptr;
        DBRESULT r = CreateDataBaseDescriptor(u"swept", nullptr, &c);
        if (r)
            return r;
        ITableConstructor* table = nullptr;
        r = c->AddTable(u"route", &table);
        for (const FieldSpec& f : RouteTable().fields)
            if (!r)
                r = table->AddField(f.name, f.type, nullptr);
        if (!r)
            r = c->CreateDataBaseFile(storage_, name.c_str(), 1);
        c->Release();
        return r;
    };
    sweep.complete = [&](const Bytes& file) {
        IDataBase* db = TryOpen(u"new");
        uint32_t tables = 0;
        IRecordSet* set = nullptr;
        bool ok = db && db->GetTableCount(&tables) == DB_OK && tables == 1 &&
                  db->OpenRecordSet(0, DB_RECORDSET_READ, &set) == DB_OK &&
                  set->GetFieldCount() == 5;
        if (set)
            set->Release();
        if (db)
            db->Close();
        return ok && Sound(file);
    };
    Sweep(sweep, {});
}

TEST_F(FaultSweepTest, UpdateOfANewRecord) {
    dbtest::FaultSweep sweep;
    sweep.file = PathOf(u"route");
    sweep.prepare = [&]() { Write(u"route", good_); };
    sweep.body = [&]() {
        IDataBase* db = TryOpen(u"route");
        if (!db)
            return DBE_NOT_FOUND;
        IRecordSet* set = nullptr;
        DBRESULT r = db->OpenRecordSet(0, DB_RECORDSET_READ_WRITE, &set);
        if (!r)
            r = set->AddNew(nullptr);
        const double lat = 59.9139;
        return StoreEdit(r, db, set, u"Oslo", 0, &lat, 8);
    };
    sweep.complete = [&](const Bytes& file) {
        return RowsOf(u"route") == std::vector<std::string>({"Paris|8", "|8",
                                                             "Z\xfc"
                                                             "rich|8",
                                                             "Oslo|8"}) &&
               Sound(file);
    };
    Sweep(sweep, kRows);
}

TEST_F(FaultSweepTest, UpdateOfAStoredRecord) {
    dbtest::FaultSweep sweep;
    sweep.file = PathOf(u"route");
    sweep.prepare = [&]() { Write(u"route", good_); };
    sweep.body = [&]() {
        IDataBase* db = TryOpen(u"route");
        if (!db)
            return DBE_NOT_FOUND;
        IRecordSet* set = nullptr;
        DBRESULT r = db->OpenRecordSet(0, DB_RECORDSET_READ_WRITE, &set);
        if (!r)
            r = set->MoveFirst();
        if (!r)
            r = set->Edit();
        const double lat[2] = {45.764, 4.8357};
        return StoreEdit(r, db, set, u"Lyon", 16, lat, 16);
    };
    sweep.complete = [&](const Bytes& file) {
        return RowsOf(u"route") == std::vector<std::string>({"Lyon|16", "|8",
                                                             "Z\xfc"
                                                             "rich|8"}) &&
               Sound(file);
    };
    Sweep(sweep, kRows);
}

TEST_F(FaultSweepTest, Delete) {
    for (int32_t position : {0, 1, 2}) {
        SCOPED_TRACE(position);
        dbtest::FaultSweep sweep;
        sweep.file = PathOf(u"route");
        sweep.prepare = [&]() { Write(u"route", good_); };
        sweep.body = [&]() {
            IDataBase* db = TryOpen(u"route");
            if (!db)
                return DBE_NOT_FOUND;
            IRecordSet* set = nullptr;
            DBRESULT r = db->OpenRecordSet(0, DB_RECORDSET_READ_WRITE, &set);
            if (!r)
                r = set->Move(position, STREAM_SEEK_ABSOLUTE);
            if (!r)
                r = set->Delete();
            if (set)
                set->Release();
            return CloseAfter(r, db);
        };
        sweep.complete = [&](const Bytes& file) {
            std::vector<std::string> rows = {"Paris|8", "|8",
                                             "Z\xfc"
                                             "rich|8"};
            rows.erase(rows.begin() + position);
            return RowsOf(u"route") == rows && Sound(file);
        };
        Sweep(sweep, kRows);
    }
}

TEST_F(FaultSweepTest, CopyDataBase) {
    const std::u16string copy = NameOf(u"copy");
    dbtest::FaultSweep sweep;
    sweep.file = PathOf(u"copy");
    sweep.prepare = [&]() {
        Write(u"route", good_);
        storage_->DeleteFile(copy.c_str());
    };
    sweep.body = [&]() {
        IDataBase* db = TryOpen(u"route");
        if (!db)
            return DBE_NOT_FOUND;
        DBRESULT r = CloseAfter(db->CopyDataBase(nullptr, copy.c_str()), db);
        EXPECT_TRUE(Read(u"route") == good_) << "the source changed";
        return r;
    };
    sweep.complete = [&](const Bytes& file) {
        return RowsOf(u"copy") == std::vector<std::string>({"Paris|8", "|8",
                                                            "Z\xfc"
                                                            "rich|8"}) &&
               Sound(file);
    };
    Sweep(sweep, {});
}

TEST_F(FaultSweepTest, CloseAfterAChange) {
    dbtest::FaultSweep sweep;
    sweep.file = PathOf(u"route");
    sweep.prepare = [&]() { Write(u"route", good_); };
    sweep.body = [&]() {
        IDataBase* db = TryOpen(u"route");
        if (!db)
            return DBE_NOT_FOUND;
        IAttributesCollection* attributes = nullptr;
        DBRESULT r = db->GetAttributes(&attributes);
        CValue v(7);
        if (!r)
            r = attributes->SetValue(u"seven", &v);
        return CloseAfter(r, db);
    };
    sweep.complete = [&](const Bytes& file) {
        IDataBase* db = TryOpen(u"route");
        if (!db)
            return false;
        IAttributesCollection* attributes = nullptr;
        CValue v;
        bool ok = db->GetAttributes(&attributes) == DB_OK &&
                  attributes->GetValue(u"seven", &v) == DB_OK && v.GetType() == VALUE_INT32 &&
                  v.GetInt32() == 7;
        db->Close();
        return ok && Sound(file);
    };
    sweep.unchanged = [this](const Bytes&, const Bytes& after) {
        IDataBase* db = TryOpen(u"route");
        if (!db)
            return false;
        IAttributesCollection* attributes = nullptr;
        bool ok = db->GetAttributes(&attributes) == DB_OK && attributes->GetCount() == 0;
        db->Close();
        return ok && Sound(after) && RowsOf(u"route") == kRows;
    };
    Sweep(sweep, kRows);
}

} // namespace
} // namespace records_test
