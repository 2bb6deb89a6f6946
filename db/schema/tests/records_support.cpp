#include "records_support.h"

#include <stdio.h>
#include <string.h>

namespace records_test {

namespace fs = std::filesystem;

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

// ---------------------------------------------------------------------------------------

void RecordsTest::SetUp() {
    dir_ = folder_.Path();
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
