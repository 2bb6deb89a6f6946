// Field, table and database descriptors: the schema in memory, its constructor interfaces,
// and the blocks it is stored in.
//
// Header block (100 bytes at 0): +0 u16 magic 0x514E, +2 u16 version 3, +4 id (16 bytes),
//   +20 name (64 bytes), +84 u32 creation time, +88 u32 modification time,
//   +92 u32 first attribute block, +96 u32 first table block.
// Table block (64 bytes): +0 u32 next, +4 name (32 bytes), +36 u32 modification time,
//   +40 u32 row count, +44 u32 last issued record id, +48 u32 last record,
//   +52 u32 first record, +56 u32 table id, +60 u32 first field block.
// Field block (48 bytes): +0 u32 next, +4 name (32 bytes), +36 u16 value type,
//   +38 u16 0, +40 u32 field bit, +44 u32 stored word of the default value.
#ifndef QUARNEL_DESCRIPTORS_H
#define QUARNEL_DESCRIPTORS_H

#include <stdint.h>

#include "quarnel/items.h"
#include "quarnel/storage.h"
#include "quarnel/value.h"

constexpr uint16_t DB_HEADER_MAGIC = 0x514E;
constexpr uint16_t DB_FORMAT_VERSION = 3;
constexpr uint32_t DB_HEADER_SIZE = 100;
constexpr uint32_t DB_HEADER_ATTRIBUTES = 92; // offset of the attribute list's root word
constexpr int32_t DB_MAX_FIELDS = 32;

// Shapes a field while a new database is defined.
struct IFieldConstructor {
    // The name cut to 32 characters; DBE_INVALID_ARGUMENT for null.
    virtual DBRESULT SetName(const char16_t* name) = 0;
    // One of the six value types (else DBE_INVALID_ARGUMENT); the default becomes the type's
    // empty value.
    virtual DBRESULT SetType(uint16_t type) = 0;
    // A copy of v; DBE_WRONG_STATE for a value of another type than the field's.
    virtual DBRESULT SetDefault(const CValue* v) = 0;
    // A copy of the default; DBE_UNSUPPORTED (out empty) for an empty default.
    virtual DBRESULT GetDefault(CValue* out) = 0;

protected:
    ~IFieldConstructor() = default;
};

// Shapes a table while a new database is defined.
struct ITableConstructor {
    // The name cut to 32 characters; DBE_INVALID_ARGUMENT for null.
    virtual DBRESULT SetName(const char16_t* name) = 0;
    // Adds a field at the end. DBE_INVALID_ARGUMENT for a null or empty name or a type that
    // is not a value type, DBE_DUPLICATE_NAME, DBE_LIMIT_EXCEEDED for a 33rd field. out may
    // be null; the constructor it receives lives as long as the table.
    virtual DBRESULT AddField(const char16_t* name, uint16_t type, IFieldConstructor** out) = 0;

protected:
    ~ITableConstructor() = default;
};

// Defines a new database and writes its file.
struct IDataBaseConstructor {
    // The name cut to 64 characters; DBE_INVALID_ARGUMENT for null.
    virtual DBRESULT SetName(const char16_t* name) = 0;
    // 16 bytes; DBE_INVALID_ARGUMENT for null.
    virtual DBRESULT SetId(const void* id) = 0;
    // Adds a table (ids 1, 2, 3...). DBE_INVALID_ARGUMENT for a null or empty name,
    // DBE_DUPLICATE_NAME. out may be null; the constructor lives as long as the descriptor.
    virtual DBRESULT AddTable(const char16_t* name, ITableConstructor** out) = 0;
    // Replaces any file of that name in storage by a new database file with the header and
    // schema and no rows. On failure no new file is left behind.
    virtual DBRESULT CreateDataBaseFile(IDBStorage* storage, const char16_t* file,
                                        int32_t reserved) = 0;
    // Deletes the descriptor with its tables and fields.
    virtual void Release() = 0;

protected:
    ~IDataBaseConstructor() = default;
};

// Turns positions and record ids of a table into record addresses. Implemented with the
// record code; a table descriptor owns at most one and releases it with itself.
class CRowIndex {
public:
    virtual DBRESULT Append(uint32_t address) = 0;
    virtual DBRESULT RemoveAt(int32_t position) = 0;
    virtual uint32_t GetFirst() = 0;
    virtual uint32_t GetLast() = 0;
    virtual uint32_t GetAt(int32_t position) = 0;
    virtual int32_t FindById(uint32_t id) = 0;
    virtual void Release() = 0;

protected:
    ~CRowIndex() = default;
};

class CFieldDescriptor : public Quarnel_Item, public IFieldConstructor {
public:
    static constexpr uint32_t kBlockSize = 48;
    static constexpr uint16_t kNameLength = 32;

    CFieldDescriptor();

    // Nothing removes a field from an existing file: DBE_NOT_IMPLEMENTED.
    DBRESULT FreeStorage(IStreamManager* manager) override;
    DBRESULT Load(IStreamManager* manager, uint32_t* address) override;
    // The field block, then the default's value block where it has one.
    DBRESULT Save(IStreamManager* manager, uint32_t* address) override;

    DBRESULT SetName(const char16_t* name) override;
    DBRESULT SetType(uint16_t type) override;
    DBRESULT SetDefault(const CValue* v) override;
    DBRESULT GetDefault(CValue* out) override;

    const char16_t* GetName() const { return name_; }
    uint16_t GetType() const { return type_; }
    uint32_t GetFieldBit() const { return fieldBit_; }
    void SetFieldBit(uint32_t bit) { fieldBit_ = bit; }
    const CValue& GetDefaultValue() const { return default_; }

private:
    char16_t name_[kNameLength + 1];
    uint32_t fieldBit_;
    CValue default_;
    uint16_t type_;
};

class CTableDescriptor : public Quarnel_Item, public ITableConstructor {
public:
    static constexpr uint32_t kBlockSize = 64;
    static constexpr uint16_t kNameLength = 32;

    CTableDescriptor();
    ~CTableDescriptor() override;

    // Nothing removes a table from an existing file: DBE_NOT_IMPLEMENTED.
    DBRESULT FreeStorage(IStreamManager* manager) override;
    // The table block and its field list; a table id of 0 is taken as the block address.
    DBRESULT Load(IStreamManager* manager, uint32_t* address) override;
    // The table block (creation time as modification time, counters 0), then the fields.
    DBRESULT Save(IStreamManager* manager, uint32_t* address) override;

    DBRESULT SetName(const char16_t* name) override;
    DBRESULT AddField(const char16_t* name, uint16_t type, IFieldConstructor** out) override;

    // Table block updates of the record code, written at once.
    // Row count (+40), last issued record id (+44) and last record (+48), in that order.
    DBRESULT WriteCounters(IStreamManager* manager);
    // First record (+52).
    DBRESULT WriteFirstRecord(IStreamManager* manager);
    // The list words of a record change: the first record when firstChanged, then the
    // counters. On a failure the four words (+40 to +56) as they were read before are written
    // back, so the file keeps its old list unless that fails too.
    DBRESULT WriteListWords(IStreamManager* manager, bool firstChanged);
    // Keeps time, then writes it (+36).
    DBRESULT SetModificationTime(IStreamManager* manager, uint32_t time);

    // The table's row index, made on the first call. Defined with the row indexes.
    DBRESULT GetRowIndex(IStreamManager* manager, CRowIndex** out);
    CRowIndex* GetExistingRowIndex() const { return rowIndex_; }
    // Takes ownership of index, releasing any previous one.
    void SetRowIndex(CRowIndex* index);

    // Copies the name with its terminator (at most 33 units) into out.
    void GetName(char16_t* out) const;
    const char16_t* GetName() const { return name_; }

    int32_t GetFieldCount() const { return fields_.GetCount(); }
    CFieldDescriptor* GetField(int32_t index) const {
        return static_cast<CFieldDescriptor*>(fields_.GetAt(index));
    }
    // The index of the field of that name (exact), or -1.
    int32_t FindField(const char16_t* name) const;
    ItemPointerArray* GetFields() { return &fields_; }

    uint32_t GetTableId() const { return tableId_; }
    void SetTableId(uint32_t id) { tableId_ = id; }
    uint32_t GetModificationTime() const { return modificationTime_; }
    uint32_t GetRowCount() const { return rowCount_; }
    void SetRowCount(uint32_t n) { rowCount_ = n; }
    uint32_t GetLastRecordId() const { return lastRecordId_; }
    void SetLastRecordId(uint32_t id) { lastRecordId_ = id; }
    uint32_t GetFirstRecord() const { return firstRecord_; }
    void SetFirstRecord(uint32_t address) { firstRecord_ = address; }
    uint32_t GetLastRecord() const { return lastRecord_; }
    void SetLastRecord(uint32_t address) { lastRecord_ = address; }

private:
    char16_t name_[kNameLength + 1];
    ItemPointerArray fields_;
    uint32_t tableId_;
    uint32_t modificationTime_;
    uint32_t rowCount_;
    uint32_t lastRecordId_;
    uint32_t firstRecord_;
    uint32_t lastRecord_;
    CRowIndex* rowIndex_;
};

// Replace the array's items by the fields (at most 32) or tables of the list that starts at
// block first. After a failure the items read before it stay in the array.
DBRESULT LoadFieldList(ItemPointerArray* fields, IStreamManager* manager, uint32_t first);
DBRESULT LoadTableList(ItemPointerArray* tables, IStreamManager* manager, uint32_t first);

class CDataBaseDescriptor : public IDataBaseConstructor {
public:
    static constexpr uint16_t kNameLength = 64;

    CDataBaseDescriptor();
    virtual ~CDataBaseDescriptor();
    CDataBaseDescriptor(const CDataBaseDescriptor&) = delete;
    CDataBaseDescriptor& operator=(const CDataBaseDescriptor&) = delete;

    DBRESULT SetName(const char16_t* name) override;
    DBRESULT SetId(const void* id) override;
    DBRESULT AddTable(const char16_t* name, ITableConstructor** out) override;
    DBRESULT CreateDataBaseFile(IDBStorage* storage, const char16_t* file,
                                int32_t reserved) override;
    void Release() override;

    // Reads the header block at address and the whole schema, and sets the manager's byte
    // order from the magic. DBE_BAD_MAGIC (manager closed), DBE_VERSION_TOO_NEW for a version
    // above 3; a failure reading the tables discards them and closes the manager.
    DBRESULT LoadDataBaseHeader(IStreamManager* manager, uint32_t address);

    // The name with its terminator (at most 65 units).
    void GetName(char16_t* out) const;
    const char16_t* GetName() const { return name_; }
    // The 16 id bytes.
    void GetId(void* out) const;
    // Rewrite the name field (+20) and the id (+4) of the header.
    DBRESULT WriteName(IStreamManager* manager);
    DBRESULT WriteId(IStreamManager* manager);
    // explicitTime not 0: it becomes the modification time and is written (+88). Otherwise,
    // only a kept time of 0 is replaced, by now, and written.
    DBRESULT TouchModificationTime(IStreamManager* manager, uint32_t now, uint32_t explicitTime);

    int32_t GetTableCount() const { return tables_.GetCount(); }
    CTableDescriptor* GetTable(int32_t index) const {
        return static_cast<CTableDescriptor*>(tables_.GetAt(index));
    }
    // The index of the table of that name (exact), or -1.
    int32_t FindTable(const char16_t* name) const;
    uint32_t GetHeaderAddress() const { return headerAddress_; }
    uint32_t GetModificationTime() const { return modificationTime_; }

private:
    DBRESULT WriteFile(IStreamManager* manager);

    char16_t name_[kNameLength + 1];
    uint8_t id_[16];
    ItemPointerArray tables_;
    uint32_t headerAddress_;
    uint32_t modificationTime_;
};

// A new descriptor, named when name is not null, with the 16 bytes at id or a generated id.
DBRESULT CreateDataBaseDescriptor(const char16_t* name, const void* id, IDataBaseConstructor** out);

#endif // QUARNEL_DESCRIPTORS_H
