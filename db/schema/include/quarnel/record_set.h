// Record sets: a cursor over one table of an open database. It reads the values of the
// current record (plain values, sizes, CRCs and BLOB read streams) and adds, changes and
// deletes records, writing every change to the file at once.
//
// Positions are signed: 0 is the first record of the table, -1 means no current record.
// Field indexes are below GetFieldCount(); field i has the field bit 1 << i. Record ids are
// issued per table as last issued + 1 and increase along the table.
//
// Every operation but GetFieldCount returns a result code: 0 for success, a DBE_* code or a
// Win32 error number of the file layer otherwise. Null names, buffers and out-pointers are
// DBE_INVALID_ARGUMENT (AddNew's id pointer may be null), and so is a field index that is not
// below the field count.
#ifndef QUARNEL_RECORD_SET_H
#define QUARNEL_RECORD_SET_H

#include <stdint.h>

#include "quarnel/storage.h"
#include "quarnel/value.h"

struct IRecordSet {
    // Deletes the record set. A pending edit is neither written nor cancelled: end it with
    // Update or CancelUpdate first.
    virtual DBRESULT Release() = 0;

    // Moves; each is DBE_WRONG_STATE while a record is being added or edited and leaves the
    // position as it was when it fails.
    // The first record; DBE_END_OF_DATA on an empty table.
    virtual DBRESULT MoveFirst() = 0;
    // The last record (position row count - 1); DBE_END_OF_DATA on an empty table.
    virtual DBRESULT MoveLast() = 0;
    // The record after the current one (from position -1: the first); DBE_END_OF_DATA after
    // the last. A next record whose id does not follow the current one is a damaged list:
    // DBE_NOT_FOUND.
    virtual DBRESULT MoveNext() = 0;
    // Moves to a target by origin: 0 position + n, 1 position - n, 2 n, 3 row count - 1 - n.
    // Another origin or a target below 0 is DBE_INVALID_ARGUMENT; a target not below the row
    // count is DBE_END_OF_DATA; the current position itself returns 0 without reloading.
    virtual DBRESULT Move(int32_t n, uint32_t origin) = 0;
    // *out = the current position.
    virtual DBRESULT GetPosition(int32_t* out) = 0;
    // *out = the table's row count.
    virtual DBRESULT GetRecordCount(uint32_t* out) = 0;
    // Moves to the record with this id; id 0 is DBE_INVALID_ARGUMENT, an id not in the table
    // DBE_NOT_FOUND. The id of the current record returns 0 without reloading.
    virtual DBRESULT MoveToId(uint32_t id) = 0;

    // The current record's id (also that of a new record not yet written); DBE_WRONG_STATE
    // when there is none.
    virtual DBRESULT GetRecordId(uint32_t* out) = 0;
    // The time the current record was last written (seconds since 1970); DBE_WRONG_STATE
    // without a stored current record.
    virtual DBRESULT GetRecordTime(uint32_t* out) = 0;
    // The stored value of the field of exactly this name, or the field's default when the
    // record does not store it; DBE_NOT_FOUND for no such field. During an edit the values
    // are those stored (a new record: the defaults).
    virtual DBRESULT GetValue(const char16_t* name, CValue* out) = 0;
    virtual DBRESULT GetValueByIndex(uint16_t field, CValue* out) = 0;
    // A read window over the data of a BLOB field, released by the caller. DBE_NOT_FOUND when
    // the record stores no BLOB for the field; DBE_INVALID_ARGUMENT for a field that is not
    // a BLOB and for a BLOB of length 0.
    virtual DBRESULT OpenBlobRead(const char16_t* name, IReadStream** out) = 0;
    virtual DBRESULT OpenBlobReadByIndex(uint16_t field, IReadStream** out) = 0;
    // BLOB: its data length; strings: their length in bytes or UTF-16 units; 16-byte values:
    // 16; others 4. DBE_NOT_FOUND for a BLOB or string the record does not store.
    virtual DBRESULT GetFieldSize(uint16_t field, uint32_t* out) = 0;
    // The CRC stored with a BLOB; DBE_NOT_FOUND when the record stores none.
    virtual DBRESULT GetBlobCRC(uint16_t field, uint32_t* out) = 0;

    // Begins changing the current stored record; DBE_WRONG_STATE without one or during an
    // edit.
    virtual DBRESULT Edit() = 0;
    // Writes the new or changed record. A new record is linked at the end of the table and
    // becomes the current record. DBE_WRONG_STATE when no edit is under way; a failure
    // before the record is written leaves the edit under way.
    virtual DBRESULT Update() = 0;
    // Begins a new record with the next id (*id, when id is not null); position -1.
    // DBE_WRONG_STATE during an edit; DBE_LIMIT_EXCEEDED when the table's ids are used up.
    virtual DBRESULT AddNew(uint32_t* id) = 0;
    // Drops the edit: pending values are freed; a new record leaves no current record.
    virtual DBRESULT CancelUpdate() = 0;
    // Deletes the current record (during AddNew: only cancels it); position -1 afterwards.
    // A failure before the record is unlinked leaves record, table and position as they were.
    virtual DBRESULT Delete() = 0;
    // DBE_NOT_IMPLEMENTED.
    virtual DBRESULT Reserved() = 0;

    // During an edit: a value of the field's type is written into the file at once and
    // becomes pending; an empty value clears the field. BLOB values are written only through
    // CreateBlobWrite: a VALUE_BLOB value is DBE_INVALID_ARGUMENT.
    virtual DBRESULT SetValue(const char16_t* name, const CValue* value) = 0;
    virtual DBRESULT SetValueByIndex(uint16_t field, const CValue* value) = 0;
    // During an edit: a write stream for a BLOB of size bytes, or of open length when size
    // is 0. Write the data and release the stream before the next SetValue,
    // CreateBlobWrite or Update.
    virtual DBRESULT CreateBlobWrite(const char16_t* name, uint32_t size, IWriteStream** out) = 0;
    virtual DBRESULT CreateBlobWriteByIndex(uint16_t field, uint32_t size, IWriteStream** out) = 0;

    // The table's field count (not a result code).
    virtual uint32_t GetFieldCount() = 0;
    // Copies the field's name with its terminator into a buffer of 33 characters.
    virtual DBRESULT GetFieldName(uint16_t field, char16_t* buffer) = 0;
    // *type = the field's value type (VALUE_*).
    virtual DBRESULT GetFieldType(uint16_t field, uint16_t* type) = 0;
    // The first field whose name equals name when ASCII letters are taken without case;
    // DBE_NOT_FOUND for none.
    virtual DBRESULT GetFieldIndex(const char16_t* name, uint16_t* index) = 0;
    // *bit = the field's field bit.
    virtual DBRESULT GetFieldBit(uint16_t field, uint32_t* bit) = 0;

protected:
    ~IRecordSet() = default;
};

#endif // QUARNEL_RECORD_SET_H
