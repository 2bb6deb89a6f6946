#include "file_stream.h"

#include <stdlib.h>
#include <string.h>

#include "seek.h"

using quarnel_storage::ComputeSeek;

namespace {

// The largest physical size growth can reach: the last multiple of 512 below 4 GiB.
constexpr uint32_t kMaxPhysicalSize = 0xFFFFFE00u;

// The least growth of a file of physical size n, before rounding to 512 bytes.
uint32_t GrowthStep(uint32_t n) {
    return n < 4096 ? n / 8 : n / 2;
}

} // namespace

CFileStreamImplementation::CFileStreamImplementation()
    : file_(qos::InvalidHandle()), mapping_(nullptr), view_(nullptr), flags_(STREAM_ORDER_NATIVE),
      mode_(0), readPosition_(0), writePosition_(0), logicalSize_(0), physicalSize_(0),
      path_(nullptr) {}

CFileStreamImplementation::~CFileStreamImplementation() {
    Close();
    free(path_);
}

DBRESULT CFileStreamImplementation::QueryInterface(uint32_t ids, void** out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    *out = nullptr;
    IDirectAccessReadStream* readPart = this;
    IDirectAccessWriteStream* writePart = this;
    switch (ids) {
    case STREAM_READ:
    case STREAM_RANDOM_READ:
    case STREAM_DIRECT_READ:
        if (!CanRead())
            return DBE_ACCESS_DENIED;
        if (ids == STREAM_READ)
            *out = static_cast<IReadStream*>(readPart);
        else if (ids == STREAM_RANDOM_READ)
            *out = static_cast<IRandomAccessReadStream*>(readPart);
        else
            *out = readPart;
        return DB_OK;
    case STREAM_WRITE:
    case STREAM_RANDOM_WRITE:
    case STREAM_DIRECT_WRITE:
        if (!CanWrite())
            return DBE_ACCESS_DENIED;
        if (ids == STREAM_WRITE)
            *out = static_cast<IWriteStream*>(writePart);
        else if (ids == STREAM_RANDOM_WRITE)
            *out = static_cast<IRandomAccessWriteStream*>(writePart);
        else
            *out = writePart;
        return DB_OK;
    default:
        return DBE_UNSUPPORTED;
    }
}

DBRESULT CFileStreamImplementation::Release() {
    DBRESULT r = Close();
    delete this;
    return r;
}

uint32_t CFileStreamImplementation::GetFlags() {
    return flags_;
}

DBRESULT CFileStreamImplementation::SetFlags(uint32_t flags) {
    flags_ = (flags_ & ~STREAM_ORDER_MASK) | (flags & STREAM_ORDER_MASK);
    return DB_OK;
}

DBRESULT CFileStreamImplementation::Reserved(uint32_t, uint32_t) {
    return DBE_NOT_IMPLEMENTED;
}

DBRESULT CFileStreamImplementation::SetSize(uint32_t n) {
    return ResizeTo(n);
}

DBRESULT CFileStreamImplementation::Open(const char16_t* path, int32_t mode) {
    if (!path)
        return DBE_INVALID_ARGUMENT;
    if (file_ != qos::InvalidHandle())
        return DBE_WRONG_STATE;
    size_t length = 0;
    while (path[length])
        ++length;
    char16_t* copy = static_cast<char16_t*>(malloc((length + 1) * sizeof(char16_t)));
    if (!copy)
        return DBE_OUT_OF_MEMORY;
    memcpy(copy, path, (length + 1) * sizeof(char16_t));
    free(path_);
    path_ = copy;

    flags_ &= STREAM_ORDER_MASK;
    uint32_t ids;
    switch (mode) {
    case DB_OPEN_READ:
        ids = STREAM_READ_IDS;
        break;
    case DB_OPEN_WRITE:
        ids = STREAM_WRITE_IDS;
        break;
    case DB_OPEN_READ_WRITE:
        ids = STREAM_READ_IDS | STREAM_WRITE_IDS;
        break;
    default:
        return qos::kErrInvalidParameter;
    }
    qos::Handle file;
    uint32_t e = qos::OpenFile(
        path_, mode == DB_OPEN_READ ? qos::Access::kRead : qos::Access::kReadWrite, &file);
    if (e)
        return e;
    uint64_t size = 0;
    e = qos::GetFileSize(file, &size);
    if (!e && size > UINT32_MAX)
        e = qos::kErrFileTooLarge; // sizes are 32-bit
    if (e) {
        qos::CloseFile(file);
        return e;
    }
    file_ = file;
    mode_ = mode;
    flags_ = STREAM_ORDER_NATIVE | ids;
    logicalSize_ = physicalSize_ = static_cast<uint32_t>(size);
    readPosition_ = writePosition_ = 0;
    if (physicalSize_ == 0 && CanWrite()) {
        // A zero-length file cannot be mapped.
        e = Grow(512);
        if (e) {
            qos::CloseFile(file_);
            file_ = qos::InvalidHandle();
            return e;
        }
    }
    return MapFile();
}

DBRESULT CFileStreamImplementation::MapFile() {
    uint32_t e = qos::Map(file_, mode_, physicalSize_, &mapping_, &view_);
    if (e) {
        Close();
        return e;
    }
    return DB_OK;
}

DBRESULT CFileStreamImplementation::ResizeTo(uint32_t n) {
    if (file_ == qos::InvalidHandle())
        return DBE_WRONG_STATE;
    if (n == physicalSize_)
        return DB_OK;
    if (view_ && n > physicalSize_ && qos::CanExtend(mapping_, n)) {
        // The view reaches past the file's end: the file grows under it, nothing is remapped.
        uint32_t e = qos::Resize(file_, n);
        if (e)
            return e;
        physicalSize_ = n;
        e = qos::Extend(mapping_, n);
        if (e)
            Close();
        return e;
    }
    bool wasMapped = view_ != nullptr;
    if (wasMapped) {
        qos::Unmap(mapping_, view_, physicalSize_);
        mapping_ = nullptr;
        view_ = nullptr;
    }
    uint32_t e = qos::Resize(file_, n);
    if (e) {
        // The file keeps its size: map it again as it was.
        if (wasMapped)
            MapFile();
        return e;
    }
    physicalSize_ = n;
    if (wasMapped)
        return MapFile();
    return DB_OK;
}

DBRESULT CFileStreamImplementation::Grow(uint32_t k) {
    if (k == 0)
        return DB_OK;
    uint64_t wanted = static_cast<uint64_t>(physicalSize_) + k;
    if (wanted > kMaxPhysicalSize)
        return DBE_INVALID_ARGUMENT;
    // Every growth remaps the file, so a large file grows by at least an eighth of its size:
    // a run of appends then costs a constant amount per byte. Below 4 KiB that step is under
    // 512 bytes and the size is just rounded up to the next multiple of 512. From 4 KiB on the
    // step is half the size: each remap (a reservation, an unmap and a map, and the pages
    // touched again) costs far more than the room taken ahead, which Close gives back.
    uint64_t stepped = static_cast<uint64_t>(physicalSize_) + GrowthStep(physicalSize_);
    if (stepped > kMaxPhysicalSize)
        stepped = kMaxPhysicalSize;
    if (stepped > wanted)
        wanted = stepped;
    return ResizeTo(static_cast<uint32_t>((wanted + 511) & ~static_cast<uint64_t>(511)));
}

DBRESULT CFileStreamImplementation::Close() {
    if (file_ == qos::InvalidHandle())
        return DB_OK;
    if (view_ || mapping_)
        qos::Unmap(mapping_, view_, physicalSize_);
    view_ = nullptr;
    mapping_ = nullptr;
    DBRESULT r = DB_OK;
    if (CanWrite() && physicalSize_ != logicalSize_) {
        r = qos::Resize(file_, logicalSize_);
        if (!r)
            physicalSize_ = logicalSize_;
    }
    qos::CloseFile(file_);
    file_ = qos::InvalidHandle();
    return r;
}

DBRESULT CFileStreamImplementation::SkipRead(uint32_t n) {
    return ReadSeek(n, STREAM_SEEK_FORWARD);
}

DBRESULT CFileStreamImplementation::AlignRead(uint32_t n) {
    if (n == 0)
        return DBE_INVALID_ARGUMENT;
    uint32_t rest = readPosition_ % n;
    return rest ? ReadSeek(n - rest, STREAM_SEEK_FORWARD) : DB_OK;
}

DBRESULT CFileStreamImplementation::SkipWrite(uint32_t n) {
    return WriteSeek(n, STREAM_SEEK_FORWARD);
}

DBRESULT CFileStreamImplementation::AlignWrite(uint32_t n) {
    if (n == 0)
        return DBE_INVALID_ARGUMENT;
    uint32_t rest = writePosition_ % n;
    return rest ? WriteSeek(n - rest, STREAM_SEEK_FORWARD) : DB_OK;
}

// ---- read part ----

uint32_t CFileStreamImplementation::GetRemaining() {
    uint32_t end = ReadEnd();
    return readPosition_ < end ? end - readPosition_ : 0;
}

DBRESULT CFileStreamImplementation::Read(void* buffer, uint32_t n) {
    if (!view_)
        return DBE_WRONG_STATE;
    if (!buffer)
        return DBE_INVALID_ARGUMENT;
    uint32_t remaining = GetRemaining();
    uint32_t count = n < remaining ? n : remaining;
    if (count)
        memcpy(buffer, view_ + readPosition_, count);
    readPosition_ += count;
    return count < n ? DBE_END_OF_DATA : DB_OK;
}

int32_t CFileStreamImplementation::GetByte() {
    if (!view_ || readPosition_ >= ReadEnd())
        return -1;
    return view_[readPosition_++];
}

DBRESULT CFileStreamImplementation::ReadSeek(uint32_t n, uint32_t origin) {
    uint32_t to;
    DBRESULT r = ComputeSeek(readPosition_, logicalSize_, n, origin, &to);
    if (r)
        return r;
    if (to >= ReadEnd())
        return DBE_END_OF_DATA;
    readPosition_ = to;
    return DB_OK;
}

DBRESULT CFileStreamImplementation::GetPointer(const uint8_t** out, uint32_t n) {
    if (!view_)
        return DBE_WRONG_STATE;
    if (!out)
        return DBE_INVALID_ARGUMENT;
    if (readPosition_ > ReadEnd() || GetRemaining() < n)
        return DBE_END_OF_DATA;
    *out = view_ + readPosition_;
    return DB_OK;
}

DBRESULT CFileStreamImplementation::ReleasePointer(uint32_t, uint32_t) {
    return DB_OK;
}

// ---- write part ----

DBRESULT CFileStreamImplementation::Write(const void* buffer, uint32_t n) {
    if (!view_)
        return DBE_WRONG_STATE;
    if (!CanWrite())
        return DBE_ACCESS_DENIED;
    if (!buffer)
        return DBE_INVALID_ARGUMENT;
    if (n == 0)
        return DB_OK;
    uint32_t end;
    if (!quarnel_storage::AddU32(writePosition_, n, &end))
        return DBE_INVALID_ARGUMENT;
    if (end > physicalSize_) {
        DBRESULT r = Grow(end - physicalSize_);
        if (r)
            return r;
    }
    memcpy(view_ + writePosition_, buffer, n);
    writePosition_ = end;
    if (logicalSize_ < end)
        logicalSize_ = end;
    return DB_OK;
}

DBRESULT CFileStreamImplementation::PutByte(int32_t value) {
    if (static_cast<uint32_t>(value) == DB_TRUNCATE_HERE) {
        if (!CanWrite())
            return DBE_ACCESS_DENIED;
        logicalSize_ = writePosition_;
        return DB_OK;
    }
    if (!view_)
        return DBE_WRONG_STATE;
    if (!CanWrite())
        return DBE_ACCESS_DENIED;
    if (writePosition_ < physicalSize_) {
        view_[writePosition_++] = static_cast<uint8_t>(value);
        if (logicalSize_ < writePosition_)
            logicalSize_ = writePosition_;
        return DB_OK;
    }
    DBRESULT r = WriteSeek(1, STREAM_SEEK_FORWARD);
    if (r)
        return r;
    view_[writePosition_ - 1] = static_cast<uint8_t>(value);
    return DB_OK;
}

DBRESULT CFileStreamImplementation::WriteSeek(uint32_t n, uint32_t origin) {
    uint32_t to;
    DBRESULT r = ComputeSeek(writePosition_, logicalSize_, n, origin, &to);
    if (r)
        return r;
    if (to > physicalSize_) {
        r = Grow(to - physicalSize_);
        if (r)
            return r;
    }
    writePosition_ = to;
    if (logicalSize_ < to)
        logicalSize_ = to;
    return DB_OK;
}

DBRESULT CFileStreamImplementation::GetPointer(uint8_t** out, uint32_t n) {
    if (!view_)
        return DBE_WRONG_STATE;
    if (!CanWrite())
        return DBE_ACCESS_DENIED;
    if (!out)
        return DBE_INVALID_ARGUMENT;
    uint32_t end;
    if (!quarnel_storage::AddU32(writePosition_, n, &end))
        return DBE_INVALID_ARGUMENT;
    if (end > physicalSize_) {
        DBRESULT r = Grow(end - physicalSize_);
        if (r)
            return r;
    }
    *out = view_ + writePosition_;
    return DB_OK;
}

DBRESULT CFileStreamImplementation::Flush(const void* base, uint32_t bytes) {
    if (!view_)
        return DBE_WRONG_STATE;
    // Only a range inside the mapping goes to the system; the result is not reported.
    uintptr_t start = reinterpret_cast<uintptr_t>(view_);
    uintptr_t p = reinterpret_cast<uintptr_t>(base);
    if (bytes > 0 && p >= start && p - start <= physicalSize_ &&
        bytes <= physicalSize_ - (p - start))
        qos::Flush(base, bytes);
    return DB_OK;
}
