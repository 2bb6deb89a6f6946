/*
 * Walks the records of one table as a linked list in the file and reads, adds, edits and deletes
 * them through a single record buffer. Open has to succeed first, since it binds the table's
 * fields to the buffer; after that the moves load a record and keep its zero-based position, with
 * -1 standing for no position. MoveFirst, MoveLast and MoveNext follow addresses in the list,
 * while Move, MoveToId and Delete look the row up in the table's row index, fetched on first need.
 * Changes start with AddNew or Edit and reach the list in Update, which checks the blocks it
 * writes through, writes the record and only then links a new one. The list's ends and counters
 * live in the table descriptor, so they are put back there, as in the file, when a link or unlink
 * fails.
 */
#include "record_set.h"
#include "schema_internal.h"

#include <new>

#include "row_index.h"
#include "stream_manager.h"

// Only A to Z are folded, so accented letters must match exactly. The end test comes after the
// comparison: a shorter name has already differed there, its 0 against a letter, so neither string
// is read past its end.
bool NamesEqualIgnoringAsciiCase(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        char16_t x = *a, y = *b;
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

namespace {

// Whether text equals name, whose length units hold no 0; text is read no further than its
// first unit that differs.
bool SameText(const char16_t* name, uint32_t length, const char16_t* text) {
    // Units are compared in pairs, and an odd last one is handled after the loop. With length 5
    // the loop covers 0 to 3 and leaves i at 4, so text[4] is compared and then text[5] must be 0;
    // with length 4 it ends with i equal to length.
    uint32_t i = 0;
    for (; i + 2 <= length; i += 2)
        if (text[i] != name[i] || text[i + 1] != name[i + 1])
            return false;
    return (i == length || text[i] == name[i]) && text[length] == 0;
}

// Positions are computed in 64 bits and stored in 32. Values below -1 become -1, the mark for no
// position, and values too large stay at INT32_MAX, where MoveNext refuses to count further.
int32_t ClampPosition(int64_t p) {
    if (p > INT32_MAX)
        return INT32_MAX;
    if (p < -1)
        return -1;
    return static_cast<int32_t>(p);
}

} // namespace

CRecordSetImplementation::CRecordSetImplementation(CTableDescriptor* table_,
                                                   CDataBaseDescriptor* dataBaseDescriptor_,
                                                   IStreamManager* streamManager_,
                                                   uint32_t* openBlobStreams_)
    : streamManager(streamManager_), own(OwnStreamManager(streamManager_)),
      dataBaseDescriptor(dataBaseDescriptor_), table(table_), openBlobStreams(openBlobStreams_) {}

CRecordSetImplementation::~CRecordSetImplementation() = default;

// The other methods use table and streamManager without a null test, so this is where both are
// refused. UseManager comes before Bind so that later reads of the record can go through the
// mapping.
DBRESULT CRecordSetImplementation::Open() {
    if (!streamManager || !table)
        return DBE_INVALID_ARGUMENT;
    DBRESULT r = streamManager->OpenForRead();
    if (r)
        return r;
    record.UseManager(streamManager, own);
    return record.Bind(table->GetFields());
}

// The pointer is set only on success, so a failed attempt leaves it null and the next call asks
// the table again.
DBRESULT CRecordSetImplementation::EnsureRowIndex() {
    if (rowIndex)
        return DB_OK;
    CRowIndex* index = nullptr;
    DBRESULT r = table->GetRowIndex(streamManager, &index);
    if (r)
        return r;
    rowIndex = index;
    return DB_OK;
}

// There is no reference count: the object must have been made with new, and the caller's pointer
// is dead after this call.
DBRESULT CRecordSetImplementation::Release() {
    delete this;
    return DB_OK;
}

// The position changes only after the record was loaded. A failed read therefore leaves both the
// old record and the old position in place.
DBRESULT CRecordSetImplementation::Load(uint32_t address, int64_t newPosition) {
    DBRESULT r = record.LoadRecord(streamManager, address);
    if (r)
        return r;
    position = ClampPosition(newPosition);
    return DB_OK;
}

DBRESULT CRecordSetImplementation::MoveFirst() {
    if (record.IsEditing())
        return DBE_WRONG_STATE;
    uint32_t first = table->GetFirstRecord();
    if (first == 0)
        return DBE_END_OF_DATA;
    return Load(first, 0);
}

DBRESULT CRecordSetImplementation::MoveLast() {
    if (record.IsEditing())
        return DBE_WRONG_STATE;
    uint32_t last = table->GetLastRecord();
    uint32_t count = table->GetRowCount();
    // Both are tested because the position comes from the count: 5 rows give position 4, while a
    // count of 0 would give -1 with a record loaded.
    if (last == 0 || count == 0)
        return DBE_END_OF_DATA;
    return Load(last, static_cast<int64_t>(count) - 1);
}

DBRESULT CRecordSetImplementation::MoveNext() {
    if (record.IsEditing())
        return DBE_WRONG_STATE;
    // With no position the walk starts at the first record. Delete and AddNew set the position to
    // -1 too, so a MoveNext right after a successful Delete goes to the start of the table and not
    // to the row that followed.
    if (position == -1)
        return MoveFirst();
    uint32_t current = record.RecordAddress();
    if (current == 0)
        return DBE_WRONG_STATE;
    // Keeps the increment at the end from overflowing.
    if (position == INT32_MAX)
        return DBE_LIMIT_EXCEEDED;
    // The next word is read again: another record set may have appended after this record
    // or deleted the one that followed it since it was loaded.
    uint32_t next = 0;
    DBRESULT r = record.ReadWord(streamManager, current, &next);
    if (r)
        return r;
    if (next == 0)
        return DBE_END_OF_DATA;
    // The block is read into a local first, so a failed read or an id out of order leaves the
    // current record and position as they were.
    RecordBlock block;
    r = record.ReadBlock(streamManager, next, &block);
    if (r)
        return r;
    // Ids increase along the list; anything else is a damaged list (a cycle among others).
    if (block.id <= record.RecordId())
        return DBE_NOT_FOUND;
    r = record.AcceptRecord(next, block);
    if (r)
        return r;
    ++position;
    return DB_OK;
}

DBRESULT CRecordSetImplementation::Move(int32_t n, uint32_t origin) {
    if (record.IsEditing())
        return DBE_WRONG_STATE;
    // The target is worked out in 64 bits because position plus or minus n can leave the 32-bit
    // range, for instance when n is INT32_MIN and is subtracted.
    int64_t count = table->GetRowCount();
    int64_t target;
    switch (origin) {
    case STREAM_SEEK_FORWARD:
        target = static_cast<int64_t>(position) + n;
        break;
    case STREAM_SEEK_BACKWARD:
        target = static_cast<int64_t>(position) - n;
        break;
    case STREAM_SEEK_ABSOLUTE:
        target = n;
        break;
    case STREAM_SEEK_FROM_END:
        // Counts back from the last row: with 10 rows, n = 0 gives 9 and n = 9 gives 0.
        target = count - 1 - n;
        break;
    default:
        return DBE_INVALID_ARGUMENT;
    }
    // This test comes before the range tests, so a move that stays at -1 succeeds without loading
    // anything. The current record is not read again either.
    if (target == position)
        return DB_OK;
    // A target before the first row is a bad argument, while one past the last row is reported as
    // the end of the data; callers can tell the two apart.
    if (target < 0)
        return DBE_INVALID_ARGUMENT;
    if (target >= count || target > INT32_MAX)
        return DBE_END_OF_DATA;
    DBRESULT r = EnsureRowIndex();
    if (r)
        return r;
    uint32_t address = rowIndex->GetAt(static_cast<int32_t>(target));
    if (address == 0)
        return DBE_END_OF_DATA;
    return Load(address, target);
}

DBRESULT CRecordSetImplementation::GetPosition(int32_t* out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    *out = position;
    return DB_OK;
}

DBRESULT CRecordSetImplementation::GetRecordCount(uint32_t* out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    *out = table->GetRowCount();
    return DB_OK;
}

// Id 0 is refused because it marks a buffer without a record. The index found for the id is also
// the row's position, so it is handed to Load as such.
DBRESULT CRecordSetImplementation::MoveToId(uint32_t id) {
    if (record.IsEditing())
        return DBE_WRONG_STATE;
    if (id == 0)
        return DBE_INVALID_ARGUMENT;
    if (id == record.RecordId())
        return DB_OK;
    DBRESULT r = EnsureRowIndex();
    if (r)
        return r;
    int32_t found = rowIndex->FindById(id);
    if (found < 0)
        return DBE_NOT_FOUND;
    uint32_t address = rowIndex->GetAt(found);
    if (address == 0)
        return DBE_NOT_FOUND;
    return Load(address, found);
}

DBRESULT CRecordSetImplementation::GetRecordId(uint32_t* out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    if (record.RecordId() == 0)
        return DBE_WRONG_STATE;
    *out = record.RecordId();
    return DB_OK;
}

DBRESULT CRecordSetImplementation::GetRecordTime(uint32_t* out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    if (record.RecordAddress() == 0)
        return DBE_WRONG_STATE;
    *out = record.RecordTime();
    return DB_OK;
}

// Remembered names are matched by the caller's pointer first and by their text second, because a
// caller may reuse one buffer for different names. The stored pointer is only compared, never read
// through, so it may outlive the caller's string.
int32_t CRecordSetImplementation::FindField(const char16_t* name) const {
    // Callers ask for the same names in the same order row after row: the entry after the
    // last one found is looked at first.
    for (uint32_t k = 0; k < kNameHits; ++k) {
        // The search starts one past the last hit and wraps round, so each entry is looked at once
        // and the last hit itself comes at the end.
        uint32_t at = (lastNameHit + 1 + k) % kNameHits;
        const NameHit& hit = nameHits[at];
        if (hit.name != name || !hit.name)
            continue;
        lastNameHit = at;
        // The field names do not change, so a field whose name equals the text now is still
        // the first such field.
        if (SameText(hit.fieldName, hit.length, name))
            return hit.field;
        // A pointer stands in at most one entry, so once its text no longer matches, the other
        // entries cannot help and the full search takes over.
        break;
    }
    return FindFieldByName(name);
}

// Kept out of line, so that the look-up of a remembered name stays a short leaf.
__attribute__((noinline)) int32_t
CRecordSetImplementation::FindFieldByName(const char16_t* name) const {
    // The first field with an equal name wins. A name that is not found is not remembered, so each
    // miss costs a pass over all the fields.
    uint32_t count = record.GetFieldCount();
    for (uint32_t i = 0; i < count; ++i)
        if (WideStringEquals(record.GetField(static_cast<uint16_t>(i))->GetName(), name)) {
            // Any older entry for this pointer is emptied before the new one is stored; FindField
            // stops at the first entry with the pointer and relies on there being no second.
            for (NameHit& same : nameHits)
                if (same.name == name)
                    same.name = nullptr;
            // Entries are replaced in turn. Setting lastNameHit here makes the next look-up start
            // after the new entry.
            lastNameHit = nextNameHit++ % kNameHits;
            const char16_t* fieldName = record.GetField(static_cast<uint16_t>(i))->GetName();
            uint32_t length = 0;
            while (fieldName[length])
                ++length;
            // The entry keeps the descriptor's own name pointer and not a copy, so the field
            // descriptors have to stay alive as long as the record set uses the entry.
            nameHits[lastNameHit] = {name, fieldName, static_cast<int32_t>(i), length};
            return static_cast<int32_t>(i);
        }
    return -1;
}

DBRESULT CRecordSetImplementation::GetValue(const char16_t* name, CValue* out) {
    if (!name)
        return DBE_INVALID_ARGUMENT;
    int32_t field = FindField(name);
    if (field < 0)
        return DBE_NOT_FOUND;
    return GetValueByIndex(static_cast<uint16_t>(field), out);
}

DBRESULT CRecordSetImplementation::GetValueByIndex(uint16_t field, CValue* out) {
    return record.GetValue(streamManager, field, out);
}

DBRESULT CRecordSetImplementation::OpenBlobRead(const char16_t* name, IReadStream** out) {
    if (!name)
        return DBE_INVALID_ARGUMENT;
    int32_t field = FindField(name);
    if (field < 0)
        return DBE_NOT_FOUND;
    return OpenBlobReadByIndex(static_cast<uint16_t>(field), out);
}

DBRESULT CRecordSetImplementation::OpenBlobReadByIndex(uint16_t field, IReadStream** out) {
    return record.OpenBlobRead(streamManager, field, out);
}

DBRESULT CRecordSetImplementation::GetFieldSize(uint16_t field, uint32_t* out) {
    return record.GetFieldSize(streamManager, field, out);
}

DBRESULT CRecordSetImplementation::GetBlobCRC(uint16_t field, uint32_t* out) {
    return record.GetBlobCRC(streamManager, field, out);
}

DBRESULT CRecordSetImplementation::Edit() {
    return record.BeginEdit();
}

// Saves a new or an edited record. An error after the record was linked or rewritten comes from
// the time stamps: the row is in the file all the same, so a caller should not take each error to
// mean that nothing was saved.
DBRESULT CRecordSetImplementation::Update() {
    if (!record.IsEditing())
        return DBE_WRONG_STATE;
    DBRESULT r = streamManager->OpenForWrite();
    if (r)
        return r;
    // The table block and the last record are written through addresses read from the file:
    // nothing is written unless both lie in the data.
    r = CheckTableBlock();
    if (!r && record.IsNew() && table->GetLastRecord() != 0)
        r = CheckBlock(table->GetLastRecord(), kRecordBlockSize);
    if (r)
        return r;
    // One reading of the clock serves both the table and the database, so their stamps agree.
    uint32_t now = CurrentTime();
    if (record.IsNew()) {
        uint32_t address = 0;
        // The record's blocks are written before the list names them, so a failure here leaves the
        // list untouched.
        r = record.WriteNewRecord(streamManager, &address);
        if (r)
            return r;
        r = LinkNewRecord(address);
        if (r) {
            // Nothing names the new record: its blocks go back and the buffer is empty.
            record.FreeRecord(streamManager);
            position = -1;
            return r;
        }
        r = table->SetModificationTime(streamManager, now);
        // The database is stamped even when stamping the table failed; the first of the two errors
        // is the one returned.
        DBRESULT touched = dataBaseDescriptor->TouchModificationTime(streamManager, now, 0);
        if (!r)
            r = touched;
        // The row is written and linked. An index that cannot cache it keeps a valid prefix
        // of the list and reaches the row by walking later.
        if (rowIndex)
            rowIndex->Append(address);
        // A new record goes to the end of the list. If the table had 7 rows, the count is now 8
        // and the position 7.
        position = ClampPosition(static_cast<int64_t>(table->GetRowCount()) - 1);
        return r;
    }
    r = record.RewriteRecord(streamManager);
    if (r)
        return r;
    r = table->SetModificationTime(streamManager, now);
    DBRESULT touched = dataBaseDescriptor->TouchModificationTime(streamManager, now, 0);
    return r ? r : touched;
}

// The id is taken from the table's counter at once, not at Update, so another record set on the
// same table gets a different one. A last id of 41 makes this record 42 and leaves the counter at
// 42. CancelUpdate does not touch the counter, so ids can have gaps.
DBRESULT CRecordSetImplementation::AddNew(uint32_t* idOut) {
    uint32_t last = table->GetLastRecordId();
    if (last == UINT32_MAX)
        return DBE_LIMIT_EXCEEDED;
    uint32_t id = last + 1;
    table->SetLastRecordId(id);
    DBRESULT r = record.BeginNew(id);
    // The id is handed back only while the counter still holds it; lowering a counter that has
    // moved on would issue the same id twice.
    if (r && table->GetLastRecordId() == id)
        table->SetLastRecordId(last);
    position = -1;
    if (idOut)
        *idOut = id;
    return r;
}

DBRESULT CRecordSetImplementation::CancelUpdate() {
    if (!record.IsEditing())
        return DBE_WRONG_STATE;
    record.CancelEdit(streamManager);
    return DB_OK;
}

// Takes the current record out of the list and then frees its blocks. A new record is in no list
// yet, so deleting it is the same as cancelling it.
DBRESULT CRecordSetImplementation::Delete() {
    if (record.IsNew())
        return CancelUpdate();
    if (position == -1 || record.RecordId() == 0 || record.RecordAddress() == 0)
        return DBE_WRONG_STATE;
    if (record.IsEditing())
        record.CancelEdit(streamManager);
    DBRESULT r = EnsureRowIndex();
    if (r)
        return r;
    uint32_t address = record.RecordAddress();
    // The index must know the id at the very address the buffer holds. If the row is gone or lies
    // elsewhere, unlinking by this address would damage the list.
    int32_t pos = rowIndex->FindById(record.RecordId());
    if (pos < 0 || rowIndex->GetAt(pos) != address)
        return DBE_NOT_FOUND;
    // Stays 0 when the record is the first row; below, 0 means that the table's first record has
    // to change and not a previous record's next word.
    uint32_t prev = 0;
    if (pos > 0) {
        prev = rowIndex->GetAt(pos - 1);
        if (prev == 0)
            return DBE_NOT_FOUND;
    }
    // The record's own next word, as it is in the file now.
    uint32_t next = 0;
    r = streamManager->ReadU32(address, &next);
    if (r)
        return r;
    // Everything FreeRecord needs is read, and every block written through or freed is
    // checked, before anything is changed.
    if (!record.ValuesLoaded()) {
        r = record.LoadValues(streamManager);
        if (r)
            return r;
    }
    r = CheckTableBlock();
    if (!r && prev != 0)
        r = CheckStoredBlock(streamManager, prev, kRecordBlockSize);
    if (!r)
        r = record.CheckStoredBlocks(streamManager, record.FieldMask());
    if (r)
        return r;
    // The record leaves the list through the previous record's next word (or the table's
    // first record), then the table's counters are written. A failure takes back what was
    // written: the file stays as it was, and the record's blocks stay allocated while
    // anything may still name it.
    const uint32_t first = table->GetFirstRecord(), last = table->GetLastRecord();
    const uint32_t rows = table->GetRowCount();
    // A record's next word is the first word of its block, so the block address is also the
    // address to write. In a list A, B, C, deleting B writes C's address into A and leaves both
    // ends as they are.
    if (prev != 0) {
        r = streamManager->WriteU32(prev, next);
        if (r)
            return r;
    }
    if (prev == 0)
        table->SetFirstRecord(next);
    // Deleting C from A, B, C makes B the last record. Deleting the only record has both prev and
    // next at 0, so both ends become 0 and the table is empty.
    if (next == 0)
        table->SetLastRecord(prev);
    if (rows > 0)
        table->SetRowCount(rows - 1);
    r = table->WriteListWords(streamManager, prev == 0);
    // The descriptor gets its old words back, and the previous record points to this one again, so
    // the row is still reachable and nothing is freed.
    if (r) {
        table->SetFirstRecord(first);
        table->SetLastRecord(last);
        table->SetRowCount(rows);
        if (prev != 0)
            streamManager->WriteU32(prev, address);
        return r;
    }
    position = -1;
    // The index follows only after the file's list has changed; removing the row earlier would
    // leave the index wrong if a write failed.
    rowIndex->RemoveAt(pos);
    uint32_t now = CurrentTime();
    table->SetModificationTime(streamManager, now);
    dataBaseDescriptor->TouchModificationTime(streamManager, now, 0);
    // Comes last, when neither the list nor the index names the record any more. The results of
    // the two time stamps do not stop it, since the row is already gone from the list.
    return record.FreeRecord(streamManager);
}

// Appends a written record to the list. The mapped way is tried first; when it declines it has
// changed nothing, so the manager's calls below start from the same state.
DBRESULT CRecordSetImplementation::LinkNewRecord(uint32_t address) {
    if (LinkNewRecordMapped(address))
        return DB_OK;
    const uint32_t first = table->GetFirstRecord(), last = table->GetLastRecord();
    const uint32_t rows = table->GetRowCount();
    // The old last record gets the new address as its next word. In an empty table there is no
    // such record, and the first record is set instead.
    if (last != 0) {
        DBRESULT r = streamManager->WriteU32(last, address);
        if (r)
            return r;
    }
    table->SetLastRecord(address);
    table->SetRowCount(rows + 1);
    if (first == 0)
        table->SetFirstRecord(address);
    DBRESULT r = table->WriteListWords(streamManager, first == 0);
    // Undoes the append: the descriptor's words return to their old values and the old last record
    // ends the list again with a next word of 0.
    if (r) {
        table->SetFirstRecord(first);
        table->SetLastRecord(last);
        table->SetRowCount(rows);
        if (last != 0)
            streamManager->WriteU32(last, 0);
    }
    return r;
}

bool CRecordSetImplementation::LinkNewRecordMapped(uint32_t address) {
    // The table block's words: row count (+40), last issued id (+44), last record (+48), first
    // record (+52). The last record's next word, then the first record where it changes, then
    // the three counters, as WriteU32 and WriteListWords write them (the words WriteListWords
    // reads first to take back a failure are in the mapping, and nothing fails).
    const uint32_t block = table->GetBlockAddress();
    const uint32_t first = table->GetFirstRecord(), last = table->GetLastRecord();
    // Every range is tested before the first write, which is what lets the caller fall back to the
    // other way. The 16 bytes from +40 cover the four words at +40, +44, +48 and +52.
    if (!own || block == 0 || !own->MappedForRead(block + 40, 16) ||
        !own->MappedForWrite(block + 40, 16) || (last != 0 && !own->MappedForWrite(last, 4)))
        return false;
    if (last != 0)
        own->WriteWordsMapped(last, &address, 1);
    table->SetLastRecord(address);
    table->SetRowCount(table->GetRowCount() + 1);
    if (first == 0) {
        table->SetFirstRecord(address);
        own->WriteWordsMapped(block + 52, &address, 1);
    }
    // Built after the descriptor was updated, so the row count already includes the new record.
    // The three words are adjacent, so one write covers +40 to +51 and leaves the first record at
    // +52 alone.
    const uint32_t counters[3] = {table->GetRowCount(), table->GetLastRecordId(), address};
    own->WriteWordsMapped(block + 40, counters, 3);
    return true;
}

// The short way can only accept a block. Whatever it does not accept, such as an address below
// kFirstBlockAddress or a size of 0, goes to CheckStoredBlock, which decides the result.
DBRESULT CRecordSetImplementation::CheckBlock(uint32_t address, uint32_t size) const {
    // The read window's length to the end of data is where the mapping's readable part ends
    // (and the window, in memory at hand, could not have failed).
    if (own && address >= kFirstBlockAddress && size != 0 && own->MappedForRead(address, size) &&
        own->WindowMemoryAtHand())
        return DB_OK;
    return CheckStoredBlock(streamManager, address, size);
}

DBRESULT CRecordSetImplementation::CheckTableBlock() {
    return CheckBlock(table->GetBlockAddress(), CTableDescriptor::kBlockSize);
}

DBRESULT CRecordSetImplementation::Reserved() {
    return DBE_NOT_IMPLEMENTED;
}

DBRESULT CRecordSetImplementation::SetValue(const char16_t* name, const CValue* value) {
    if (!name)
        return DBE_INVALID_ARGUMENT;
    int32_t field = FindField(name);
    if (field < 0)
        return DBE_NOT_FOUND;
    return SetValueByIndex(static_cast<uint16_t>(field), value);
}

DBRESULT CRecordSetImplementation::SetValueByIndex(uint16_t field, const CValue* value) {
    return record.SetValue(streamManager, field, value);
}

DBRESULT CRecordSetImplementation::CreateBlobWrite(const char16_t* name, uint32_t size,
                                                   IWriteStream** out) {
    if (!name)
        return DBE_INVALID_ARGUMENT;
    int32_t field = FindField(name);
    if (field < 0)
        return DBE_NOT_FOUND;
    return CreateBlobWriteByIndex(static_cast<uint16_t>(field), size, out);
}

DBRESULT CRecordSetImplementation::CreateBlobWriteByIndex(uint16_t field, uint32_t size,
                                                          IWriteStream** out) {
    // The arguments are tested before the file is opened for writing, so a bad field number or a
    // null out has no effect on the manager.
    if (!out || field >= record.GetFieldCount())
        return DBE_INVALID_ARGUMENT;
    DBRESULT r = streamManager->OpenForWrite();
    if (r)
        return r;
    // Passing openBlobStreams on makes the stream count itself there until it is released.
    return record.CreateBlobWrite(streamManager, field, size, out, openBlobStreams);
}

uint32_t CRecordSetImplementation::GetFieldCount() {
    return record.GetFieldCount();
}

// Copies at most 32 units and then a 0, so the buffer needs room for 33. A longer name is cut at
// 32 units without an error.
DBRESULT CRecordSetImplementation::GetFieldName(uint16_t field, char16_t* buffer) {
    CFieldDescriptor* f = record.GetField(field);
    if (!f || !buffer)
        return DBE_INVALID_ARGUMENT;
    const char16_t* name = f->GetName();
    uint32_t i = 0;
    for (; i < 32 && name[i]; ++i)
        buffer[i] = name[i];
    buffer[i] = 0;
    return DB_OK;
}

DBRESULT CRecordSetImplementation::GetFieldType(uint16_t field, uint16_t* type) {
    CFieldDescriptor* f = record.GetField(field);
    if (!f || !type)
        return DBE_INVALID_ARGUMENT;
    *type = f->GetType();
    return DB_OK;
}

// Compares without regard to ASCII case, using neither FindField nor its remembered names. The
// first match wins, and index is left unchanged when there is none.
DBRESULT CRecordSetImplementation::GetFieldIndex(const char16_t* name, uint16_t* index) {
    if (!name || !index)
        return DBE_INVALID_ARGUMENT;
    uint32_t count = record.GetFieldCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (NamesEqualIgnoringAsciiCase(record.GetField(static_cast<uint16_t>(i))->GetName(),
                                        name)) {
            *index = static_cast<uint16_t>(i);
            return DB_OK;
        }
    }
    return DBE_NOT_FOUND;
}

// Bind accepts only bits of the form 1 << index, so field 3 gives 8; the bit can be tested
// directly against a record's field mask.
DBRESULT CRecordSetImplementation::GetFieldBit(uint16_t field, uint32_t* bit) {
    CFieldDescriptor* f = record.GetField(field);
    if (!f || !bit)
        return DBE_INVALID_ARGUMENT;
    *bit = f->GetFieldBit();
    return DB_OK;
}
