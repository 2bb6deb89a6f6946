#include "record_buffer.h"

#include <string.h>

#include <new>

#include "stream_manager.h"

namespace {

// Reads count words (1 to 32) at address in one ReadBytes and puts them in the file's byte
// order. The manager's ReadU32 of one word that differs from its own byte reversal tells
// whether that order is swapped; when every word reads the same both ways, it does not
// matter. A block that runs past the data fails as reading it word by word would.
DBRESULT ReadWords(IStreamManager* manager, uint32_t address, uint32_t count, uint32_t* out) {
    DBRESULT r = manager->ReadBytes(address, 4 * count, out);
    if (r)
        return r;
    for (uint32_t k = 0; k < count; ++k) {
        if (SwapBytes32(out[k]) == out[k])
            continue;
        uint32_t ordered = 0;
        r = manager->ReadU32(address + 4 * k, &ordered);
        if (r)
            return r;
        if (ordered != out[k])
            for (uint32_t j = 0; j < count; ++j)
                out[j] = SwapBytes32(out[j]);
        return DB_OK;
    }
    return DB_OK;
}

// Writes count words in the window's byte order in one call (the words are put in that order
// in place).
DBRESULT WriteWords(StreamHolder* window, uint32_t* words, uint32_t count) {
    if (count && window->IsSwapped())
        for (uint32_t k = 0; k < count; ++k)
            words[k] = SwapBytes32(words[k]);
    return window->Write(words, 4 * count);
}

// Bytes ahead of a record that are fetched into the cache as it is read (about nine route
// rows).
constexpr uint32_t kPrefetchAhead = 896;

void DecodeRecordBlock(const uint32_t* words, RecordBlock* out) {
    out->next = words[0];
    out->id = words[1];
    out->time = words[2];
    out->valuesBlock = words[3];
    out->fieldMask = words[4];
}

// count words (1 to 32) at p in the machine's order, from the file's order.
void OrderWords(const uint8_t* p, uint32_t count, bool swapped, uint32_t* out) {
    memcpy(out, p, 4 * count);
    if (swapped)
        for (uint32_t k = 0; k < count; ++k)
            out[k] = SwapBytes32(out[k]);
}

// The block of a text value (STRING or WSTRING) of the given StoredBlockSize, as CValue::Store
// writes it (u16 length, then the bytes or the units), made straight in the mapping of the
// library's own manager; false (nothing done) where that cannot take it.
bool StoreTextMapped(CStreamManagerImplementation* own, const CValue* value, uint32_t size,
                     uint32_t* stored) {
    uint8_t bytes[256];
    const uint16_t type = value->GetType();
    if ((type != VALUE_STRING && type != VALUE_WSTRING) || size < 2 || size > sizeof(bytes) ||
        !own->MappedForWrite(0, 0))
        return false;
    const bool swapped = (own->WriteFlags() & STREAM_ORDER_SWAPPED) != 0;
    const uint16_t n = static_cast<uint16_t>(type == VALUE_STRING ? size - 2 : (size - 2) / 2);
    const uint16_t length = swapped ? SwapBytes16(n) : n;
    memcpy(bytes, &length, 2);
    if (type == VALUE_STRING) {
        if (n)
            memcpy(bytes + 2, value->GetString(), n);
    } else if (!swapped) {
        if (n)
            memcpy(bytes + 2, value->GetWideString(), 2u * n);
    } else {
        const char16_t* text = value->GetWideString();
        for (uint32_t i = 0; i < n; ++i) {
            const uint16_t ordered = SwapBytes16(static_cast<uint16_t>(text[i]));
            memcpy(bytes + 2 + 2 * i, &ordered, 2);
        }
    }
    return own->WriteNewBlock(size, bytes, size, stored);
}

} // namespace

uint32_t CountBits(uint32_t mask) {
    mask -= (mask >> 1) & 0x55555555u;
    mask = (mask & 0x33333333u) + ((mask >> 2) & 0x33333333u);
    return (((mask + (mask >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

DBRESULT ReadRecordBlock(IStreamManager* manager, uint32_t address, RecordBlock* out) {
    if (!manager || !out)
        return DBE_INVALID_ARGUMENT;
    // Address 0 is the header: no record lives there.
    if (address == 0)
        return DBE_INVALID_ARGUMENT;
    if (address > UINT32_MAX - kRecordBlockSize)
        return DBE_INVALID_ARGUMENT;
    // The whole block straight from the manager, decoded from memory: no window.
    uint32_t words[5];
    DBRESULT r = ReadWords(manager, address, 5, words);
    // A block that runs past the data is no record; the end of a table is told by a next
    // word of 0, never by a failed read.
    if (r == DBE_END_OF_DATA)
        return DBE_NOT_FOUND;
    if (r)
        return r;
    DecodeRecordBlock(words, out);
    return DB_OK;
}

DBRESULT ReadBlobLength(IStreamManager* manager, uint32_t address, uint32_t* length) {
    uint32_t n = 0;
    DBRESULT r = manager->ReadU32(address, &n);
    if (r)
        return r;
    if (address > UINT32_MAX - 8 || n > UINT32_MAX - 8 - address)
        return DBE_END_OF_DATA;
    if (n != 0) {
        // The last data byte must be there.
        uint8_t last;
        r = manager->ReadBytes(address + 8 + n - 1, 1, &last);
        if (r)
            return DBE_END_OF_DATA;
    }
    *length = n;
    return DB_OK;
}

const uint8_t* CRecordDescriptor::Mapped(IStreamManager* manager, uint32_t address,
                                         uint32_t n) const {
    return manager == ownManager && own ? own->MappedForRead(address, n) : nullptr;
}

DBRESULT CRecordDescriptor::ReadWordsOf(IStreamManager* manager, uint32_t address, uint32_t count,
                                        uint32_t* out) const {
    // The bytes ReadWords would copy, in the order its probe would find.
    if (const uint8_t* p = Mapped(manager, address, 4 * count)) {
        OrderWords(p, count, own->ReadSwapped(), out);
        return DB_OK;
    }
    return ReadWords(manager, address, count, out);
}

DBRESULT CRecordDescriptor::ReadWord(IStreamManager* manager, uint32_t address,
                                     uint32_t* out) const {
    if (const uint8_t* p = out ? Mapped(manager, address, 4) : nullptr) {
        OrderWords(p, 1, own->ReadSwapped(), out);
        return DB_OK;
    }
    return manager->ReadU32(address, out);
}

DBRESULT CRecordDescriptor::ReadBlock(IStreamManager* manager, uint32_t address,
                                      RecordBlock* out) const {
    const uint8_t* p = out && address != 0 && address <= UINT32_MAX - kRecordBlockSize
                           ? Mapped(manager, address, kRecordBlockSize)
                           : nullptr;
    if (!p)
        return ReadRecordBlock(manager, address, out);
    // Records are mostly read in file order, each with its values close behind it: the
    // bytes some records ahead are asked for now, to be in the cache when their turn comes.
    if (own->MappedForRead(address, kPrefetchAhead + 128)) {
        __builtin_prefetch(p + kPrefetchAhead);
        __builtin_prefetch(p + kPrefetchAhead + 64);
    }
    uint32_t words[5];
    OrderWords(p, 5, own->ReadSwapped(), words);
    DecodeRecordBlock(words, out);
    return DB_OK;
}

DBRESULT CRecordDescriptor::BlobLength(IStreamManager* manager, uint32_t address,
                                       uint32_t* length) const {
    const uint8_t* p = Mapped(manager, address, 4);
    if (!p)
        return ReadBlobLength(manager, address, length);
    uint32_t n = 0;
    OrderWords(p, 1, own->ReadSwapped(), &n);
    if (address > UINT32_MAX - 8 || n > UINT32_MAX - 8 - address)
        return DBE_END_OF_DATA;
    // The last data byte must be there.
    if (n != 0 && !Mapped(manager, address + 8 + n - 1, 1))
        return ReadBlobLength(manager, address, length);
    *length = n;
    return DB_OK;
}

CRecordDescriptor::~CRecordDescriptor() {
    delete[] storedValues;
    delete[] newValues;
    streamSlots.FreeAll();
}

CFieldDescriptor* CRecordDescriptor::GetField(uint16_t field) const {
    if (!fieldList || field >= fieldCount)
        return nullptr;
    return static_cast<CFieldDescriptor*>(fieldList->GetAt(field));
}

uint32_t CRecordDescriptor::AllFieldBits() const {
    return fieldCount >= 32 ? 0xFFFFFFFFu : (1u << fieldCount) - 1;
}

DBRESULT CRecordDescriptor::Bind(const ItemPointerArray* list) {
    if (!list)
        return DBE_INVALID_ARGUMENT;
    uint32_t count = static_cast<uint32_t>(list->GetCount());
    if (count > 32)
        return DBE_WRONG_STATE;
    uint16_t types[32];
    for (uint32_t i = 0; i < count; ++i) {
        CFieldDescriptor* f = static_cast<CFieldDescriptor*>(list->GetAt(static_cast<int32_t>(i)));
        if (!f || f->GetFieldBit() != (1u << i))
            return DBE_WRONG_STATE;
        types[i] = f->GetType();
    }
    delete[] storedValues;
    delete[] newValues;
    storedValues = nullptr;
    newValues = nullptr;
    fieldList = list;
    fieldCount = 0;
    if (count) {
        storedValues = new (std::nothrow) uint32_t[count]();
        if (!storedValues)
            return DBE_OUT_OF_MEMORY;
    }
    memcpy(fieldTypes, types, count * sizeof(types[0]));
    fieldCount = count;
    return DB_OK;
}

DBRESULT CRecordDescriptor::LoadRecord(IStreamManager* manager, uint32_t address) {
    if (editing)
        return DBE_WRONG_STATE;
    RecordBlock block;
    DBRESULT r = ReadBlock(manager, address, &block);
    if (r)
        return r;
    return AcceptRecord(address, block);
}

DBRESULT CRecordDescriptor::AcceptRecord(uint32_t address, const RecordBlock& block) {
    if (editing)
        return DBE_WRONG_STATE;
    if (address == 0)
        return DBE_INVALID_ARGUMENT;
    recordAddress = address;
    nextRecord = block.next;
    recordId = block.id;
    recordTime = block.time;
    valuesBlock = block.valuesBlock;
    fieldMask = block.fieldMask;
    isNew = 0;
    pendingMask = 0;
    clearedMask = 0;
    valuesLoaded = 0;
    return DB_OK;
}

DBRESULT CRecordDescriptor::LoadValues(IStreamManager* manager) {
    if (!manager)
        return DBE_INVALID_ARGUMENT;
    if (fieldMask == 0) {
        valuesLoaded = 1;
        return DB_OK;
    }
    if (valuesBlock == 0)
        return DBE_WRONG_STATE;
    // The entries of the bound fields come first (bits beyond them belong to no field): read
    // straight from the manager and decoded from memory, no window.
    uint32_t entries[32];
    const uint32_t bound = fieldMask & AllFieldBits();
    uint32_t count = CountBits(bound);
    uint32_t length = bound == fieldMask ? 4 * count : 4 * CountBits(fieldMask);
    if (count != 0 && valuesBlock <= UINT32_MAX - length) {
        DBRESULT r = ReadWordsOf(manager, valuesBlock, count, entries);
        if (r)
            return r;
    } else {
        // Nothing to read, or a block past the end of the address space.
        StreamHolder window;
        DBRESULT r = manager->OpenRead(valuesBlock, length, window.ReadTarget());
        if (r)
            return r;
    }
    for (uint32_t bits = bound, k = 0; bits; bits &= bits - 1, ++k)
        storedValues[__builtin_ctz(bits)] = entries[k];
    valuesLoaded = 1;
    return DB_OK;
}

DBRESULT CRecordDescriptor::EnsureValues(IStreamManager* manager) {
    return valuesLoaded ? DB_OK : LoadValues(manager);
}

DBRESULT CRecordDescriptor::GetValue(IStreamManager* manager, uint16_t field, CValue* out) {
    // GetField(field) is not null exactly for the bound fields.
    if (!fieldList || field >= fieldCount || !out)
        return DBE_INVALID_ARGUMENT;
    DBRESULT r = EnsureValues(manager);
    if (r)
        return r;
    if (!(fieldMask & (1u << field)))
        return GetField(field)->GetDefault(out);
    const uint32_t stored = storedValues[field];
    const uint16_t type = fieldTypes[field];
    if (type == VALUE_INT32) {
        out->SetInt32(static_cast<int32_t>(stored)); // what Load makes of it
        return DB_OK;
    }
    if (type == VALUE_WSTRING && (stored & 1) == 0) {
        // A text in the machine's order that starts with a character: the copy Load would
        // make, taken from the mapping.
        const uint8_t* p = Mapped(manager, stored, 2);
        uint16_t n = 0;
        if (p && !own->ReadSwapped())
            memcpy(&n, p, 2);
        const uint8_t* text = n != 0 && SwapBytes16(n) != n && n != VALUE_TEXT_OWN_LENGTH
                                  ? Mapped(manager, stored + 2, 2u * n)
                                  : nullptr;
        if (text && (text[0] | text[1]) != 0)
            return out->SetWideString(reinterpret_cast<const char16_t*>(text), n);
    }
    return out->Load(manager, stored, type);
}

// The CRC block of a stored BLOB field; DBE_NOT_FOUND when the record stores none.
DBRESULT CRecordDescriptor::StoredBlob(IStreamManager* manager, uint16_t field, uint32_t* address) {
    if (!(fieldMask & (1u << field)))
        return DBE_NOT_FOUND;
    DBRESULT r = EnsureValues(manager);
    if (r)
        return r;
    // Address 0 is the header, never a BLOB.
    if (storedValues[field] == 0)
        return DBE_NOT_FOUND;
    *address = storedValues[field];
    return DB_OK;
}

DBRESULT CRecordDescriptor::GetFieldSize(IStreamManager* manager, uint16_t field, uint32_t* out) {
    CFieldDescriptor* f = GetField(field);
    if (!f || !out)
        return DBE_INVALID_ARGUMENT;
    DBRESULT r = EnsureValues(manager);
    if (r)
        return r;
    uint16_t type = f->GetType();
    bool stored = (fieldMask & (1u << field)) != 0;
    switch (type) {
    case VALUE_BLOB: {
        uint32_t address = 0;
        r = StoredBlob(manager, field, &address);
        if (r)
            return r;
        return BlobLength(manager, address, out);
    }
    case VALUE_STRING:
    case VALUE_WSTRING: {
        if (!stored)
            return DBE_NOT_FOUND;
        uint16_t n = 0;
        if (storedValues[field] != 0) {
            r = manager->ReadU16(storedValues[field], &n);
            if (r)
                return r;
        }
        *out = n;
        return DB_OK;
    }
    case VALUE_BINARY16:
        *out = 16;
        return DB_OK;
    default:
        *out = 4;
        return DB_OK;
    }
}

DBRESULT CRecordDescriptor::GetBlobCRC(IStreamManager* manager, uint16_t field, uint32_t* out) {
    CFieldDescriptor* f = GetField(field);
    if (!f || !out || f->GetType() != VALUE_BLOB)
        return DBE_INVALID_ARGUMENT;
    uint32_t address = 0;
    DBRESULT r = StoredBlob(manager, field, &address);
    if (r)
        return r;
    if (address > UINT32_MAX - 4)
        return DBE_END_OF_DATA;
    return manager->ReadU32(address + 4, out);
}

DBRESULT CRecordDescriptor::OpenBlobRead(IStreamManager* manager, uint16_t field,
                                         IReadStream** out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    *out = nullptr;
    if (!fieldList || field >= fieldCount || fieldTypes[field] != VALUE_BLOB)
        return DBE_INVALID_ARGUMENT;
    uint32_t address = 0;
    DBRESULT r = StoredBlob(manager, field, &address);
    if (r)
        return r;
    uint32_t length = 0;
    r = BlobLength(manager, address, &length);
    if (r)
        return r;
    if (manager == ownManager && own)
        return own->OpenRead(address + 8, length, out); // the same call, without the vtable
    return manager->OpenRead(address + 8, length, out);
}

DBRESULT CRecordDescriptor::EnsureNewValues() {
    if (newValues || fieldCount == 0)
        return DB_OK;
    newValues = new (std::nothrow) uint32_t[fieldCount]();
    return newValues ? DB_OK : DBE_OUT_OF_MEMORY;
}

DBRESULT CRecordDescriptor::BeginNew(uint32_t id) {
    if (editing)
        return DBE_WRONG_STATE;
    DBRESULT r = EnsureNewValues();
    if (r)
        return r;
    isNew = 1;
    editing = 1;
    valuesLoaded = 0;
    nextRecord = 0;
    valuesBlock = 0;
    recordAddress = 0;
    fieldMask = 0;
    pendingMask = 0;
    clearedMask = 0;
    recordId = id;
    return DB_OK;
}

DBRESULT CRecordDescriptor::BeginEdit() {
    if (editing || recordAddress == 0)
        return DBE_WRONG_STATE;
    DBRESULT r = EnsureNewValues();
    if (r)
        return r;
    pendingMask = 0;
    clearedMask = 0;
    editing = 1;
    return DB_OK;
}

void CRecordDescriptor::DropPending(IStreamManager* manager, uint16_t field) {
    uint32_t bit = 1u << field;
    if (!(pendingMask & bit))
        return;
    FreeValueStorage(manager, newValues[field], GetField(field)->GetType());
    pendingMask &= ~bit;
}

DBRESULT CRecordDescriptor::SetValue(IStreamManager* manager, uint16_t field, const CValue* value) {
    if (!editing)
        return DBE_WRONG_STATE;
    CFieldDescriptor* f = GetField(field);
    if (!f || !value || !manager)
        return DBE_INVALID_ARGUMENT;
    uint16_t type = value->GetType();
    uint16_t fieldType = f->GetType();
    if (type != VALUE_EMPTY && type != fieldType)
        return DBE_INVALID_ARGUMENT;
    // A BLOB value is only an address: a record would take ownership of a block that is not
    // its own. BLOBs are written through CreateBlobWrite.
    if (type == VALUE_BLOB)
        return DBE_INVALID_ARGUMENT;
    uint32_t bit = 1u << field;
    uint32_t entry = 0;
    if (type == VALUE_EMPTY) {
        if (fieldMask & bit)
            clearedMask |= bit;
    } else {
        const uint32_t size = value->StoredBlockSize();
        CStreamManagerImplementation* direct =
            type == VALUE_STRING || type == VALUE_WSTRING ? OwnFor(manager) : nullptr;
        DBRESULT r = direct && StoreTextMapped(direct, value, size, &entry)
                         ? DB_OK
                         : value->Store(manager, &entry);
        if (r) {
            // A value block that was made but not filled goes back to the heap.
            if (entry != 0 && size != 0)
                manager->FreeBlock(entry, size);
            return r;
        }
    }
    DropPending(manager, field);
    if (type != VALUE_EMPTY) {
        newValues[field] = entry;
        pendingMask |= bit;
    }
    return DB_OK;
}

namespace {

// The BLOB stream handed out: the manager's CRC window, counted while it is open. Released,
// a block of fixed size keeps only what was written (the length stored): the rest goes back
// to the heap, as freeing the value later frees only the stored length.
class CBlobWriteStream final : public IWriteStream, public quarnel_storage::SlotUser {
public:
    CBlobWriteStream(IWriteStream* window, IStreamManager* manager, uint32_t address,
                     uint32_t reserved, uint32_t* openStreams)
        : window_(window), manager_(manager), address_(address), reserved_(reserved),
          openStreams_(openStreams) {
        if (openStreams_)
            ++*openStreams_;
    }

    DBRESULT QueryInterface(uint32_t ids, void** out) override {
        if (!out)
            return DBE_INVALID_ARGUMENT;
        void* inner = nullptr;
        DBRESULT r = window_->QueryInterface(ids, &inner);
        *out = r ? nullptr : static_cast<IWriteStream*>(this);
        return r;
    }
    // The stream lives in memory lent by a slot of its record, given back at release.
    void Pool(const quarnel_storage::SlotLease& lease) { lease_ = lease; }
    // The record is going away: Release then frees the memory itself.
    void Orphan() override { lease_.slot = nullptr; }

    DBRESULT Release() override {
        DBRESULT r = window_->Release();
        uint32_t length = 0;
        if (!r && reserved_ > 8 && manager_->ReadU32(address_, &length) == DB_OK &&
            length <= reserved_ - 8) {
            uint32_t used = (length + 8 + 3) & ~3u;
            if (used < reserved_)
                manager_->FreeBlock(address_ + used, reserved_ - used);
        }
        if (openStreams_ && *openStreams_)
            --*openStreams_;
        if (!lease_.InSlot()) {
            delete this;
            return r;
        }
        const quarnel_storage::SlotLease lease = lease_;
        this->~CBlobWriteStream();
        lease.GiveBack();
        return r;
    }
    uint32_t GetFlags() override { return window_->GetFlags(); }
    DBRESULT SetFlags(uint32_t flags) override { return window_->SetFlags(flags); }
    DBRESULT Write(const void* buffer, uint32_t n) override { return window_->Write(buffer, n); }
    DBRESULT PutByte(int32_t value) override { return window_->PutByte(value); }

private:
    ~CBlobWriteStream() = default;

    IWriteStream* window_;
    IStreamManager* manager_;
    uint32_t address_;
    uint32_t reserved_; // the block's size for a fixed size, 0 open-ended
    uint32_t* openStreams_;
    quarnel_storage::SlotLease lease_;
};

} // namespace

DBRESULT CRecordDescriptor::CreateBlobWrite(IStreamManager* manager, uint16_t field, uint32_t size,
                                            IWriteStream** out, uint32_t* openStreams) {
    if (!editing)
        return DBE_WRONG_STATE;
    CFieldDescriptor* f = GetField(field);
    if (!f || f->GetType() != VALUE_BLOB || !out || !manager)
        return DBE_INVALID_ARGUMENT;
    uint32_t address = 0;
    IWriteStream* window = nullptr;
    if (CStreamManagerImplementation* direct = OwnFor(manager); direct && size == 0) {
        // An open-ended BLOB keeps all it is given: the own manager's CRC window, counting
        // itself, does all that the stream below would.
        DBRESULT r = direct->CreateCountedCRCStream(0, &address, &window, openStreams);
        if (r)
            return r;
        DropPending(manager, field);
        newValues[field] = address;
        pendingMask |= 1u << field;
        *out = window;
        return DB_OK;
    }
    DBRESULT r = manager->CreateCRCStream(size, &address, &window);
    if (r)
        return r;
    // CreateCRCStream accepted the size: 8 + size rounded up to 4 fits 32 bits.
    const uint32_t reserved = size ? ((size + 3) & ~3u) + 8 : 0;
    const quarnel_storage::SlotLease lease = streamSlots.Lend(sizeof(CBlobWriteStream));
    CBlobWriteStream* stream =
        lease.InSlot()
            ? new (lease.memory) CBlobWriteStream(window, manager, address, reserved, openStreams)
            : new (std::nothrow) CBlobWriteStream(window, manager, address, reserved, openStreams);
    if (lease.InSlot()) {
        stream->Pool(lease);
        streamSlots.Hold(lease, stream);
    }
    if (!stream) {
        window->Release();
        manager->FreeBlock(address, reserved ? reserved : 8);
        return DBE_OUT_OF_MEMORY;
    }
    window = stream;
    DropPending(manager, field);
    newValues[field] = address;
    pendingMask |= 1u << field;
    *out = window;
    return DB_OK;
}

DBRESULT CRecordDescriptor::WriteNewRecord(IStreamManager* manager, uint32_t* address) {
    if (!isNew)
        return DBE_WRONG_STATE;
    if (!manager || !address)
        return DBE_INVALID_ARGUMENT;
    *address = 0;
    uint32_t values = 0;
    uint32_t record = 0;
    // A failure gives back the blocks made so far, latest first; the edit goes on.
    auto giveBack = [&](DBRESULT r) {
        if (record != 0)
            manager->FreeBlock(record, kRecordBlockSize);
        if (values != 0)
            manager->FreeBlock(values, 4 * CountBits(pendingMask));
        return r;
    };
    CStreamManagerImplementation* direct = OwnFor(manager);
    // Words put in the file's order and made into a block of size bytes straight in the
    // mapping; false with the words as they were where it cannot take them.
    auto writeMapped = [&](uint32_t size, uint32_t* words, uint32_t count, uint32_t* block) {
        if (!direct || !direct->MappedForWrite(0, 0))
            return false;
        const bool swapped = (direct->WriteFlags() & STREAM_ORDER_SWAPPED) != 0;
        if (swapped)
            for (uint32_t k = 0; k < count; ++k)
                words[k] = SwapBytes32(words[k]);
        if (direct->WriteNewBlock(size, words, 4 * count, block))
            return true;
        if (swapped)
            for (uint32_t k = 0; k < count; ++k)
                words[k] = SwapBytes32(words[k]);
        return false;
    };
    if (pendingMask) {
        // The entries put together in memory, then written in one call.
        uint32_t entries[32];
        uint32_t count = 0;
        for (uint32_t i = 0; i < fieldCount; ++i)
            if (pendingMask & (1u << i))
                entries[count++] = newValues[i];
        if (!writeMapped(4 * CountBits(pendingMask), entries, count, &values)) {
            StreamHolder window;
            DBRESULT r =
                manager->CreateStream(4 * CountBits(pendingMask), &values, window.WriteTarget());
            if (r) {
                values = 0;
                return r;
            }
            r = WriteWords(&window, entries, count);
            if (r)
                return giveBack(r);
        }
    }
    uint32_t now = CurrentTime();
    uint32_t words[5] = {0, recordId, now, values, pendingMask};
    if (!writeMapped(kRecordBlockSize, words, 5, &record)) {
        StreamHolder window;
        DBRESULT r = manager->CreateStream(kRecordBlockSize, &record, window.WriteTarget());
        if (r) {
            record = 0;
            return giveBack(r);
        }
        r = WriteWords(&window, words, 5);
        if (r)
            return giveBack(r);
    }
    recordAddress = record;
    nextRecord = 0;
    EndEditAsStored(values, pendingMask, now);
    *address = record;
    return DB_OK;
}

DBRESULT CRecordDescriptor::CheckStoredBlocks(IStreamManager* manager, uint32_t freed) {
    if (recordAddress == 0)
        return DBE_WRONG_STATE;
    DBRESULT r = CheckStoredBlock(manager, recordAddress, kRecordBlockSize);
    if (r || fieldMask == 0)
        return r;
    r = EnsureValues(manager);
    if (!r)
        r = CheckStoredBlock(manager, valuesBlock, 4 * CountBits(fieldMask));
    for (uint32_t i = 0; i < fieldCount && !r; ++i) {
        uint32_t bit = 1u << i;
        uint16_t type = GetField(static_cast<uint16_t>(i))->GetType();
        if (!(freed & fieldMask & bit) || type == VALUE_INT32 || storedValues[i] == 0)
            continue;
        // The block's own length is checked when it is freed; its address is checked here.
        if (storedValues[i] < kFirstBlockAddress)
            r = DBE_NOT_FOUND;
    }
    return r;
}

DBRESULT CRecordDescriptor::RewriteRecord(IStreamManager* manager) {
    if (isNew || !editing || recordAddress == 0)
        return DBE_WRONG_STATE;
    if (!manager)
        return DBE_INVALID_ARGUMENT;
    if (pendingMask == 0 && clearedMask == 0) {
        editing = 0;
        return DB_OK;
    }
    DBRESULT r;
    if (fieldMask != 0) {
        r = LoadValues(manager);
        if (r)
            return r;
    }
    // Nothing is written unless every block written through or freed is in the data.
    r = CheckStoredBlocks(manager, clearedMask | pendingMask);
    if (r)
        return r;
    // Bits without a field (a damaged mask) are not carried into the new block.
    uint32_t newMask = ((fieldMask & ~clearedMask) | pendingMask) & AllFieldBits();
    uint32_t values = 0;
    if (newMask) {
        StreamHolder window;
        r = manager->CreateStream(4 * CountBits(newMask), &values, window.WriteTarget());
        if (r)
            return r;
        for (uint32_t i = 0; i < fieldCount; ++i) {
            uint32_t bit = 1u << i;
            if (!(newMask & bit))
                continue;
            r = window.WriteU32((pendingMask & bit) ? newValues[i] : storedValues[i]);
            if (r) {
                manager->FreeBlock(values, 4 * CountBits(newMask));
                return r;
            }
        }
    }
    uint32_t now = CurrentTime();
    {
        // Time, values block and mask change together, in one write, so they always agree.
        StreamHolder window;
        r = manager->OpenWrite(recordAddress + 8, 12, window.WriteTarget());
        if (!r) {
            const bool swapped = window.IsSwapped();
            const uint32_t words[3] = {now, values, newMask};
            uint8_t bytes[12];
            for (int k = 0; k < 3; ++k) {
                const uint32_t w = swapped ? SwapBytes32(words[k]) : words[k];
                memcpy(bytes + 4 * k, &w, 4);
            }
            r = window.Write(bytes, sizeof(bytes));
        }
        if (r) {
            if (values != 0)
                manager->FreeBlock(values, 4 * CountBits(newMask));
            return r;
        }
    }
    // The new record is in the file: only now is the old storage given back.
    uint32_t oldMask = fieldMask;
    if (oldMask != 0)
        manager->FreeBlock(valuesBlock, 4 * CountBits(oldMask));
    clearedMask |= pendingMask;
    for (uint32_t i = 0; i < fieldCount; ++i) {
        uint32_t bit = 1u << i;
        if ((clearedMask & bit) && (oldMask & bit))
            FreeValueStorage(manager, storedValues[i],
                             GetField(static_cast<uint16_t>(i))->GetType());
    }
    EndEditAsStored(values, newMask, now);
    return DB_OK;
}

void CRecordDescriptor::EndEditAsStored(uint32_t values, uint32_t mask, uint32_t time) {
    valuesBlock = values;
    fieldMask = mask;
    recordTime = time;
    pendingMask = 0;
    clearedMask = 0;
    isNew = 0;
    editing = 0;
    valuesLoaded = 0;
}

DBRESULT CRecordDescriptor::CancelEdit(IStreamManager* manager) {
    if (!editing)
        return DBE_WRONG_STATE;
    for (uint32_t i = 0; i < fieldCount; ++i)
        if (pendingMask & (1u << i))
            DropPending(manager, static_cast<uint16_t>(i));
    pendingMask = 0;
    clearedMask = 0;
    if (isNew) {
        isNew = 0;
        valuesLoaded = 0;
        valuesBlock = 0;
        recordAddress = 0;
        recordId = 0;
    }
    editing = 0;
    return DB_OK;
}

DBRESULT CRecordDescriptor::FreeRecord(IStreamManager* manager) {
    if (editing || recordAddress == 0)
        return DBE_WRONG_STATE;
    if (!manager)
        return DBE_INVALID_ARGUMENT;
    DBRESULT r = EnsureValues(manager);
    if (!r)
        r = CheckStoredBlocks(manager, fieldMask);
    if (r)
        return r;
    if (fieldMask != 0) {
        for (uint32_t i = 0; i < fieldCount; ++i)
            if (fieldMask & (1u << i))
                FreeValueStorage(manager, storedValues[i],
                                 GetField(static_cast<uint16_t>(i))->GetType());
        if (valuesBlock != 0)
            manager->FreeBlock(valuesBlock, 4 * CountBits(fieldMask));
    }
    r = manager->FreeBlock(recordAddress, kRecordBlockSize);
    valuesBlock = 0;
    recordAddress = 0;
    recordId = 0;
    isNew = 0;
    valuesLoaded = 0;
    return r;
}
