// CRecordSetImplementation: the record set of one table, built from a record buffer and the
// table's row index. Every record set on a table shares the table descriptor (row count, list
// ends, last issued id, row index) with the others, and has its own buffer and position.
#ifndef QUARNEL_RECORD_SET_IMPL_H
#define QUARNEL_RECORD_SET_IMPL_H

#include <stdint.h>

#include "quarnel/record_set.h"
#include "record_buffer.h"
#include "quarnel/descriptors.h"

// True when both strings are equal with the ASCII letters A to Z and a to z taken alike.
bool NamesEqualIgnoringAsciiCase(const char16_t* a, const char16_t* b);

class CRecordSetImplementation final : public IRecordSet {
public:
    // openBlobStreams (may be null) counts the BLOB write streams open on the file.
    CRecordSetImplementation(CTableDescriptor* table, CDataBaseDescriptor* dataBaseDescriptor,
                             IStreamManager* streamManager, uint32_t* openBlobStreams = nullptr);

    DBRESULT Release() override;
    DBRESULT MoveFirst() override;
    DBRESULT MoveLast() override;
    DBRESULT MoveNext() override;
    DBRESULT Move(int32_t n, uint32_t origin) override;
    DBRESULT GetPosition(int32_t* out) override;
    DBRESULT GetRecordCount(uint32_t* out) override;
    DBRESULT MoveToId(uint32_t id) override;
    DBRESULT GetRecordId(uint32_t* out) override;
    DBRESULT GetRecordTime(uint32_t* out) override;
    DBRESULT GetValue(const char16_t* name, CValue* out) override;
    DBRESULT GetValueByIndex(uint16_t field, CValue* out) override;
    DBRESULT OpenBlobRead(const char16_t* name, IReadStream** out) override;
    DBRESULT OpenBlobReadByIndex(uint16_t field, IReadStream** out) override;
    DBRESULT GetFieldSize(uint16_t field, uint32_t* out) override;
    DBRESULT GetBlobCRC(uint16_t field, uint32_t* out) override;
    DBRESULT Edit() override;
    DBRESULT Update() override;
    DBRESULT AddNew(uint32_t* id) override;
    DBRESULT CancelUpdate() override;
    DBRESULT Delete() override;
    DBRESULT Reserved() override;
    DBRESULT SetValue(const char16_t* name, const CValue* value) override;
    DBRESULT SetValueByIndex(uint16_t field, const CValue* value) override;
    DBRESULT CreateBlobWrite(const char16_t* name, uint32_t size, IWriteStream** out) override;
    DBRESULT CreateBlobWriteByIndex(uint16_t field, uint32_t size, IWriteStream** out) override;
    uint32_t GetFieldCount() override;
    DBRESULT GetFieldName(uint16_t field, char16_t* buffer) override;
    DBRESULT GetFieldType(uint16_t field, uint16_t* type) override;
    DBRESULT GetFieldIndex(const char16_t* name, uint16_t* index) override;
    DBRESULT GetFieldBit(uint16_t field, uint32_t* bit) override;
    virtual ~CRecordSetImplementation();

    // Opens the data file for reading and binds the buffer to the table's fields.
    DBRESULT Open();
    // Takes the table's row index when the record set has none yet.
    DBRESULT EnsureRowIndex();

    const CRecordDescriptor& Buffer() const { return record; }

private:
    // Index of the first field whose name equals name exactly; -1 for none.
    int32_t FindField(const char16_t* name) const;
    // FindField past the remembered names: the fields searched by name, the hit kept.
    int32_t FindFieldByName(const char16_t* name) const;
    DBRESULT Load(uint32_t address, int64_t newPosition);
    // The table block, written at every change: it must lie in the data (DBE_NOT_FOUND).
    DBRESULT CheckTableBlock();
    // Links the record written at address at the end of the table's list: the last record's
    // next word, then the table's list words. A failure leaves the file as it was, unless
    // taking back the first write fails too.
    DBRESULT LinkNewRecord(uint32_t address);

    // CheckStoredBlock, answered from the own manager's mapping where it holds the block.
    DBRESULT CheckBlock(uint32_t address, uint32_t size) const;
    // LinkNewRecord's writes straight into the own manager's mapping; false (nothing done)
    // where it cannot take every one of them.
    bool LinkNewRecordMapped(uint32_t address);

    IStreamManager* streamManager;
    // The library's own manager behind streamManager, or null (OwnStreamManager).
    CStreamManagerImplementation* own;
    CDataBaseDescriptor* dataBaseDescriptor;
    CTableDescriptor* table;
    CRecordDescriptor record;
    int32_t position = -1;
    CRowIndex* rowIndex = nullptr;
    uint32_t* openBlobStreams;
    // The fields found for the last few name pointers passed in (callers pass the same few
    // names row after row); a hit still checks the name against its field's.
    struct NameHit {
        const char16_t* name;
        const char16_t* fieldName;
        int32_t field;
        uint32_t length; // of fieldName
    };
    static constexpr uint32_t kNameHits = 8;
    mutable NameHit nameHits[kNameHits] = {};
    mutable uint32_t nextNameHit = 0;
    mutable uint32_t lastNameHit = kNameHits - 1;
};

#endif // QUARNEL_RECORD_SET_IMPL_H
