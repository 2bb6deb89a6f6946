#include "damaged_walk.h"

namespace {

using Hook = std::function<void()>;

void After(const Hook& hook) {
    if (hook)
        hook();
}

// Bounds of the walk itself, so that only the library could make it run long.
constexpr uint32_t kMaxTables = 64;
constexpr uint32_t kMaxRecords = 4096;
constexpr int32_t kMaxAttributes = 256;
constexpr uint32_t kMaxProbes = 48;

void ReadAll(IReadStream* stream, DamagedWalkStats* stats) {
    uint8_t chunk[512];
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t rounds = 0; rounds < 1u << 20; ++rounds) {
        uint32_t left = stream->GetRemaining();
        if (left == 0)
            break;
        uint32_t n = left < sizeof(chunk) ? left : static_cast<uint32_t>(sizeof(chunk));
        DBRESULT r = stream->Read(chunk, n);
        stats->Fold(r);
        if (r)
            break;
        crc = UpdateCRC32(chunk, n, crc);
        stats->blobBytes += n;
    }
    stats->Fold(static_cast<uint32_t>(stream->GetByte()));
    stats->Fold(crc);
}

void UseValue(const CValue& v, DamagedWalkStats* stats) {
    uint32_t sink = v.GetType() | static_cast<uint32_t>(v.GetFlags()) << 16;
    switch (v.GetType()) {
    case VALUE_INT32:
        sink = sink * 31 + static_cast<uint32_t>(v.GetInt32());
        break;
    case VALUE_STRING:
        for (const char* p = v.GetString(); p && *p; ++p)
            sink = sink * 31 + static_cast<uint8_t>(*p);
        break;
    case VALUE_WSTRING:
        for (const char16_t* p = v.GetWideString(); p && *p; ++p)
            sink = sink * 31 + *p;
        break;
    case VALUE_BINARY16:
        for (int i = 0; i < 16; ++i)
            sink = sink * 31 + v.GetBinary16()[i];
        break;
    case VALUE_BLOB:
        sink = sink * 31 + v.GetBlobAddress();
        break;
    default:
        break;
    }
    stats->Fold(sink);
}

void UseRecord(IRecordSet* set, DamagedWalkStats* stats) {
    uint32_t id = 0, time = 0;
    stats->Fold(set->GetRecordId(&id));
    stats->Fold(set->GetRecordTime(&time));
    int32_t position = 0;
    stats->Fold(set->GetPosition(&position));
    stats->Fold(id);
    stats->Fold(static_cast<uint32_t>(position));
    uint32_t fields = set->GetFieldCount();
    for (uint32_t f = 0; f < fields && f < 40; ++f) {
        uint16_t field = static_cast<uint16_t>(f);
        CValue v;
        DBRESULT r = set->GetValueByIndex(field, &v);
        stats->Fold(r);
        if (r == DB_OK)
            UseValue(v, stats);
        uint32_t size = 0, crc = 0;
        stats->Fold(set->GetFieldSize(field, &size));
        stats->Fold(set->GetBlobCRC(field, &crc));
        stats->Fold(size);
        stats->Fold(crc);
        IReadStream* stream = nullptr;
        r = set->OpenBlobReadByIndex(field, &stream);
        stats->Fold(r);
        if (r == DB_OK && stream) {
            stats->Fold(stream->GetRemaining());
            ReadAll(stream, stats);
            stream->Release();
        }
    }
    ++stats->records;
}

void WalkTable(IRecordSet* set, DamagedWalkStats* stats, uint32_t* ids, uint32_t* idCount) {
    uint32_t fields = set->GetFieldCount();
    for (uint32_t f = 0; f < fields && f < 40; ++f) {
        char16_t name[33];
        uint16_t type = 0, index = 0;
        uint32_t bit = 0;
        if (set->GetFieldName(static_cast<uint16_t>(f), name) == DB_OK)
            set->GetFieldIndex(name, &index);
        set->GetFieldType(static_cast<uint16_t>(f), &type);
        set->GetFieldBit(static_cast<uint16_t>(f), &bit);
    }
    uint32_t count = 0;
    set->GetRecordCount(&count);
    stats->Fold(count);
    uint32_t walked = 0;
    DBRESULT r = set->MoveFirst();
    for (; r == DB_OK && walked < kMaxRecords; r = set->MoveNext()) {
        UseRecord(set, stats);
        uint32_t id = 0;
        if (set->GetRecordId(&id) == DB_OK && *idCount < kMaxProbes)
            ids[(*idCount)++] = id;
        ++walked;
    }
    stats->Fold(r);
    for (uint32_t k = 0; k < kMaxProbes && k <= count; ++k) {
        r = set->Move(static_cast<int32_t>(k), STREAM_SEEK_ABSOLUTE);
        stats->Fold(r);
        if (r == DB_OK)
            UseRecord(set, stats);
    }
    const int32_t far[] = {INT32_MAX, INT32_MIN, -1, static_cast<int32_t>(count), 1};
    for (int32_t n : far)
        for (uint32_t origin = 0; origin < 5; ++origin)
            stats->Fold(set->Move(n, origin));
    r = set->MoveLast();
    stats->Fold(r);
    if (r == DB_OK)
        UseRecord(set, stats);
    stats->Fold(set->MoveNext());
    for (uint32_t k = 0; k < *idCount; ++k) {
        r = set->MoveToId(ids[k]);
        stats->Fold(r);
        if (r == DB_OK)
            UseRecord(set, stats);
        stats->Fold(set->MoveToId(ids[k] + 1));
    }
    stats->Fold(set->MoveToId(0xFFFFFFFFu));
    stats->Fold(set->MoveToId(count));
}

void Change(IRecordSet* set, const Hook& afterChange) {
    uint32_t fields = set->GetFieldCount();
    auto fill = [&]() {
        for (uint32_t f = 0; f < fields && f < 40; ++f) {
            uint16_t field = static_cast<uint16_t>(f);
            uint16_t type = 0;
            set->GetFieldType(field, &type);
            CValue v;
            uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
            switch (type) {
            case VALUE_INT32:
                v.SetInt32(77);
                break;
            case VALUE_STRING:
                v.SetString("damaged", VALUE_TEXT_OWN_LENGTH);
                break;
            case VALUE_WSTRING:
                v.SetWideString(u"damaged", VALUE_TEXT_OWN_LENGTH);
                break;
            case VALUE_BINARY16:
                v.SetBinary16(bytes);
                break;
            case VALUE_BLOB: {
                IWriteStream* w = nullptr;
                if (set->CreateBlobWriteByIndex(field, f % 2 ? 8 : 0, &w) == DB_OK && w) {
                    w->Write(bytes, 8);
                    w->Release();
                }
                continue;
            }
            default:
                continue;
            }
            set->SetValueByIndex(field, &v);
        }
    };
    if (set->AddNew(nullptr) == DB_OK) {
        fill();
        if (set->Update())
            set->CancelUpdate();
        After(afterChange);
    }
    if (set->MoveFirst() == DB_OK && set->Edit() == DB_OK) {
        fill();
        CValue empty;
        set->SetValueByIndex(0, &empty);
        if (set->Update())
            set->CancelUpdate();
        After(afterChange);
    }
    if (set->Move(1, STREAM_SEEK_ABSOLUTE) == DB_OK) {
        set->Delete();
        After(afterChange);
    }
    if (set->MoveLast() == DB_OK) {
        set->Delete();
        After(afterChange);
    }
    if (set->MoveFirst() == DB_OK) {
        set->Delete();
        After(afterChange);
    }
    if (set->AddNew(nullptr) == DB_OK) {
        fill();
        if (set->Update())
            set->CancelUpdate();
        After(afterChange);
    }
}

void Walk(IDataBase* db, bool change, DamagedWalkStats* stats, const Hook& afterChange) {
    char16_t name[65];
    uint8_t id[16];
    uint32_t time = 0;
    db->GetName(name);
    db->GetId(id);
    db->GetModificationTime(&time);
    IAttributesCollection* attributes = nullptr;
    if (db->GetAttributes(&attributes) == DB_OK && attributes) {
        int32_t n = attributes->GetCount();
        for (int32_t i = 0; i < n && i < kMaxAttributes; ++i) {
            const char16_t* attributeName = attributes->GetName(static_cast<uint32_t>(i));
            CValue v;
            if (attributes->GetValueByIndex(static_cast<uint32_t>(i), &v) == DB_OK)
                UseValue(v, stats);
            if (attributeName) {
                CValue byName;
                attributes->GetValue(attributeName, &byName);
            }
        }
        if (change) {
            CValue v(5);
            attributes->SetValue(u"walked", &v);
            After(afterChange);
            CValue text(u"damaged text");
            attributes->SetValue(u"walked", &text);
            After(afterChange);
            if (n > 0) {
                const char16_t* first = attributes->GetName(0);
                if (first) {
                    char16_t copy[40] = {};
                    for (int i = 0; i < 39 && first[i]; ++i)
                        copy[i] = first[i];
                    attributes->Remove(copy);
                    After(afterChange);
                }
            }
        }
    }
    uint32_t tables = 0;
    db->GetTableCount(&tables);
    for (uint32_t t = 0; t < tables && t < kMaxTables; ++t) {
        char16_t tableName[33];
        uint32_t tableId = 0;
        db->GetTableName(t, tableName);
        db->GetTableId(t, &tableId);
        IRecordSet* set = nullptr;
        if (db->OpenRecordSet(t, DB_RECORDSET_READ_WRITE, &set) || !set)
            continue;
        uint32_t ids[kMaxProbes];
        uint32_t idCount = 0;
        WalkTable(set, stats, ids, &idCount);
        if (change) {
            Change(set, afterChange);
            idCount = 0;
            WalkTable(set, stats, ids, &idCount);
        }
        set->Release();
        IRecordSet* byName = nullptr;
        if (db->OpenRecordSetByName(tableName, 1, &byName) == DB_OK)
            byName->Release();
    }
    IRecordSet* none = nullptr;
    db->OpenRecordSet(tables, 1, &none);
}

} // namespace

void WalkDamagedDataBase(IDBStorage* storage, const char16_t* name, bool change,
                         const char16_t* copyName, DamagedWalkStats* stats,
                         const std::function<void()>& afterChange) {
    IDataBase* db = nullptr;
    if (OpenDataBase(storage, name, storage, &db) || !db)
        return;
    ++stats->opened;
    Walk(db, change, stats, afterChange);
    if (change && copyName) {
        storage->DeleteFile(copyName);
        DBRESULT copied = db->CopyDataBase(nullptr, copyName);
        After(afterChange);
        if (copied == DB_OK) {
            IDataBase* copy = nullptr;
            if (OpenDataBase(storage, copyName, nullptr, &copy) == DB_OK && copy) {
                ++stats->opened;
                Walk(copy, false, stats, nullptr);
                copy->Close();
            }
        }
        storage->DeleteFile(copyName);
    }
    db->Close();
    After(afterChange);
}
