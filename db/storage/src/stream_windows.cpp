/*
 * Gives each block of a manager's file its own bounded stream, though all windows share one file
 * stream. An access is checked against the window's length or limit, then tried straight in the
 * file's mapping, and only if that declines does it seek the file stream and go through it. A
 * window's position moves only once the access has succeeded. Write windows also track the
 * furthest position reached, which tells the manager how long an open-ended block became and gives
 * the CRC window its payload length. Release must come last, since it finishes the block and
 * destroys the window.
 */
#include "stream_windows.h"

#include <string.h>

#include "seek.h"
#include "stream_manager.h"

using quarnel_storage::AddU32;
using quarnel_storage::ComputeSeek;

namespace {

constexpr uint32_t kReadWindowFlags = STREAM_READ_IDS | STREAM_ORDER_MASK;   // 0x1113
constexpr uint32_t kWriteWindowFlags = STREAM_WRITE_IDS | STREAM_ORDER_MASK; // 0x2223
constexpr uint32_t kCrcHeaderSize = 8;

} // namespace

// ---- read window ----

CReadStreamOnStreamManager::CReadStreamOnStreamManager(CStreamManagerImplementation* manager,
                                                       uint32_t address, uint32_t length)
    : manager_(manager), address_(address), length_(length), position_(0) {}

// Any requested bit outside the current flags refuses the whole request. While the file is not
// open for reading the flags are 0, so every nonzero request fails then.
DBRESULT CReadStreamOnStreamManager::QueryInterface(uint32_t ids, void** out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    *out = nullptr;
    if (ids & ~GetFlags())
        return DBE_UNSUPPORTED;
    *out = static_cast<IDirectAccessReadStream*>(this);
    return DB_OK;
}

DBRESULT CReadStreamOnStreamManager::Release() {
    if (!lease_.InSlot()) {
        delete this;
        return DB_OK;
    }
    // The lease is a member, so it is copied out before the destructor ends its lifetime. The slot
    // goes back only afterwards, as it may be lent to a new window from then on.
    const quarnel_storage::SlotLease lease = lease_;
    this->~CReadStreamOnStreamManager();
    lease.GiveBack();
    return DB_OK;
}

uint32_t CReadStreamOnStreamManager::GetFlags() {
    IRandomAccessReadStream* s = manager_->ReadStream();
    return s ? manager_->ReadFlags() & kReadWindowFlags : 0;
}

DBRESULT CReadStreamOnStreamManager::SetFlags(uint32_t) {
    return DBE_ACCESS_DENIED;
}

uint32_t CReadStreamOnStreamManager::GetRemaining() {
    return length_ - position_;
}

// Other windows move the same file stream, so its position cannot be relied on between calls and
// is set anew from address and position.
DBRESULT CReadStreamOnStreamManager::SeekFile(IRandomAccessReadStream* stream) {
    uint32_t at;
    if (!AddU32(address_, position_, &at))
        return DBE_INVALID_ARGUMENT;
    return stream->Seek(at, STREAM_SEEK_ABSOLUTE);
}

DBRESULT CReadStreamOnStreamManager::Read(void* buffer, uint32_t n) {
    IRandomAccessReadStream* s = manager_->ReadStream();
    if (!s)
        return DBE_NO_FILE;
    // position_ never passes length_, so the subtraction cannot wrap, whereas position_ + n could.
    // With length 100 and position 90, n = 10 passes and n = 11 is refused whole, with no partial
    // read.
    if (n > length_ - position_)
        return DBE_END_OF_DATA;
    if (!buffer)
        return DBE_INVALID_ARGUMENT;
    // The mapping lookup needs n of at least 1, so an empty read ends here; a null buffer has
    // already been refused even for n = 0.
    if (n == 0)
        return DB_OK;
    if (ReadMapped(buffer, n))
        return DB_OK;
    DBRESULT r = SeekFile(s);
    if (!r)
        r = s->Read(buffer, n);
    if (r)
        return r;
    position_ += n;
    return DB_OK;
}

// The caller has already checked n against the window's length. On false the position is
// untouched, so the same read can go through the file stream instead.
bool CReadStreamOnStreamManager::ReadMapped(void* buffer, uint32_t n) {
    uint32_t at;
    const uint8_t* p = AddU32(address_, position_, &at) ? manager_->MappedForRead(at, n) : nullptr;
    if (!p)
        return false;
    quarnel_storage::CopyShort(buffer, p, n);
    position_ += n;
    return true;
}

// The result -1 stands alike for no open file, the end of the window and a failed seek or read;
// the position then stays where it was.
int32_t CReadStreamOnStreamManager::GetByte() {
    IRandomAccessReadStream* s = manager_->ReadStream();
    uint8_t mapped;
    if (s && position_ < length_ && ReadMapped(&mapped, 1))
        return mapped;
    if (!s || position_ >= length_ || SeekFile(s))
        return -1;
    int32_t b = s->GetByte();
    if (b != -1)
        ++position_;
    return b;
}

uint32_t CReadStreamOnStreamManager::GetPosition() {
    return position_;
}

DBRESULT CReadStreamOnStreamManager::Seek(uint32_t n, uint32_t origin) {
    uint32_t to;
    DBRESULT r = ComputeSeek(position_, length_, n, origin, &to);
    if (r)
        return r;
    // The end itself is refused: in a window of 100 bytes a seek reaches 99 at most, although
    // reading can leave the position at 100. In an empty window every seek fails.
    if (to >= length_)
        return DBE_END_OF_DATA;
    position_ = to;
    return DB_OK;
}

// Unlike Read, this leaves the window's position alone, so a second call yields the same place
// unless the caller seeks or reads in between.
DBRESULT CReadStreamOnStreamManager::GetPointer(const uint8_t** out, uint32_t n) {
    IDirectAccessReadStream* s = manager_->DirectReadStream();
    if (!manager_->ReadStream())
        return DBE_NO_FILE;
    if (!out)
        return DBE_INVALID_ARGUMENT;
    if (n > length_ - position_)
        return DBE_END_OF_DATA;
    if (!s)
        return DBE_UNSUPPORTED;
    DBRESULT r = SeekFile(s);
    if (r)
        return r;
    return s->GetPointer(out, n);
}

DBRESULT CReadStreamOnStreamManager::ReleasePointer(uint32_t a, uint32_t b) {
    if (!manager_->ReadStream())
        return DBE_NO_FILE;
    IDirectAccessReadStream* s = manager_->DirectReadStream();
    return s ? s->ReleasePointer(a, b) : DB_OK;
}

// ---- write window ----

CWriteStreamOnStreamManager::CWriteStreamOnStreamManager()
    : manager_(nullptr), address_(0), limit_(0), position_(0), furthest_(0) {}

CWriteStreamOnStreamManager::~CWriteStreamOnStreamManager() = default;

// A fixed window starts with its furthest position at the limit, an open-ended one at 0, from
// where it grows with each write or seek.
DBRESULT CWriteStreamOnStreamManager::Init(CStreamManagerImplementation* manager, uint32_t address,
                                           uint32_t limit) {
    manager_ = manager;
    address_ = address;
    limit_ = limit;
    position_ = 0;
    furthest_ = limit;
    return DB_OK;
}

DBRESULT CWriteStreamOnStreamManager::QueryInterface(uint32_t ids, void** out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    *out = nullptr;
    if (ids & ~GetFlags())
        return DBE_UNSUPPORTED;
    *out = static_cast<IDirectAccessWriteStream*>(this);
    return DB_OK;
}

DBRESULT CWriteStreamOnStreamManager::Release() {
    // Only an open-ended window has an extent to report. This must precede Dispose, which destroys
    // furthest_ along with the window.
    if (manager_ && limit_ == 0)
        manager_->CommitAppend(furthest_);
    Dispose();
    return DB_OK;
}

// Both the delete and the explicit destructor call dispatch virtually, so a CRC window is
// destroyed whole from here too.
void CWriteStreamOnStreamManager::Dispose() {
    if (!lease_.InSlot()) {
        delete this;
        return;
    }
    const quarnel_storage::SlotLease lease = lease_;
    this->~CWriteStreamOnStreamManager();
    lease.GiveBack();
}

// Null covers a detached window as well as a file not open for writing, so callers answer both
// with one test before they touch manager_.
IRandomAccessWriteStream* CWriteStreamOnStreamManager::FileStream() const {
    return manager_ ? manager_->WriteStream() : nullptr;
}

bool CWriteStreamOnStreamManager::WriteMapped(const void* buffer, uint32_t n, uint32_t end) {
    uint32_t at;
    if (!AddU32(address_, position_, &at) || !manager_->WriteMapped(at, buffer, n))
        return false;
    MoveTo(end);
    return true;
}

uint32_t CWriteStreamOnStreamManager::GetFlags() {
    IRandomAccessWriteStream* s = FileStream();
    return s ? manager_->WriteFlags() & kWriteWindowFlags : 0;
}

DBRESULT CWriteStreamOnStreamManager::SetFlags(uint32_t) {
    return DBE_UNSUPPORTED;
}

// The end is checked before anything is written. With address 0xFFFFFFF0 and position 8, n = 7
// passes, while n = 8 would end at 2^32 and is refused.
DBRESULT CWriteStreamOnStreamManager::SeekFile(IRandomAccessWriteStream* stream, uint32_t n) {
    uint32_t at, end;
    if (!AddU32(address_, position_, &at) || !AddU32(at, n, &end))
        return DBE_INVALID_ARGUMENT;
    return stream->Seek(at, STREAM_SEEK_ABSOLUTE);
}

DBRESULT CWriteStreamOnStreamManager::Write(const void* buffer, uint32_t n) {
    IRandomAccessWriteStream* s = FileStream();
    if (!s)
        return DBE_NO_FILE;
    // Limit 0 means open-ended, so only a nonzero limit bounds the write. With limit 64 and
    // position 60, 4 bytes fit and 5 are refused whole.
    if (limit_ && n > limit_ - position_)
        return DBE_END_OF_DATA;
    uint32_t end;
    if (!AddU32(position_, n, &end))
        return DBE_INVALID_ARGUMENT;
    if (!buffer)
        return DBE_INVALID_ARGUMENT;
    if (n == 0)
        return DB_OK;
    if (WriteMapped(buffer, n, end))
        return DB_OK;
    DBRESULT r = SeekFile(s, n);
    if (!r)
        r = s->Write(buffer, n);
    if (r)
        return r;
    MoveTo(end);
    return DB_OK;
}

DBRESULT CWriteStreamOnStreamManager::PutByte(int32_t value) {
    if (static_cast<uint32_t>(value) == DB_TRUNCATE_HERE)
        return DBE_INVALID_ARGUMENT;
    IRandomAccessWriteStream* s = FileStream();
    if (!s)
        return DBE_NO_FILE;
    if (limit_ && position_ >= limit_)
        return DBE_END_OF_DATA;
    // Only an open-ended window can get here with this position; adding 1 would wrap it to 0.
    if (position_ == UINT32_MAX)
        return DBE_INVALID_ARGUMENT;
    const uint8_t byte = static_cast<uint8_t>(value);
    if (WriteMapped(&byte, 1, position_ + 1))
        return DB_OK;
    DBRESULT r = SeekFile(s, 1);
    if (!r)
        r = s->PutByte(value);
    if (r)
        return r;
    MoveTo(position_ + 1);
    return DB_OK;
}

uint32_t CWriteStreamOnStreamManager::GetPosition() {
    return position_;
}

// The furthest position serves as the length for ComputeSeek. Seeking exactly to the limit is
// allowed, unlike in the read window, and a seek past the furthest position raises it, and with it
// the extent an append commits.
DBRESULT CWriteStreamOnStreamManager::Seek(uint32_t n, uint32_t origin) {
    uint32_t to;
    DBRESULT r = ComputeSeek(position_, furthest_, n, origin, &to);
    if (r)
        return r;
    if (limit_ && to > limit_)
        return DBE_END_OF_DATA;
    MoveTo(to);
    return DB_OK;
}

DBRESULT CWriteStreamOnStreamManager::GetPointer(uint8_t** out, uint32_t n) {
    if (!FileStream())
        return DBE_NO_FILE;
    if (!out)
        return DBE_INVALID_ARGUMENT;
    if (limit_ && n > limit_ - position_)
        return DBE_END_OF_DATA;
    uint32_t end;
    if (!AddU32(position_, n, &end))
        return DBE_INVALID_ARGUMENT;
    IDirectAccessWriteStream* s = manager_->DirectWriteStream();
    if (!s)
        return DBE_UNSUPPORTED;
    DBRESULT r = SeekFile(s, n);
    if (!r)
        r = s->GetPointer(out, n);
    if (r)
        return r;
    // The n bytes count as written once the pointer is handed out, so the next call or write
    // continues behind them.
    MoveTo(end);
    return DB_OK;
}

DBRESULT CWriteStreamOnStreamManager::Flush(const void* base, uint32_t bytes) {
    if (!FileStream())
        return DBE_NO_FILE;
    IDirectAccessWriteStream* s = manager_->DirectWriteStream();
    return s ? s->Flush(base, bytes) : DB_OK;
}

// ---- CRC window ----

CCRCWriteStreamOnStreamManager::CCRCWriteStreamOnStreamManager() : crc_(0xFFFFFFFFu) {}

// The base sets furthest_ to the limit, which is replaced here by the header size, so that Release
// can derive the length from what was really written, even in a fixed block.
DBRESULT CCRCWriteStreamOnStreamManager::Init(CStreamManagerImplementation* manager,
                                              uint32_t address, uint32_t limit) {
    CWriteStreamOnStreamManager::Init(manager, address, limit);
    position_ = kCrcHeaderSize;
    furthest_ = kCrcHeaderSize;
    crc_ = 0xFFFFFFFFu;
    uint32_t crcAddress;
    if (!AddU32(address, 4, &crcAddress))
        return DBE_INVALID_ARGUMENT;
    const uint32_t header[2] = {0, 0xFFFFFFFFu};
    if (manager->WriteWordsMapped(address, header, 2))
        return DB_OK;
    DBRESULT r = manager->WriteU32(address, 0);
    if (!r)
        r = manager->WriteU32(crcAddress, 0xFFFFFFFFu);
    return r;
}

DBRESULT CCRCWriteStreamOnStreamManager::QueryInterface(uint32_t ids, void** out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    *out = nullptr;
    // Direct access is withheld because bytes stored through a pointer would bypass Write and
    // PutByte, and crc_ would miss them.
    if ((ids & ~STREAM_WRITE) || !(GetFlags() & STREAM_WRITE))
        return DBE_UNSUPPORTED;
    *out = static_cast<IWriteStream*>(this);
    return DB_OK;
}

DBRESULT CCRCWriteStreamOnStreamManager::Release() {
    // The manager and, further down, the counter are copied to locals because Dispose destroys the
    // members. A detached window writes nothing and returns DB_OK.
    CStreamManagerImplementation* manager = manager_;
    DBRESULT r = DB_OK;
    if (!manager) {
    } else if (!manager->WriteStream()) {
        r = DBE_NO_FILE;
    } else {
        if (limit_ == 0)
            manager->CommitAppend(furthest_);
        // The stored length leaves out the 8 header bytes, while CommitAppend counts them: after
        // 20 bytes of payload furthest_ is 28 and the header holds 20. The CRC is stored as it
        // stands, with no final inversion, so an empty window keeps {0, 0xFFFFFFFF}.
        const uint32_t header[2] = {furthest_ - kCrcHeaderSize, crc_};
        if (!manager->WriteWordsMapped(address_, header, 2)) {
            r = manager->WriteU32(address_, header[0]);
            if (!r)
                r = manager->WriteU32(address_ + 4, header[1]); // Init checked address + 4
        }
    }
    uint32_t* counter = counter_;
    Dispose();
    if (counter && *counter)
        --*counter;
    return r;
}

// The CRC takes in bytes in the order of the calls, whatever their position, and only after the
// base has written them, so a refused write leaves it unchanged.
DBRESULT CCRCWriteStreamOnStreamManager::Write(const void* buffer, uint32_t n) {
    DBRESULT r = CWriteStreamOnStreamManager::Write(buffer, n);
    if (r)
        return r;
    crc_ = UpdateCRC32(buffer, n, crc_);
    return DB_OK;
}

DBRESULT CCRCWriteStreamOnStreamManager::PutByte(int32_t value) {
    DBRESULT r = CWriteStreamOnStreamManager::PutByte(value);
    if (r)
        return r;
    crc_ = UpdateCRC32Byte(static_cast<uint8_t>(value & 0xFF), crc_);
    return DB_OK;
}
