#include "database_object.h"
#include "schema_internal.h"

#include <new>
#include <string>

#include "record_set.h"

namespace {

// Chunk in which BLOB data is copied.
constexpr uint32_t kCopyChunk = 16384;

// A path as the file layer would see it for comparison: separators alike, repeated
// separators and "." components dropped, and on Windows ASCII letters without case.
std::u16string ComparablePath(const char16_t* base, const char16_t* name) {
    std::u16string in;
    if (base)
        in += base;
    if (name)
        in += name;
    std::u16string out;
    size_t i = 0;
    while (i < in.size()) {
        char16_t c = in[i];
        if (c == u'\\')
            c = u'/';
#ifdef _WIN32
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
#endif
        if (c == u'/') {
            if (!out.empty() && out.back() == u'/') {
                ++i;
                continue;
            }
        } else if (c == u'.' && (out.empty() || out.back() == u'/') &&
                   (i + 1 == in.size() || in[i + 1] == u'/' || in[i + 1] == u'\\')) {
            i += 2;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

char16_t* MakeCompanionName(const char16_t* fileName) {
    size_t length = 0;
    size_t dot = static_cast<size_t>(-1);
    if (fileName) {
        for (; fileName[length]; ++length)
            if (fileName[length] == u'.')
                dot = length;
    }
    size_t keep = dot == static_cast<size_t>(-1) ? length : dot;
    char16_t* name = new (std::nothrow) char16_t[keep + 5];
    if (!name)
        return nullptr;
    for (size_t i = 0; i < keep; ++i)
        name[i] = fileName[i];
    const char16_t suffix[] = u".qni";
    for (size_t i = 0; i < 5; ++i)
        name[keep + i] = suffix[i];
    return name;
}

DBRESULT OpenDataBase(IDBStorage* storage, const char16_t* fileName, IDBStorage* companionStorage,
                      IDataBase** out) {
    if (!storage || !fileName || !out)
        return DBE_INVALID_ARGUMENT;
    CDataBaseImplementation* db = new (std::nothrow) CDataBaseImplementation();
    if (!db)
        return DBE_OUT_OF_MEMORY;
    DBRESULT r = db->OpenDataBaseFiles(storage, fileName, companionStorage);
    if (!r)
        r = db->LoadHeaderOrClose();
    if (r) {
        delete db;
        return r;
    }
    *out = db;
    return DB_OK;
}

CDataBaseImplementation::~CDataBaseImplementation() {
    CloseFiles();
    delete descriptor;
    descriptor = nullptr;
    ReleaseManagers();
    attributes.Reset();
}

void CDataBaseImplementation::ReleaseManagers() {
    ReleaseStreamManager(dataFile);
    ReleaseStreamManager(companionFile);
    dataFile = nullptr;
    companionFile = nullptr;
}

DBRESULT CDataBaseImplementation::OpenDataBaseFiles(IDBStorage* storage, const char16_t* fileName,
                                                    IDBStorage* companionStorage) {
    if (!storage)
        return DBE_INVALID_ARGUMENT;
    CloseFiles();
    ReleaseManagers();
    DBRESULT r = CreateStreamManager(storage, fileName, &dataFile);
    if (r)
        return r;
    headerAddress = 0;
    if (!companionStorage)
        return DB_OK;
    char16_t* name = MakeCompanionName(fileName);
    if (!name)
        return DBE_OUT_OF_MEMORY;
    r = CreateStreamManager(companionStorage, name, &companionFile);
    delete[] name;
    return r;
}

DBRESULT CDataBaseImplementation::LoadHeader() {
    if (headerLoaded)
        return DB_OK;
    CDataBaseDescriptor* loaded = new (std::nothrow) CDataBaseDescriptor();
    if (!loaded)
        return DBE_OUT_OF_MEMORY;
    delete descriptor;
    descriptor = loaded;
    DBRESULT r = descriptor->LoadDataBaseHeader(dataFile, headerAddress);
    if (r) {
        delete descriptor;
        descriptor = nullptr;
        CloseFiles();
        return r;
    }
    attributes.Reset();
    attributes.Bind(dataFile, headerAddress + DB_HEADER_ATTRIBUTES);
    headerLoaded = 1;
    return DB_OK;
}

DBRESULT CDataBaseImplementation::LoadHeaderOrClose() {
    DBRESULT r = LoadHeader();
    if (r)
        CloseFiles();
    return r;
}

DBRESULT CDataBaseImplementation::CloseFiles() {
    DBRESULT r = dataFile ? dataFile->Close() : DB_OK;
    if (companionFile)
        companionFile->Close();
    headerLoaded = 0;
    return r;
}

DBRESULT CDataBaseImplementation::SetName(const char16_t* name) {
    if (!name)
        return DBE_INVALID_ARGUMENT;
    DBRESULT r = descriptor->SetName(name);
    if (r)
        return r;
    return descriptor->WriteName(dataFile);
}

DBRESULT CDataBaseImplementation::SetId(const uint8_t* id) {
    if (!id)
        return DBE_INVALID_ARGUMENT;
    DBRESULT r = descriptor->SetId(id);
    if (r)
        return r;
    return descriptor->WriteId(dataFile);
}

DBRESULT CDataBaseImplementation::SetModificationTime(uint32_t time) {
    if (time == 0)
        return DB_OK;
    return descriptor->TouchModificationTime(dataFile, CurrentTime(), time);
}

DBRESULT CDataBaseImplementation::GetName(char16_t* buffer) {
    if (!buffer)
        return DBE_INVALID_ARGUMENT;
    descriptor->GetName(buffer);
    return DB_OK;
}

DBRESULT CDataBaseImplementation::GetId(uint8_t* id) {
    if (!id)
        return DBE_INVALID_ARGUMENT;
    descriptor->GetId(id);
    return DB_OK;
}

DBRESULT CDataBaseImplementation::GetModificationTime(uint32_t* out) {
    if (out)
        *out = descriptor->GetModificationTime();
    return DB_OK;
}

DBRESULT CDataBaseImplementation::OpenRecordSet(uint32_t table, uint32_t, IRecordSet** out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    *out = nullptr;
    if (table >= static_cast<uint32_t>(descriptor->GetTableCount()))
        return DBE_INVALID_ARGUMENT;
    CRecordSetImplementation* set = new (std::nothrow) CRecordSetImplementation(
        descriptor->GetTable(static_cast<int32_t>(table)), descriptor, dataFile, &openBlobStreams);
    if (!set)
        return DBE_OUT_OF_MEMORY;
    DBRESULT r = set->Open();
    if (r) {
        set->Release();
        return r;
    }
    *out = set;
    return DB_OK;
}

DBRESULT CDataBaseImplementation::OpenRecordSetByName(const char16_t* name, uint32_t mode,
                                                      IRecordSet** out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    *out = nullptr;
    if (!name)
        return DBE_INVALID_ARGUMENT;
    int32_t count = descriptor->GetTableCount();
    for (int32_t i = 0; i < count; ++i)
        if (NamesEqualIgnoringAsciiCase(descriptor->GetTable(i)->GetName(), name))
            return OpenRecordSet(static_cast<uint32_t>(i), mode, out);
    return DBE_NOT_FOUND;
}

DBRESULT CDataBaseImplementation::GetTableCount(uint32_t* out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    *out = static_cast<uint32_t>(descriptor->GetTableCount());
    return DB_OK;
}

DBRESULT CDataBaseImplementation::GetTableName(uint32_t table, char16_t* buffer) {
    if (!buffer || table >= static_cast<uint32_t>(descriptor->GetTableCount()))
        return DBE_INVALID_ARGUMENT;
    descriptor->GetTable(static_cast<int32_t>(table))->GetName(buffer);
    return DB_OK;
}

DBRESULT CDataBaseImplementation::GetTableId(uint32_t table, uint32_t* id) {
    if (!id || table >= static_cast<uint32_t>(descriptor->GetTableCount()))
        return DBE_INVALID_ARGUMENT;
    *id = descriptor->GetTable(static_cast<int32_t>(table))->GetTableId();
    return DB_OK;
}

DBRESULT CDataBaseImplementation::GetAttributes(IAttributesCollection** out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    *out = &attributes;
    return DB_OK;
}

DBRESULT CDataBaseImplementation::GetFreeBlocks() {
    return DBE_NOT_IMPLEMENTED;
}

DBRESULT CDataBaseImplementation::Reserved() {
    return DBE_NOT_IMPLEMENTED;
}

DBRESULT CDataBaseImplementation::GetStorage(IDBStorage** storage, const char16_t** fileName) {
    return dataFile->GetStorage(storage, fileName);
}

DBRESULT CDataBaseImplementation::Close() {
    // An open BLOB's length and CRC are written when its stream is released: closing now
    // would lose them.
    if (openBlobStreams != 0)
        return DBE_APPEND_BUSY;
    DBRESULT r = dataFile ? dataFile->Close() : DB_OK;
    if (r == DBE_APPEND_BUSY)
        return r;
    DBRESULT closed = CloseFiles();
    if (!r)
        r = closed;
    delete this;
    return r;
}

// ---------------------------------------------------------------------------------------
// Copy
// ---------------------------------------------------------------------------------------

bool CDataBaseImplementation::IsOwnFile(IDBStorage* storage, IFileStorage* directoryStorage,
                                        const char16_t* newFileName) {
    IDBStorage* ownStorage = nullptr;
    const char16_t* ownName = nullptr;
    if (dataFile->GetStorage(&ownStorage, &ownName) || !ownName)
        return false;
    if (!directoryStorage && storage == ownStorage)
        return ComparablePath(nullptr, ownName) == ComparablePath(nullptr, newFileName);
    IFileStorage* ownFiles = dynamic_cast<IFileStorage*>(ownStorage);
    const char16_t* ownBase = ownFiles ? ownFiles->GetPath() : nullptr;
    const char16_t* newBase = directoryStorage ? directoryStorage->GetPath() : nullptr;
    if (!directoryStorage) {
        IFileStorage* files = dynamic_cast<IFileStorage*>(storage);
        newBase = files ? files->GetPath() : nullptr;
    }
    return ComparablePath(ownBase, ownName) == ComparablePath(newBase, newFileName);
}

DBRESULT CDataBaseImplementation::CopyDataBase(const char16_t* directory,
                                               const char16_t* newFileName) {
    if (!newFileName)
        return DBE_INVALID_ARGUMENT;
    IFileStorage* directoryStorage = nullptr;
    IDBStorage* storage = nullptr;
    DBRESULT r;
    if (directory) {
        r = CreateFileStorage(directory, &directoryStorage);
        if (r)
            return r;
        storage = directoryStorage;
    } else {
        r = dataFile->GetStorage(&storage, nullptr);
        if (r)
            return r;
    }
    if (IsOwnFile(storage, directoryStorage, newFileName)) {
        r = DBE_INVALID_ARGUMENT;
    } else {
        r = CopySchema(storage, newFileName);
        if (!r) {
            r = CopyContents(storage, newFileName);
            // A copy that failed part way is no copy: the new file goes.
            if (r)
                storage->DeleteFile(newFileName);
        }
    }
    if (directoryStorage) {
        DBRESULT released = ReleaseStorage(directoryStorage);
        if (!r)
            r = released;
    }
    return r;
}

DBRESULT CDataBaseImplementation::CopySchema(IDBStorage* storage, const char16_t* newFileName) {
    char16_t name[CDataBaseDescriptor::kNameLength + 1];
    uint8_t id[16];
    descriptor->GetName(name);
    descriptor->GetId(id);
    IDataBaseConstructor* copy = nullptr;
    DBRESULT r = CreateDataBaseDescriptor(name, id, &copy);
    if (r)
        return r;
    uint32_t tables = static_cast<uint32_t>(descriptor->GetTableCount());
    for (uint32_t t = 0; t < tables && !r; ++t) {
        char16_t tableName[CTableDescriptor::kNameLength + 1];
        GetTableName(t, tableName);
        ITableConstructor* table = nullptr;
        r = copy->AddTable(tableName, &table);
        if (r)
            break;
        IRecordSet* set = nullptr;
        r = OpenRecordSet(t, DB_RECORDSET_READ, &set);
        if (r)
            break;
        uint32_t fields = set->GetFieldCount();
        for (uint32_t f = 0; f < fields && !r; ++f) {
            char16_t fieldName[CFieldDescriptor::kNameLength + 1];
            uint16_t type = 0;
            r = set->GetFieldName(static_cast<uint16_t>(f), fieldName);
            if (!r)
                r = set->GetFieldType(static_cast<uint16_t>(f), &type);
            if (!r)
                r = table->AddField(fieldName, type, nullptr);
        }
        set->Release();
    }
    // Only a complete schema makes a file.
    if (!r)
        r = copy->CreateDataBaseFile(storage, newFileName, 1);
    copy->Release();
    return r;
}

DBRESULT CDataBaseImplementation::CopyContents(IDBStorage* storage, const char16_t* newFileName) {
    IDataBase* opened = nullptr;
    DBRESULT r = OpenDataBase(storage, newFileName, storage, &opened);
    if (r)
        return r;
    CDataBaseImplementation* target = static_cast<CDataBaseImplementation*>(opened);
    r = CopyAttributes(target);
    if (!r)
        r = CopyRecords(target);
    DBRESULT closed = target->Close();
    return r ? r : closed;
}

DBRESULT CDataBaseImplementation::CopyAttributes(CDataBaseImplementation* target) {
    DBRESULT r = attributes.Load();
    if (r)
        return r;
    CAttributesCollection* copies = target->Attributes();
    r = copies->Load();
    if (r)
        return r;
    int32_t count = attributes.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        // By index: stored names are cut to 34 characters, so two attributes can share one.
        CAttribute* source = attributes.ItemAt(i);
        CValue value;
        r = source->GetValue(dataFile, &value);
        if (r)
            return r;
        CAttribute* copy = new (std::nothrow) CAttribute();
        if (!copy)
            return DBE_OUT_OF_MEMORY;
        r = copy->Create(target->DataFile(), source->GetName(), &value);
        if (r) {
            delete copy;
            return r;
        }
        r = copies->AppendLinked(copy, copy->GetBlockAddress());
        if (r) {
            copy->FreeStorage(target->DataFile());
            delete copy;
            return r;
        }
    }
    return DB_OK;
}

DBRESULT CDataBaseImplementation::CopyRecords(CDataBaseImplementation* target) {
    uint32_t tables = static_cast<uint32_t>(descriptor->GetTableCount());
    for (uint32_t t = 0; t < tables; ++t) {
        IRecordSet* source = nullptr;
        IRecordSet* copy = nullptr;
        DBRESULT r = OpenRecordSet(t, DB_RECORDSET_READ, &source);
        if (!r)
            r = target->OpenRecordSet(t, DB_RECORDSET_WRITE, &copy);
        if (!r)
            r = CopyTableRecords(source, copy, source->GetFieldCount());
        if (copy)
            copy->Release();
        if (source)
            source->Release();
        if (r)
            return r;
    }
    return DB_OK;
}

DBRESULT CDataBaseImplementation::CopyTableRecords(IRecordSet* source, IRecordSet* target,
                                                   uint32_t fieldCount) {
    DBRESULT r = source->MoveFirst();
    while (r == DB_OK) {
        r = target->AddNew(nullptr);
        if (r)
            return r;
        r = CopyRecordValues(source, target, fieldCount);
        if (!r)
            r = target->Update();
        if (r) {
            target->CancelUpdate();
            return r;
        }
        r = source->MoveNext();
    }
    // Only the end of the table ends it; any other failure drops rows and is reported.
    return r == DBE_END_OF_DATA ? DB_OK : r;
}

DBRESULT CDataBaseImplementation::CopyRecordValues(IRecordSet* source, IRecordSet* target,
                                                   uint32_t fieldCount) {
    for (uint32_t i = 0; i < fieldCount; ++i) {
        uint16_t field = static_cast<uint16_t>(i);
        uint16_t type = 0;
        DBRESULT r = source->GetFieldType(field, &type);
        if (r)
            return r;
        if (type != VALUE_BLOB) {
            CValue value;
            r = source->GetValueByIndex(field, &value);
            if (!r)
                r = target->SetValueByIndex(field, &value);
            if (r)
                return r;
            continue;
        }
        uint32_t length = 0;
        r = source->GetFieldSize(field, &length);
        if (r == DBE_NOT_FOUND)
            continue; // the record stores no BLOB for the field
        if (r)
            return r;
        IWriteStream* writer = nullptr;
        if (length == 0) {
            r = target->CreateBlobWriteByIndex(field, 0, &writer);
            if (!r)
                r = writer->Release();
            if (r)
                return r;
            continue;
        }
        IReadStream* reader = nullptr;
        r = source->OpenBlobReadByIndex(field, &reader);
        if (r)
            return r;
        r = target->CreateBlobWriteByIndex(field, length, &writer);
        if (r) {
            reader->Release();
            return r;
        }
        uint8_t chunk[kCopyChunk];
        uint32_t left = reader->GetRemaining();
        while (left && !r) {
            uint32_t n = left < kCopyChunk ? left : kCopyChunk;
            r = reader->Read(chunk, n);
            if (!r)
                r = writer->Write(chunk, n);
            left -= n;
        }
        reader->Release();
        DBRESULT released = writer->Release();
        if (!r)
            r = released;
        if (r)
            return r;
    }
    return DB_OK;
}
