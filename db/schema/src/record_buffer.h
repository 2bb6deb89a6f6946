// The record buffer: one record of a table at a time, as a record set handles it.
//
// Record block (20 bytes, u32 words in the file's byte order): next record (0 in the last),
// record id, time written, values block (0 when the mask is 0), field mask.
// Values block: one u32 entry per set bit of the mask, in field order: an integer itself,
// or the block address of the value's block (string, wide string, 16 bytes) or CRC block
// (BLOB). A record owns its values block and every block its entries name.
#ifndef QUARNEL_RECORD_BUFFER_H
#define QUARNEL_RECORD_BUFFER_H

#include <stdint.h>

#include "memory_slots.h"
#include "quarnel/storage.h"
#include "schema_internal.h"
#include "quarnel/descriptors.h"

class CStreamManagerImplementation;

// Bytes of a record block.
constexpr uint32_t kRecordBlockSize = 20;

// Number of set bits in mask.
uint32_t CountBits(uint32_t mask);

// The words of a record block as read from the file.
struct RecordBlock {
    uint32_t next;
    uint32_t id;
    uint32_t time;
    uint32_t valuesBlock;
    uint32_t fieldMask;
};

// Reads the 20-byte record block at address; nothing is kept unless every word was read.
// A block that runs past the file's data is DBE_NOT_FOUND.
DBRESULT ReadRecordBlock(IStreamManager* manager, uint32_t address, RecordBlock* out);

// Reads the data length of the CRC block at address and checks that the data lies inside
// the file's data (DBE_END_OF_DATA otherwise).
DBRESULT ReadBlobLength(IStreamManager* manager, uint32_t address, uint32_t* length);

class CRecordDescriptor final {
public:
    CRecordDescriptor() = default;
    ~CRecordDescriptor();
    CRecordDescriptor(const CRecordDescriptor&) = delete;
    CRecordDescriptor& operator=(const CRecordDescriptor&) = delete;

    virtual DBRESULT GetFieldSize(IStreamManager* manager, uint16_t field, uint32_t* out);
    virtual DBRESULT GetBlobCRC(IStreamManager* manager, uint16_t field, uint32_t* out);
    virtual DBRESULT OpenBlobRead(IStreamManager* manager, uint16_t field, IReadStream** out);

    // Keeps the table's field list and makes room for one stored entry per field. The field
    // bits must be 1 << index (DBE_WRONG_STATE for a damaged list).
    DBRESULT Bind(const ItemPointerArray* fieldList);
    // The manager the record's reads go to, and the library's own manager behind it
    // (OwnStreamManager(manager), null for any other). With the own one, reads its mapping
    // holds are taken from there, with the results the manager's calls would give.
    void UseManager(IStreamManager* manager, CStreamManagerImplementation* ownImplementation) {
        own = ownImplementation;
        ownManager = own ? manager : nullptr;
    }
    // ReadRecordBlock, and the manager's ReadU32, through the mapping where it can.
    DBRESULT ReadBlock(IStreamManager* manager, uint32_t address, RecordBlock* out) const;
    DBRESULT ReadWord(IStreamManager* manager, uint32_t address, uint32_t* out) const;
    // Loads the record block at address; refused while editing. Nothing changes unless the
    // whole block was read.
    DBRESULT LoadRecord(IStreamManager* manager, uint32_t address);
    // Takes a record block already read (ReadRecordBlock) at address.
    DBRESULT AcceptRecord(uint32_t address, const RecordBlock& block);
    // Reads the values block into the stored entries.
    DBRESULT LoadValues(IStreamManager* manager);
    // The stored value, or the field's default when the record does not store the field.
    DBRESULT GetValue(IStreamManager* manager, uint16_t field, CValue* out);

    DBRESULT BeginNew(uint32_t id);
    DBRESULT BeginEdit();
    DBRESULT SetValue(IStreamManager* manager, uint16_t field, const CValue* value);
    // The stream counts itself in *openStreams (when not null) until it is released.
    DBRESULT CreateBlobWrite(IStreamManager* manager, uint16_t field, uint32_t size,
                             IWriteStream** out, uint32_t* openStreams = nullptr);
    DBRESULT WriteNewRecord(IStreamManager* manager, uint32_t* address);
    DBRESULT RewriteRecord(IStreamManager* manager);
    DBRESULT CancelEdit(IStreamManager* manager);
    DBRESULT FreeRecord(IStreamManager* manager);
    // Before a stored record is rewritten or freed: its record block, its values block and
    // the value blocks of the fields in freed must lie past the header and inside the data
    // (DBE_NOT_FOUND for a damaged file). Loads the values.
    DBRESULT CheckStoredBlocks(IStreamManager* manager, uint32_t freed);

    uint32_t GetFieldCount() const { return fieldCount; }
    CFieldDescriptor* GetField(uint16_t field) const;

    uint32_t NextRecord() const { return nextRecord; }
    uint32_t RecordId() const { return recordId; }
    uint32_t RecordAddress() const { return recordAddress; }
    uint32_t RecordTime() const { return recordTime; }
    uint32_t FieldMask() const { return fieldMask; }
    uint32_t ValuesBlock() const { return valuesBlock; }
    bool IsNew() const { return isNew != 0; }
    bool IsEditing() const { return editing != 0; }
    bool ValuesLoaded() const { return valuesLoaded != 0; }

private:
    // The bytes [address, address + n) in the own manager's mapping, or null where the call
    // must go to the manager.
    const uint8_t* Mapped(IStreamManager* manager, uint32_t address, uint32_t n) const;
    // Reads count words, as ReadWords does, through the mapping where it can.
    DBRESULT ReadWordsOf(IStreamManager* manager, uint32_t address, uint32_t count,
                         uint32_t* out) const;
    DBRESULT BlobLength(IStreamManager* manager, uint32_t address, uint32_t* length) const;
    DBRESULT EnsureNewValues();
    DBRESULT EnsureValues(IStreamManager* manager);
    DBRESULT StoredBlob(IStreamManager* manager, uint16_t field, uint32_t* address);
    void DropPending(IStreamManager* manager, uint16_t field);
    // The edit has been written: the buffer now holds the stored record with these words.
    void EndEditAsStored(uint32_t values, uint32_t mask, uint32_t time);
    uint32_t AllFieldBits() const;

    // The own manager where manager is the one UseManager took, else null: blocks made
    // through it are written straight into its mapping where it can take them.
    CStreamManagerImplementation* OwnFor(IStreamManager* manager) const {
        return manager == ownManager ? own : nullptr;
    }

    // Memory for the BLOB streams that CreateBlobWrite hands out, kept from stream to stream.
    // A stream gives its slot back when released; one released after the record frees the
    // memory itself.
    quarnel_storage::MemorySlots<2> streamSlots;
    const ItemPointerArray* fieldList = nullptr;
    // The types of the bound fields, as Bind found them (fields never change type).
    uint16_t fieldTypes[32] = {};
    IStreamManager* ownManager = nullptr;
    CStreamManagerImplementation* own = nullptr;
    uint32_t nextRecord = 0;
    uint32_t recordId = 0;
    uint32_t valuesBlock = 0;
    uint32_t recordAddress = 0;
    uint32_t fieldMask = 0;
    uint32_t pendingMask = 0;
    uint32_t clearedMask = 0;
    uint32_t recordTime = 0;
    uint32_t* storedValues = nullptr;
    uint32_t* newValues = nullptr;
    uint16_t isNew = 0;
    uint16_t editing = 0;
    uint16_t valuesLoaded = 0;
    uint32_t fieldCount = 0;
};

#endif // QUARNEL_RECORD_BUFFER_H
