// Field, table and database descriptors and their blocks.
#include <string.h>

#include <new>

#include "quarnel/descriptors.h"
#include "schema_internal.h"

// ---------------------------------------------------------------------------------------
// CFieldDescriptor
// ---------------------------------------------------------------------------------------

CFieldDescriptor::CFieldDescriptor() : fieldBit_(0), type_(VALUE_EMPTY) {
    name_[0] = 0;
}

DBRESULT CFieldDescriptor::FreeStorage(IStreamManager*) {
    return DBE_NOT_IMPLEMENTED;
}

DBRESULT CFieldDescriptor::Load(IStreamManager* manager, uint32_t* address) {
    StreamHolder holder;
    DBRESULT r = LoadHead(manager, address, kBlockSize, name_, kNameLength, &holder);
    if (r)
        return r;
    uint16_t type = 0;
    uint16_t reserved = 0;
    uint32_t bit = 0;
    uint32_t word = 0;
    r = holder.ReadU16(&type);
    if (!r)
        r = holder.ReadU16(&reserved);
    if (!r)
        r = holder.ReadU32(&bit);
    if (!r)
        r = holder.ReadU32(&word);
    if (r)
        return r;
    type_ = type;
    fieldBit_ = bit;
    return default_.Load(manager, word, type);
}

DBRESULT CFieldDescriptor::Save(IStreamManager* manager, uint32_t* address) {
    if (!manager)
        return DBE_INVALID_ARGUMENT;
    StreamHolder holder;
    uint32_t block = 0;
    DBRESULT r = manager->CreateStream(kBlockSize, &block, holder.WriteTarget());
    if (r)
        return r;
    blockAddress_ = block;
    r = holder.WriteU32(0);
    if (!r)
        r = holder.WriteName(name_, kNameLength);
    if (!r)
        r = holder.WriteU16(type_);
    if (!r)
        r = holder.WriteU16(0);
    if (!r)
        r = holder.WriteU32(fieldBit_);
    if (r)
        return r;
    // A string or 16-byte default gets its own block, right after the field block.
    uint32_t word = 0;
    r = default_.Store(manager, &word);
    if (r)
        return r;
    r = holder.WriteU32(word);
    if (r)
        return r;
    if (address)
        *address = block;
    return DB_OK;
}

DBRESULT CFieldDescriptor::SetName(const char16_t* name) {
    if (!name)
        return DBE_INVALID_ARGUMENT;
    CopyName(name_, name, kNameLength);
    return DB_OK;
}

DBRESULT CFieldDescriptor::SetType(uint16_t type) {
    // A field of a type that values cannot hold could never be read back.
    if (!IsValueType(type))
        return DBE_INVALID_ARGUMENT;
    type_ = type;
    default_.InitAsType(type);
    return DB_OK;
}

DBRESULT CFieldDescriptor::SetDefault(const CValue* v) {
    if (!v)
        return DBE_INVALID_ARGUMENT;
    if (v->GetType() != type_)
        return DBE_WRONG_STATE;
    // A BLOB default would name a block of some other file.
    if (type_ == VALUE_BLOB)
        return DBE_UNSUPPORTED;
    return v->Copy(&default_);
}

DBRESULT CFieldDescriptor::GetDefault(CValue* out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    return default_.Copy(out);
}

// ---------------------------------------------------------------------------------------
// CTableDescriptor
// ---------------------------------------------------------------------------------------

CTableDescriptor::CTableDescriptor()
    : tableId_(0), modificationTime_(0), rowCount_(0), lastRecordId_(0), firstRecord_(0),
      lastRecord_(0), rowIndex_(nullptr) {
    name_[0] = 0;
}

CTableDescriptor::~CTableDescriptor() {
    if (rowIndex_)
        rowIndex_->Release();
}

void CTableDescriptor::SetRowIndex(CRowIndex* index) {
    if (rowIndex_ && rowIndex_ != index)
        rowIndex_->Release();
    rowIndex_ = index;
}

DBRESULT CTableDescriptor::FreeStorage(IStreamManager*) {
    return DBE_NOT_IMPLEMENTED;
}

DBRESULT CTableDescriptor::Load(IStreamManager* manager, uint32_t* address) {
    StreamHolder holder;
    DBRESULT r = LoadHead(manager, address, kBlockSize, name_, kNameLength, &holder);
    if (!r)
        r = holder.ReadU32(&modificationTime_);
    if (!r)
        r = holder.ReadU32(&rowCount_);
    if (!r)
        r = holder.ReadU32(&lastRecordId_);
    if (!r)
        r = holder.ReadU32(&lastRecord_);
    if (!r)
        r = holder.ReadU32(&firstRecord_);
    if (!r)
        r = holder.ReadU32(&tableId_);
    if (r)
        return r;
    if (tableId_ == 0)
        tableId_ = blockAddress_;
    uint32_t firstField = 0;
    r = holder.ReadU32(&firstField);
    if (r)
        return r;
    return LoadFieldList(&fields_, manager, firstField);
}

DBRESULT CTableDescriptor::Save(IStreamManager* manager, uint32_t* address) {
    if (!manager)
        return DBE_INVALID_ARGUMENT;
    StreamHolder holder;
    uint32_t block = 0;
    DBRESULT r = manager->CreateStream(kBlockSize, &block, holder.WriteTarget());
    if (r)
        return r;
    blockAddress_ = block;
    const uint32_t now = CurrentTime();
    r = holder.WriteU32(0);
    if (!r)
        r = holder.WriteName(name_, kNameLength);
    if (!r)
        r = holder.WriteU32(now);
    for (int i = 0; i < 4 && !r; ++i)
        r = holder.WriteU32(0);
    if (!r)
        r = holder.WriteU32(tableId_);
    if (r)
        return r;
    uint32_t firstField = 0;
    r = SaveItemList(&fields_, manager, &firstField);
    if (r)
        return r;
    r = holder.WriteU32(firstField);
    if (r)
        return r;
    modificationTime_ = now;
    rowCount_ = 0;
    lastRecordId_ = 0;
    firstRecord_ = 0;
    lastRecord_ = 0;
    if (address)
        *address = block;
    return DB_OK;
}

DBRESULT CTableDescriptor::SetName(const char16_t* name) {
    if (!name)
        return DBE_INVALID_ARGUMENT;
    CopyName(name_, name, kNameLength);
    return DB_OK;
}

int32_t CTableDescriptor::FindField(const char16_t* name) const {
    if (!name)
        return -1;
    for (int32_t i = 0; i < fields_.GetCount(); ++i) {
        if (WideStringEquals(GetField(i)->GetName(), name))
            return i;
    }
    return -1;
}

DBRESULT CTableDescriptor::AddField(const char16_t* name, uint16_t type, IFieldConstructor** out) {
    if (out)
        *out = nullptr;
    if (!name || name[0] == 0)
        return DBE_INVALID_ARGUMENT;
    if (!IsValueType(type))
        return DBE_INVALID_ARGUMENT;
    if (FindField(name) >= 0)
        return DBE_DUPLICATE_NAME;
    const int32_t count = fields_.GetCount();
    const uint32_t bit = count == 0 ? 1u : GetField(count - 1)->GetFieldBit() << 1;
    if (bit == 0 || count >= DB_MAX_FIELDS)
        return DBE_LIMIT_EXCEEDED;

    CFieldDescriptor* field = new (std::nothrow) CFieldDescriptor();
    if (!field)
        return DBE_OUT_OF_MEMORY;
    if (!fields_.Append(field)) {
        delete field;
        return DBE_OUT_OF_MEMORY;
    }
    field->SetName(name);
    field->SetFieldBit(bit);
    field->SetType(type);
    if (out)
        *out = field;
    return DB_OK;
}

DBRESULT CTableDescriptor::WriteCounters(IStreamManager* manager) {
    if (!manager)
        return DBE_INVALID_ARGUMENT;
    if (blockAddress_ == 0)
        return DBE_WRONG_STATE;
    DBRESULT r = manager->WriteU32(blockAddress_ + 40, rowCount_);
    if (!r)
        r = manager->WriteU32(blockAddress_ + 44, lastRecordId_);
    if (!r)
        r = manager->WriteU32(blockAddress_ + 48, lastRecord_);
    return r;
}

DBRESULT CTableDescriptor::WriteListWords(IStreamManager* manager, bool firstChanged) {
    if (!manager)
        return DBE_INVALID_ARGUMENT;
    if (blockAddress_ == 0)
        return DBE_WRONG_STATE;
    uint32_t before[4];
    for (uint32_t i = 0; i < 4; ++i) {
        DBRESULT r = manager->ReadU32(blockAddress_ + 40 + 4 * i, &before[i]);
        if (r)
            return r;
    }
    DBRESULT r = firstChanged ? WriteFirstRecord(manager) : DB_OK;
    if (!r)
        r = WriteCounters(manager);
    if (r)
        for (uint32_t i = 0; i < 4; ++i)
            manager->WriteU32(blockAddress_ + 40 + 4 * i, before[i]);
    return r;
}

DBRESULT CTableDescriptor::WriteFirstRecord(IStreamManager* manager) {
    if (!manager)
        return DBE_INVALID_ARGUMENT;
    if (blockAddress_ == 0)
        return DBE_WRONG_STATE;
    return manager->WriteU32(blockAddress_ + 52, firstRecord_);
}

DBRESULT CTableDescriptor::SetModificationTime(IStreamManager* manager, uint32_t time) {
    if (!manager)
        return DBE_INVALID_ARGUMENT;
    modificationTime_ = time;
    if (blockAddress_ == 0)
        return DBE_WRONG_STATE;
    return manager->WriteU32(blockAddress_ + 36, time);
}

void CTableDescriptor::GetName(char16_t* out) const {
    if (out)
        memcpy(out, name_, sizeof(name_));
}

// ---------------------------------------------------------------------------------------
// Item lists of fields and tables
// ---------------------------------------------------------------------------------------

namespace {

template <class Item>
DBRESULT LoadList(ItemPointerArray* items, IStreamManager* manager, uint32_t first, uint32_t limit,
                  DBRESULT overlong) {
    if (!items || !manager)
        return DBE_INVALID_ARGUMENT;
    items->Clear();
    uint32_t address = first;
    uint32_t count = 0;
    while (address != 0) {
        if (count >= limit)
            return overlong;
        Item* item = new (std::nothrow) Item();
        if (!item)
            return DBE_OUT_OF_MEMORY;
        DBRESULT r = item->Load(manager, &address);
        if (r) {
            delete item;
            return r;
        }
        if (!items->Append(item)) {
            delete item;
            return DBE_OUT_OF_MEMORY;
        }
        ++count;
    }
    return DB_OK;
}

} // namespace

DBRESULT LoadFieldList(ItemPointerArray* fields, IStreamManager* manager, uint32_t first) {
    // A table has at most 32 fields: one bit each in a record's field mask.
    return LoadList<CFieldDescriptor>(fields, manager, first, DB_MAX_FIELDS, DBE_LIMIT_EXCEEDED);
}

DBRESULT LoadTableList(ItemPointerArray* tables, IStreamManager* manager, uint32_t first) {
    // No list holds more blocks than the data has room for: a longer one loops.
    const uint32_t limit = first ? ReachableData(manager, 0) / CTableDescriptor::kBlockSize : 0;
    return LoadList<CTableDescriptor>(tables, manager, first, limit, DBE_LIMIT_EXCEEDED);
}

// ---------------------------------------------------------------------------------------
// CDataBaseDescriptor
// ---------------------------------------------------------------------------------------

CDataBaseDescriptor::CDataBaseDescriptor() : headerAddress_(0), modificationTime_(0) {
    name_[0] = 0;
    memset(id_, 0, sizeof(id_));
}

CDataBaseDescriptor::~CDataBaseDescriptor() = default;

DBRESULT CDataBaseDescriptor::SetName(const char16_t* name) {
    if (!name)
        return DBE_INVALID_ARGUMENT;
    CopyName(name_, name, kNameLength);
    return DB_OK;
}

DBRESULT CDataBaseDescriptor::SetId(const void* id) {
    if (!id)
        return DBE_INVALID_ARGUMENT;
    memcpy(id_, id, sizeof(id_));
    return DB_OK;
}

int32_t CDataBaseDescriptor::FindTable(const char16_t* name) const {
    if (!name)
        return -1;
    for (int32_t i = 0; i < tables_.GetCount(); ++i) {
        if (WideStringEquals(GetTable(i)->GetName(), name))
            return i;
    }
    return -1;
}

DBRESULT CDataBaseDescriptor::AddTable(const char16_t* name, ITableConstructor** out) {
    if (out)
        *out = nullptr;
    if (!name || name[0] == 0)
        return DBE_INVALID_ARGUMENT;
    if (FindTable(name) >= 0)
        return DBE_DUPLICATE_NAME;
    const int32_t count = tables_.GetCount();
    const uint32_t id = count == 0 ? 1u : GetTable(count - 1)->GetTableId() + 1;
    CTableDescriptor* table = new (std::nothrow) CTableDescriptor();
    if (!table)
        return DBE_OUT_OF_MEMORY;
    if (!tables_.Append(table)) {
        delete table;
        return DBE_OUT_OF_MEMORY;
    }
    table->SetName(name);
    table->SetTableId(id);
    if (out)
        *out = table;
    return DB_OK;
}

DBRESULT CDataBaseDescriptor::WriteFile(IStreamManager* manager) {
    StreamHolder header;
    uint32_t address = 0;
    DBRESULT r = manager->CreateStream(DB_HEADER_SIZE, &address, header.WriteTarget());
    if (r)
        return r;
    // The header must open the file; anything before it would be another file's data.
    if (address != 0)
        return DBE_WRONG_STATE;
    const uint32_t created = CurrentTime();
    const uint32_t modified = CurrentTime();
    r = header.WriteU16(DB_HEADER_MAGIC);
    if (!r)
        r = header.WriteU16(DB_FORMAT_VERSION);
    if (!r)
        r = header.Write(id_, sizeof(id_));
    if (!r)
        r = header.WriteName(name_, kNameLength);
    if (!r)
        r = header.WriteU32(created);
    if (!r)
        r = header.WriteU32(modified);
    if (!r)
        r = header.WriteU32(0);
    if (r)
        return r;
    uint32_t firstTable = 0;
    r = SaveItemList(&tables_, manager, &firstTable);
    if (r)
        return r;
    r = header.WriteU32(firstTable);
    if (r)
        return r;
    modificationTime_ = modified;
    return DB_OK;
}

DBRESULT CDataBaseDescriptor::CreateDataBaseFile(IDBStorage* storage, const char16_t* file,
                                                 int32_t) {
    if (!storage || !file)
        return DBE_INVALID_ARGUMENT;
    IStreamManager* manager = nullptr;
    DBRESULT r = CreateStreamManager(storage, file, &manager);
    if (r)
        return r;

    const DBRESULT deleted = manager->DeleteFile();
    // A file that still holds data was not deleted: writing into it would put the new
    // database behind the old one's blocks. Refuse before anything is written to it.
    if (manager->OpenForRead() == DB_OK && ReachableData(manager, 0) != 0) {
        manager->Close();
        ReleaseStreamManager(manager);
        return deleted != DB_OK ? deleted : DBE_WRONG_STATE;
    }
    manager->Close();

    r = manager->OpenForWrite();
    if (r == DB_OK) {
        IMemoryManager* memory = nullptr;
        FreeBlockSnapshot freeBlocks;
        r = manager->GetMemoryManager(&memory);
        if (!r)
            r = memory->GetFreeBlocks(&freeBlocks);
        if (!r && freeBlocks.GetCount() != 0)
            r = DBE_WRONG_STATE;
    }
    if (r == DB_OK)
        r = WriteFile(manager);
    if (r == DB_OK) {
        headerAddress_ = 0;
        // Closing writes the trailer; a file without one could not be opened again.
        r = manager->Close();
        if (r == DB_OK)
            return ReleaseStreamManager(manager);
    }
    // The partly written file goes; when the manager cannot delete it, the storage does, once
    // the manager has let go of it.
    const DBRESULT removed = manager->DeleteFile();
    ReleaseStreamManager(manager);
    if (removed != DB_OK && storage->Exists(file) == DB_OK)
        storage->DeleteFile(file);
    return r;
}

void CDataBaseDescriptor::Release() {
    delete this;
}

DBRESULT CDataBaseDescriptor::LoadDataBaseHeader(IStreamManager* manager, uint32_t address) {
    if (!manager)
        return DBE_INVALID_ARGUMENT;
    StreamHolder header;
    DBRESULT r = manager->OpenRead(address, DB_HEADER_SIZE, header.ReadTarget());
    if (r)
        return r;

    // The magic as this machine stores it tells the file's byte order.
    uint8_t native[2];
    memcpy(native, &DB_HEADER_MAGIC, 2);
    const int32_t b0 = header.Reader()->GetByte();
    const int32_t b1 = header.Reader()->GetByte();
    if (b0 == native[0] && b1 == native[1]) {
        manager->SetFlags(STREAM_ORDER_NATIVE);
    } else if (b0 == native[1] && b1 == native[0]) {
        manager->SetFlags(STREAM_ORDER_SWAPPED);
    } else {
        header.Release();
        manager->Close();
        return DBE_BAD_MAGIC;
    }
    headerAddress_ = address;

    uint16_t version = 0;
    r = header.ReadU16(&version);
    if (r)
        return r;
    if (version > DB_FORMAT_VERSION)
        return DBE_VERSION_TOO_NEW;

    uint8_t id[16];
    char16_t name[kNameLength + 1];
    uint32_t created = 0;
    uint32_t modified = 0;
    uint32_t attributes = 0;
    uint32_t firstTable = 0;
    r = header.Read(id, sizeof(id));
    if (!r)
        r = header.ReadName(name, kNameLength);
    name[kNameLength] = 0;
    if (!r)
        r = header.ReadU32(&created);
    if (!r)
        r = header.ReadU32(&modified);
    if (!r)
        r = header.ReadU32(&attributes);
    if (!r)
        r = header.ReadU32(&firstTable);
    if (r)
        return r;
    memcpy(id_, id, sizeof(id_));
    memcpy(name_, name, sizeof(name_));
    modificationTime_ = modified;

    r = LoadTableList(&tables_, manager, firstTable);
    if (r) {
        tables_.Clear();
        header.Release();
        manager->Close();
        return r;
    }
    return DB_OK;
}

void CDataBaseDescriptor::GetName(char16_t* out) const {
    if (out)
        memcpy(out, name_, sizeof(name_));
}

void CDataBaseDescriptor::GetId(void* out) const {
    if (out)
        memcpy(out, id_, sizeof(id_));
}

DBRESULT CDataBaseDescriptor::WriteName(IStreamManager* manager) {
    if (!manager)
        return DBE_INVALID_ARGUMENT;
    StreamHolder holder;
    DBRESULT r = manager->OpenWrite(headerAddress_ + 20, kNameLength, holder.WriteTarget());
    if (r)
        return r;
    return holder.WriteName(name_, kNameLength);
}

DBRESULT CDataBaseDescriptor::WriteId(IStreamManager* manager) {
    if (!manager)
        return DBE_INVALID_ARGUMENT;
    StreamHolder holder;
    DBRESULT r = manager->OpenWrite(headerAddress_ + 4, sizeof(id_), holder.WriteTarget());
    if (r)
        return r;
    return holder.Write(id_, sizeof(id_));
}

DBRESULT CDataBaseDescriptor::TouchModificationTime(IStreamManager* manager, uint32_t now,
                                                    uint32_t explicitTime) {
    if (!manager)
        return DBE_INVALID_ARGUMENT;
    if (explicitTime != 0) {
        modificationTime_ = explicitTime;
    } else if (modificationTime_ == 0) {
        modificationTime_ = now;
    } else {
        return DB_OK;
    }
    return manager->WriteU32(headerAddress_ + 88, modificationTime_);
}

DBRESULT CreateDataBaseDescriptor(const char16_t* name, const void* id,
                                  IDataBaseConstructor** out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    *out = nullptr;
    CDataBaseDescriptor* descriptor = new (std::nothrow) CDataBaseDescriptor();
    if (!descriptor)
        return DBE_OUT_OF_MEMORY;
    if (name) {
        DBRESULT r = descriptor->SetName(name);
        if (r) {
            delete descriptor;
            return r;
        }
    }
    uint8_t generated[16];
    descriptor->SetId(id ? id : GenerateDataBaseId(generated));
    *out = descriptor;
    return DB_OK;
}
