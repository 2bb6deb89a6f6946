// CDataBaseImplementation: an open database file. It owns the data file's stream manager,
// the companion file's stream manager (when opened with a companion storage), the loaded
// schema with its row indexes, and the attributes collection.
#ifndef QUARNEL_DATABASE_OBJECT_H
#define QUARNEL_DATABASE_OBJECT_H

#include <stdint.h>

#include "quarnel/database.h"
#include "quarnel/descriptors.h"
#include "quarnel/items.h"

class CRecordSetImplementation;

// The companion file's name: everything from the last "." of the whole name replaced by
// ".qni", or ".qni" appended. A new[] buffer, null when there is no memory.
char16_t* MakeCompanionName(const char16_t* fileName);

class CDataBaseImplementation final : public IDataBase {
public:
    CDataBaseImplementation() = default;

    DBRESULT SetName(const char16_t* name) override;
    DBRESULT SetId(const uint8_t* id) override;
    DBRESULT SetModificationTime(uint32_t time) override;
    DBRESULT GetName(char16_t* buffer) override;
    DBRESULT GetId(uint8_t* id) override;
    DBRESULT GetModificationTime(uint32_t* out) override;
    DBRESULT OpenRecordSet(uint32_t table, uint32_t mode, IRecordSet** out) override;
    DBRESULT OpenRecordSetByName(const char16_t* name, uint32_t mode, IRecordSet** out) override;
    DBRESULT GetTableCount(uint32_t* out) override;
    DBRESULT GetTableName(uint32_t table, char16_t* buffer) override;
    DBRESULT GetTableId(uint32_t table, uint32_t* id) override;
    DBRESULT GetAttributes(IAttributesCollection** out) override;
    DBRESULT GetFreeBlocks() override;
    DBRESULT CopyDataBase(const char16_t* directory, const char16_t* newFileName) override;
    DBRESULT Close() override;
    DBRESULT GetStorage(IDBStorage** storage, const char16_t** fileName) override;
    DBRESULT Reserved() override;
    virtual ~CDataBaseImplementation();

    // Makes the stream managers of the data file and, with a companion storage, of the
    // companion file.
    DBRESULT OpenDataBaseFiles(IDBStorage* storage, const char16_t* fileName,
                               IDBStorage* companionStorage);
    // Reads the header and schema and roots the attributes at header + 92.
    DBRESULT LoadHeader();
    DBRESULT LoadHeaderOrClose();
    // Closes both files (the data file first); the result of closing the data file.
    DBRESULT CloseFiles();

    // Internal parts, for the record layer and its tests.
    CDataBaseDescriptor* Descriptor() const { return descriptor; }
    IStreamManager* DataFile() const { return dataFile; }
    IStreamManager* CompanionFile() const { return companionFile; }
    CAttributesCollection* Attributes() { return &attributes; }

private:
    DBRESULT CopySchema(IDBStorage* storage, const char16_t* newFileName);
    DBRESULT CopyContents(IDBStorage* storage, const char16_t* newFileName);
    DBRESULT CopyAttributes(CDataBaseImplementation* target);
    DBRESULT CopyRecords(CDataBaseImplementation* target);
    static DBRESULT CopyTableRecords(IRecordSet* source, IRecordSet* target, uint32_t fieldCount);
    static DBRESULT CopyRecordValues(IRecordSet* source, IRecordSet* target, uint32_t fieldCount);
    bool IsOwnFile(IDBStorage* storage, IFileStorage* directoryStorage,
                   const char16_t* newFileName);
    void ReleaseManagers();

    uint32_t headerAddress = 0;
    CDataBaseDescriptor* descriptor = nullptr;
    IStreamManager* dataFile = nullptr;
    // BLOB write streams of this database's record sets not yet released.
    uint32_t openBlobStreams = 0;
    IStreamManager* companionFile = nullptr;
    CAttributesCollection attributes;
    uint8_t headerLoaded = 0;
};

#endif // QUARNEL_DATABASE_OBJECT_H
