#include "stream_manager.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "quarnel/manager_seam.h"
#include "quarnel/platform.h"
#include "seek.h"
#include "stream_windows.h"

using quarnel_storage::AddU32;
using quarnel_storage::RoundUp4;

namespace {

constexpr uint32_t kCrcHeaderSize = 8;

// Bytes from the entry's first 4-aligned address to its end.
uint32_t UsableSize(const FreeBlockEntry& e) {
    uint64_t aligned = (static_cast<uint64_t>(e.offset) + 3) & ~static_cast<uint64_t>(3);
    uint64_t end = static_cast<uint64_t>(e.offset) + e.size;
    return end > aligned ? static_cast<uint32_t>(end - aligned) : 0;
}

uint64_t EndOf(const FreeBlockEntry& e) {
    return static_cast<uint64_t>(e.offset) + e.size;
}

StreamManagerSeam g_seam = {nullptr, nullptr, nullptr};

// Integers and bytes taken from and put into the mapping, as the file stream would copy
// them; false (and nothing done) where the mapping is not at hand or a put would need the
// file to grow.
bool LoadU16(const CStreamManagerImplementation* m, uint32_t address, bool swapped,
             uint16_t* value) {
    const uint8_t* p = m->MappedForRead(address, 2);
    if (!p)
        return false;
    memcpy(value, p, 2);
    if (swapped)
        *value = SwapBytes16(*value);
    return true;
}

bool LoadU32(const CStreamManagerImplementation* m, uint32_t address, bool swapped,
             uint32_t* value) {
    const uint8_t* p = m->MappedForRead(address, 4);
    if (!p)
        return false;
    memcpy(value, p, 4);
    if (swapped)
        *value = SwapBytes32(*value);
    return true;
}

bool LoadBytes(const CStreamManagerImplementation* m, uint32_t address, uint32_t count,
               void* buffer) {
    const uint8_t* p = count ? m->MappedForRead(address, count) : nullptr;
    if (!p)
        return false;
    quarnel_storage::CopyShort(buffer, p, count);
    return true;
}

bool StoreU16(const CStreamManagerImplementation* m, uint32_t address, uint16_t value) {
    if (m->WriteFlags() & STREAM_ORDER_SWAPPED)
        value = SwapBytes16(value);
    return m->WriteMapped(address, &value, 2);
}

bool StoreU32(const CStreamManagerImplementation* m, uint32_t address, uint32_t value) {
    if (m->WriteFlags() & STREAM_ORDER_SWAPPED)
        value = SwapBytes32(value);
    return m->WriteMapped(address, &value, 4);
}

} // namespace

CStreamManagerImplementation* OwnStreamManager(IStreamManager* m) {
    return dynamic_cast<CStreamManagerImplementation*>(m);
}

void SetStreamManagerSeam(const StreamManagerSeam* seam) {
    g_seam = seam ? *seam : StreamManagerSeam{nullptr, nullptr, nullptr};
}

// ---- free list array ----

namespace quarnel_storage {

bool FreeBlockList::InsertAt(int32_t i, const FreeBlockEntry& entry) {
    const int32_t count = entries_.GetCount();
    if (!entries_.AddSlot())
        return false;
    FreeBlockEntry* data = entries_.GetData();
    memmove(data + i + 1, data + i, static_cast<size_t>(count - i) * sizeof(FreeBlockEntry));
    data[i] = entry;
    return true;
}

void FreeBlockList::RemoveAt(int32_t i) {
    entries_.RemoveAt(i);
}

bool FreeBlockList::Assign(const FreeBlockEntry* entries, int32_t n) {
    if (!entries_.Allocate(n))
        return false;
    for (int32_t i = 0; i < n; ++i)
        *entries_.AddSlot() = entries[i];
    return true;
}

void FreeBlockList::Clear() {
    entries_.FreeAll();
}

} // namespace quarnel_storage

// ---- construction ----

CStreamManagerImplementation::CStreamManagerImplementation()
    : fileStream_(nullptr), writeStream_(nullptr), readStream_(nullptr), storage_(nullptr),
      fileName_(nullptr), flags_(STREAM_ORDER_NATIVE), endOfData_(0), trailerLoaded_(false),
      appendOpen_(false), directRead_(nullptr), directWrite_(nullptr), appendWindow_(nullptr),
      appendStart_(0) {}

CStreamManagerImplementation::~CStreamManagerImplementation() {
    free(fileName_);
    // Windows still out (released after their manager) free their memory themselves.
    windowSlots_.FreeAll();
}

DBRESULT CStreamManagerImplementation::Init(IDBStorage* storage, const char16_t* name) {
    if (!storage)
        return DBE_INVALID_ARGUMENT;
    storage_ = storage;
    if (name) {
        size_t n = 0;
        while (name[n])
            ++n;
        fileName_ = static_cast<char16_t*>(malloc((n + 1) * sizeof(char16_t)));
        if (!fileName_)
            return DBE_OUT_OF_MEMORY;
        memcpy(fileName_, name, (n + 1) * sizeof(char16_t));
    }
    return DB_OK;
}

DBRESULT CStreamManagerImplementation::Shutdown() {
    if (appendOpen_) {
        // The append window outlives its manager: keep what it has written and cut it loose.
        if (appendWindow_) {
            appendWindow_->Detach();
            CommitAppend(appendWindow_->Furthest());
        }
        appendOpen_ = false;
        appendWindow_ = nullptr;
    }
    DBRESULT r = Close();
    freeList_.Clear();
    return r;
}

DBRESULT CreateStreamManager(IDBStorage* storage, const char16_t* name, IStreamManager** out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    CStreamManagerImplementation* manager = new (std::nothrow) CStreamManagerImplementation;
    if (!manager)
        return DBE_OUT_OF_MEMORY;
    DBRESULT r = manager->Init(storage, name);
    if (r) {
        delete manager;
        return r;
    }
    *out = g_seam.wrap ? g_seam.wrap(manager, g_seam.context) : manager;
    return DB_OK;
}

DBRESULT ReleaseStreamManager(IStreamManager* manager) {
    if (!manager)
        return DB_OK;
    if (g_seam.unwrap)
        manager = g_seam.unwrap(manager, g_seam.context);
    CStreamManagerImplementation* m = static_cast<CStreamManagerImplementation*>(manager);
    DBRESULT r = m->Shutdown();
    delete m;
    return r;
}

// ---- opening and closing ----

DBRESULT CStreamManagerImplementation::OpenForRead() {
    if (!storage_)
        return DBE_NOT_FOUND;
    if (readStream_)
        return DB_OK;
    void* p = nullptr;
    if (fileStream_) {
        if (!fileStream_->QueryInterface(STREAM_RANDOM_READ, &p)) {
            readStream_ = static_cast<IRandomAccessReadStream*>(p);
            if (!fileStream_->QueryInterface(STREAM_DIRECT_READ, &p))
                directRead_ = static_cast<IDirectAccessReadStream*>(p);
            return DB_OK;
        }
        Close();
    }
    IDBStream* stream = nullptr;
    DBRESULT r = storage_->OpenFile(fileName_, DB_OPEN_READ, &stream);
    if (r)
        return r;
    fileStream_ = stream;
    own_ = dynamic_cast<CFileStreamImplementation*>(stream);
    fileStream_->SetFlags(flags_);
    r = fileStream_->QueryInterface(STREAM_RANDOM_READ, &p);
    if (r) {
        ReleaseFile();
        return r;
    }
    readStream_ = static_cast<IRandomAccessReadStream*>(p);
    if (!fileStream_->QueryInterface(STREAM_DIRECT_READ, &p))
        directRead_ = static_cast<IDirectAccessReadStream*>(p);
    return DB_OK;
}

DBRESULT CStreamManagerImplementation::OpenForWrite() {
    if (!storage_)
        return DBE_NOT_FOUND;
    if (writeStream_)
        return DB_OK;
    void* p = nullptr;
    if (fileStream_) {
        if (!fileStream_->QueryInterface(STREAM_RANDOM_WRITE, &p)) {
            writeStream_ = static_cast<IRandomAccessWriteStream*>(p);
            if (!fileStream_->QueryInterface(STREAM_DIRECT_WRITE, &p))
                directWrite_ = static_cast<IDirectAccessWriteStream*>(p);
            LoadTrailer();
            return DB_OK;
        }
        Close(); // open for reading only: open it again for writing
    }
    IDBStream* stream = nullptr;
    DBRESULT r = storage_->OpenFile(fileName_, DB_OPEN_READ_WRITE, &stream);
    if (r == DBE_NOT_FOUND)
        r = storage_->CreateFile(fileName_, &stream);
    if (r)
        return r;
    fileStream_ = stream;
    own_ = dynamic_cast<CFileStreamImplementation*>(stream);
    fileStream_->SetFlags(flags_);
    if (!fileStream_->QueryInterface(STREAM_RANDOM_READ, &p))
        readStream_ = static_cast<IRandomAccessReadStream*>(p);
    if (!fileStream_->QueryInterface(STREAM_DIRECT_READ, &p))
        directRead_ = static_cast<IDirectAccessReadStream*>(p);
    r = fileStream_->QueryInterface(STREAM_RANDOM_WRITE, &p);
    if (r) {
        ReleaseFile();
        return r;
    }
    writeStream_ = static_cast<IRandomAccessWriteStream*>(p);
    if (!fileStream_->QueryInterface(STREAM_DIRECT_WRITE, &p))
        directWrite_ = static_cast<IDirectAccessWriteStream*>(p);
    // A file without a valid trailer is taken as blocks up to its size, with no free blocks.
    LoadTrailer();
    return DB_OK;
}

DBRESULT CStreamManagerImplementation::LoadTrailer() {
    if (trailerLoaded_)
        return DB_OK;
    freeList_.Clear();
    if (!readStream_)
        return DBE_NO_FILE;
    uint32_t size = readStream_->GetRemaining();
    endOfData_ = size;
    trailerLoaded_ = true;
    if (size < 12)
        return DBE_NOT_FOUND;

    bool swapped = (flags_ & STREAM_ORDER_SWAPPED) != 0;
    uint32_t t = 0;
    DBRESULT r = readStream_->Seek(4, STREAM_SEEK_FROM_END);
    if (!r)
        r = readStream_->Read(&t, 4);
    if (r)
        return r;
    if (swapped)
        t = SwapBytes32(t);
    // The trailer must fill the file from T to its end exactly: size = T + 12 + 8n.
    if (t > size - 12 || (size - 12 - t) % 8 != 0)
        return DBE_NOT_FOUND;
    uint32_t expected = (size - 12 - t) / 8;
    if (readStream_->Seek(t, STREAM_SEEK_ABSOLUTE))
        return DBE_NOT_FOUND;
    uint32_t head[2];
    r = readStream_->Read(head, 8);
    if (r)
        return r;
    if (head[0] != kTrailerMagic)
        return DBE_NOT_FOUND;
    uint32_t n = swapped ? SwapBytes32(head[1]) : head[1];
    if (n != expected)
        return DBE_NOT_FOUND;
    if (n > static_cast<uint32_t>(INT32_MAX))
        return DBE_NOT_FOUND;

    FreeBlockEntry* entries = nullptr;
    if (n) {
        entries =
            static_cast<FreeBlockEntry*>(malloc(static_cast<size_t>(n) * sizeof(FreeBlockEntry)));
        if (!entries)
            return DBE_OUT_OF_MEMORY;
        r = readStream_->Read(entries, n * 8);
        if (r) {
            free(entries);
            return r;
        }
        // Every entry must be a non-empty, 4-aligned run inside the data, and no two may overlap.
        bool valid = true;
        for (uint32_t i = 0; i < n && valid; ++i) {
            if (swapped) {
                entries[i].offset = SwapBytes32(entries[i].offset);
                entries[i].size = SwapBytes32(entries[i].size);
            }
            const FreeBlockEntry& e = entries[i];
            valid = e.size != 0 && e.offset % 4 == 0 && e.size % 4 == 0 && EndOf(e) <= t;
        }
        if (valid) {
            FreeBlockEntry* sorted = static_cast<FreeBlockEntry*>(
                malloc(static_cast<size_t>(n) * sizeof(FreeBlockEntry)));
            if (!sorted) {
                free(entries);
                return DBE_OUT_OF_MEMORY;
            }
            memcpy(sorted, entries, static_cast<size_t>(n) * sizeof(FreeBlockEntry));
            std::sort(sorted, sorted + n, [](const FreeBlockEntry& a, const FreeBlockEntry& b) {
                return a.offset < b.offset;
            });
            for (uint32_t i = 1; i < n && valid; ++i)
                valid = EndOf(sorted[i - 1]) <= sorted[i].offset;
            free(sorted);
        }
        if (!valid) {
            free(entries);
            return DBE_NOT_FOUND;
        }
    }
    bool stored = freeList_.Assign(entries, static_cast<int32_t>(n));
    free(entries);
    if (!stored)
        return DBE_OUT_OF_MEMORY;
    endOfData_ = t;
    return DB_OK;
}

DBRESULT CStreamManagerImplementation::ReleaseFile() {
    own_ = nullptr;
    DBRESULT r = fileStream_ ? fileStream_->Release() : DB_OK;
    fileStream_ = nullptr;
    writeStream_ = nullptr;
    readStream_ = nullptr;
    directRead_ = nullptr;
    directWrite_ = nullptr;
    return r;
}

DBRESULT CStreamManagerImplementation::Close() {
    if (appendOpen_)
        return DBE_APPEND_BUSY;
    DBRESULT r = DB_OK;
    if (writeStream_) {
        r = WriteTrailer();
        freeList_.Clear();
        trailerLoaded_ = false;
    }
    DBRESULT released = ReleaseFile();
    return r ? r : released;
}

DBRESULT CStreamManagerImplementation::DeleteFile() {
    DBRESULT r = Close();
    if (r == DBE_APPEND_BUSY)
        return r;
    return storage_->DeleteFile(fileName_);
}

DBRESULT CStreamManagerImplementation::SetFlags(uint32_t flags) {
    flags_ = flags;
    if (fileStream_)
        fileStream_->SetFlags(flags);
    if (writeStream_)
        writeStream_->SetFlags(flags);
    if (readStream_)
        readStream_->SetFlags(flags);
    return DB_OK;
}

DBRESULT CStreamManagerImplementation::GetStorage(IDBStorage** storage, const char16_t** name) {
    if (storage)
        *storage = storage_;
    if (name)
        *name = fileName_;
    return DB_OK;
}

DBRESULT CStreamManagerImplementation::WriteTrailer() {
    if (appendOpen_)
        return DBE_APPEND_BUSY;
    if (!writeStream_)
        return DBE_NO_FILE;
    bool swapped = (writeStream_->GetFlags() & STREAM_ORDER_SWAPPED) != 0;
    int32_t n = freeList_.Count();
    size_t words = 3 + 2 * static_cast<size_t>(n);
    uint32_t* trailer = static_cast<uint32_t*>(malloc(words * sizeof(uint32_t)));
    if (!trailer)
        return DBE_OUT_OF_MEMORY;
    size_t w = 0;
    trailer[w++] = kTrailerMagic;
    trailer[w++] = static_cast<uint32_t>(n);
    for (int32_t i = 0; i < n; ++i) {
        trailer[w++] = freeList_.At(i).offset;
        trailer[w++] = freeList_.At(i).size;
    }
    trailer[w++] = endOfData_;
    if (swapped)
        for (size_t i = 0; i < words; ++i)
            trailer[i] = SwapBytes32(trailer[i]);
    DBRESULT r = DB_OK;
    if (words * sizeof(uint32_t) > UINT32_MAX)
        r = DBE_INVALID_ARGUMENT;
    if (!r)
        r = writeStream_->Seek(endOfData_, STREAM_SEEK_ABSOLUTE);
    if (!r)
        r = writeStream_->Write(trailer, static_cast<uint32_t>(words * sizeof(uint32_t)));
    free(trailer);
    if (r)
        return r;
    return writeStream_->PutByte(static_cast<int32_t>(DB_TRUNCATE_HERE));
}

// ---- blocks ----

DBRESULT CStreamManagerImplementation::CreateStream(uint32_t size, uint32_t* address,
                                                    IWriteStream** stream) {
    if (size == 0)
        return OpenAppend(false, address, stream);
    return AllocateBlock(size, false, address, stream);
}

DBRESULT CStreamManagerImplementation::CreateCRCStream(uint32_t size, uint32_t* address,
                                                       IWriteStream** stream) {
    if (size == 0)
        return OpenAppend(true, address, stream);
    return AllocateBlock(size, true, address, stream);
}

DBRESULT CStreamManagerImplementation::CreateCountedCRCStream(uint32_t size, uint32_t* address,
                                                              IWriteStream** stream,
                                                              uint32_t* counter) {
    DBRESULT r = CreateCRCStream(size, address, stream);
    if (!r)
        static_cast<CCRCWriteStreamOnStreamManager*>(*stream)->CountIn(counter);
    return r;
}

DBRESULT CStreamManagerImplementation::AllocateBlock(uint32_t size, bool crc, uint32_t* address,
                                                     IWriteStream** stream) {
    uint32_t requested;
    if (!RoundUp4(size, &requested))
        return DBE_INVALID_ARGUMENT;
    if (crc && !AddU32(requested, kCrcHeaderSize, &requested))
        return DBE_INVALID_ARGUMENT;
    if (!address || !stream)
        return DBE_INVALID_ARGUMENT;
    DBRESULT r = writeStream_ ? DB_OK : OpenForWrite();
    if (r)
        return r;
    CWriteStreamOnStreamManager* window = NewWriteWindow(crc);
    if (!window)
        return DBE_OUT_OF_MEMORY;

    uint32_t block = 0;
    bool atEnd = !TakeFreeBlock(requested, &block);
    uint32_t oldEnd = endOfData_;
    if (atEnd) {
        // Blocks and the trailer may not overlap the append block being written.
        uint32_t blockEnd;
        r = appendOpen_ ? DBE_APPEND_BUSY : DB_OK;
        if (!r && (!RoundUp4(endOfData_, &block) || !AddU32(block, requested, &blockEnd)))
            r = DBE_INVALID_ARGUMENT;
        if (!r)
            r = own_ ? own_->WriteSeek(blockEnd, STREAM_SEEK_ABSOLUTE)
                     : writeStream_->Seek(blockEnd, STREAM_SEEK_ABSOLUTE);
        if (r) {
            window->Dispose();
            return r;
        }
        endOfData_ = blockEnd;
    }
    r = window->Init(this, block, requested);
    if (r) {
        if (atEnd)
            endOfData_ = oldEnd;
        else
            InsertFreeBlock(block, requested);
        window->Dispose();
        return r;
    }
    *address = block;
    *stream = window;
    return DB_OK;
}

bool CStreamManagerImplementation::WriteNewBlock(uint32_t size, const void* bytes, uint32_t n,
                                                 uint32_t* address) {
    uint32_t requested;
    if (!own_ || !writeStream_ || n == 0 || n > size || !RoundUp4(size, &requested) ||
        !WindowMemoryAtHand())
        return false;
    // Free blocks end at the end of data at the latest: where the mapping reaches that far,
    // the window's write into a free block needs no growth.
    uint32_t block = 0;
    if (HasFreeBlock(requested)) {
        if (!own_->CanWriteInPlace(0, endOfData_))
            return false;
        TakeFreeBlock(requested, &block);
        own_->WriteInPlace(block, bytes, n);
        *address = block;
        return true;
    }
    // At the end: AllocateBlock's seek to the block's end, then the window's write.
    uint32_t blockEnd;
    if (appendOpen_ || !RoundUp4(endOfData_, &block) || !AddU32(block, requested, &blockEnd) ||
        !own_->CanWriteInPlace(0, blockEnd))
        return false;
    own_->WriteSeek(blockEnd, STREAM_SEEK_ABSOLUTE);
    endOfData_ = blockEnd;
    own_->WriteInPlace(block, bytes, n);
    *address = block;
    return true;
}

DBRESULT CStreamManagerImplementation::OpenAppend(bool crc, uint32_t* address,
                                                  IWriteStream** stream) {
    if (!address || !stream)
        return DBE_INVALID_ARGUMENT;
    if (appendOpen_)
        return DBE_APPEND_BUSY;
    DBRESULT r = OpenForWrite();
    if (r)
        return r;
    uint32_t start;
    if (!RoundUp4(endOfData_, &start))
        return DBE_INVALID_ARGUMENT;
    CWriteStreamOnStreamManager* window = NewWriteWindow(crc);
    if (!window)
        return DBE_OUT_OF_MEMORY;
    r = window->Init(this, start, 0);
    if (r) {
        window->Dispose();
        return r;
    }
    appendOpen_ = true;
    appendWindow_ = window;
    appendStart_ = start;
    *address = start;
    *stream = window;
    return DB_OK;
}

DBRESULT CStreamManagerImplementation::CommitAppend(uint32_t length) {
    if (!appendOpen_)
        return DBE_WRONG_STATE;
    appendOpen_ = false;
    appendWindow_ = nullptr;
    uint32_t end;
    if (!AddU32(appendStart_, length, &end))
        return DBE_INVALID_ARGUMENT;
    endOfData_ = end;
    return DB_OK;
}

DBRESULT CStreamManagerImplementation::OpenRead(uint32_t address, uint32_t length,
                                                IReadStream** stream) {
    if (length == 0 || !stream)
        return DBE_INVALID_ARGUMENT;
    uint32_t end;
    if (length != DB_LENGTH_TO_END && !AddU32(address, length, &end))
        return DBE_INVALID_ARGUMENT;
    DBRESULT r = OpenForRead();
    if (r)
        return r;
    if (length == DB_LENGTH_TO_END && MappedForRead(address, 1)) {
        length = own_->ReadableEnd() - address; // where the read part's seek and count would end
    } else if (length == DB_LENGTH_TO_END) {
        r = readStream_->Seek(address, STREAM_SEEK_ABSOLUTE);
        if (r)
            return r;
        length = readStream_->GetRemaining();
        if (length == 0)
            return DBE_END_OF_DATA;
    }
    CReadStreamOnStreamManager* window = NewReadWindow(address, length);
    if (!window)
        return DBE_OUT_OF_MEMORY;
    *stream = window;
    return DB_OK;
}

DBRESULT CStreamManagerImplementation::OpenWrite(uint32_t address, uint32_t length,
                                                 IWriteStream** stream) {
    if (length == 0 || address == 0 || !stream)
        return DBE_INVALID_ARGUMENT;
    uint32_t end;
    if (!AddU32(address, length, &end))
        return DBE_INVALID_ARGUMENT;
    DBRESULT r = OpenForWrite();
    if (r)
        return r;
    CWriteStreamOnStreamManager* window = NewWriteWindow(false);
    if (!window)
        return DBE_OUT_OF_MEMORY;
    window->Init(this, address, length);
    *stream = window;
    return DB_OK;
}

DBRESULT CStreamManagerImplementation::FreeBlock(uint32_t address, uint32_t size) {
    uint32_t rounded, blockEnd;
    if (!RoundUp4(size, &rounded) || !AddU32(address, rounded, &blockEnd))
        return DBE_INVALID_ARGUMENT;
    DBRESULT r = OpenForWrite();
    if (r)
        return r;
    if (rounded == 0)
        return DB_OK;
    // Nothing lies at or past the end of data: such a block was never handed out.
    if (address >= endOfData_)
        return DBE_INVALID_ARGUMENT;
    if (blockEnd >= endOfData_) {
        // The last block (its exact end may lie inside its rounded size): the end moves back.
        if (appendOpen_)
            return DBE_APPEND_BUSY;
        uint32_t newEnd;
        if (!RoundUp4(address, &newEnd))
            return DBE_INVALID_ARGUMENT;
        endOfData_ = newEnd;
        ClipFreeBlocks(newEnd);
        return writeStream_->Seek(newEnd, STREAM_SEEK_ABSOLUTE);
    }
    return InsertFreeBlock(address, rounded);
}

int32_t CStreamManagerImplementation::FindFreeBlockUpperBound(uint32_t size, int32_t count) const {
    if (count <= 0)
        return 0;
    if (UsableSize(freeList_.At(count - 1)) >= size)
        return count;
    int32_t lo = 0, hi = count - 1;
    while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        if (UsableSize(freeList_.At(mid)) >= size)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool CStreamManagerImplementation::HasFreeBlock(uint32_t size) const {
    const int32_t count = freeList_.Count();
    const int32_t i = count ? FindFreeBlockUpperBound(size, count) - 1 : -1;
    return i >= 0 && UsableSize(freeList_.At(i)) >= size;
}

bool CStreamManagerImplementation::TakeFreeBlock(uint32_t size, uint32_t* address) {
    int32_t count = freeList_.Count();
    if (count == 0)
        return false;
    int32_t i = FindFreeBlockUpperBound(size, count) - 1;
    if (i < 0)
        return false;
    FreeBlockEntry entry = freeList_.At(i);
    if (UsableSize(entry) < size)
        return false;
    *address = entry.offset;
    if (entry.size == size) {
        freeList_.RemoveAt(i);
        return true;
    }
    entry.offset += size;
    entry.size -= size;
    // Move the shrunk entry back past every larger one, in front of equal or smaller ones.
    uint32_t usable = UsableSize(entry);
    int32_t j = i;
    while (j + 1 < count && UsableSize(freeList_.At(j + 1)) > usable) {
        freeList_.At(j) = freeList_.At(j + 1);
        ++j;
    }
    freeList_.At(j) = entry;
    return true;
}

DBRESULT CStreamManagerImplementation::InsertFreeBlock(uint32_t offset, uint32_t size) {
    if (size == 0)
        return DB_OK;
    int32_t at = FindFreeBlockUpperBound(size, freeList_.Count());
    if (!freeList_.InsertAt(at, FreeBlockEntry{offset, size}))
        return DBE_OUT_OF_MEMORY;
    MergeFreeBlocks(at);
    return DB_OK;
}

void CStreamManagerImplementation::MergeFreeBlocks(int32_t k) {
    for (;;) {
        uint64_t a = freeList_.At(k).offset;
        uint64_t b = EndOf(freeList_.At(k));
        int32_t j = 0;
        for (; j < freeList_.Count(); ++j) {
            if (j == k)
                continue;
            const FreeBlockEntry& other = freeList_.At(j);
            // Overlapping, containing or touching runs all merge.
            if (other.offset <= b && EndOf(other) >= a)
                break;
        }
        if (j == freeList_.Count())
            return;
        const FreeBlockEntry& other = freeList_.At(j);
        uint64_t na = std::min<uint64_t>(a, other.offset);
        uint64_t nb = std::max<uint64_t>(b, EndOf(other));
        FreeBlockEntry merged{static_cast<uint32_t>(na), static_cast<uint32_t>(nb - na)};
        int32_t lo = std::min(j, k), hi = std::max(j, k);
        int32_t place = lo == 0 ? 0 : FindFreeBlockUpperBound(merged.size, lo);
        for (int32_t i = lo; i > place; --i)
            freeList_.At(i) = freeList_.At(i - 1);
        freeList_.RemoveAt(hi);
        freeList_.At(place) = merged;
        k = place;
    }
}

void CStreamManagerImplementation::ClipFreeBlocks(uint32_t limit) {
    for (int32_t i = 0; i < freeList_.Count(); ++i) {
        FreeBlockEntry e = freeList_.At(i);
        if (EndOf(e) <= limit)
            continue;
        freeList_.RemoveAt(i);
        if (e.offset < limit) {
            // Cannot fail: an entry was just removed.
            e.size = limit - e.offset;
            freeList_.InsertAt(FindFreeBlockUpperBound(e.size, freeList_.Count()), e);
        }
        i = -1; // the order changed: look again from the start
    }
}

// ---- integers and bytes ----

DBRESULT CStreamManagerImplementation::ReadU16(uint32_t address, uint16_t* value) {
    if (!value)
        return DBE_INVALID_ARGUMENT;
    if (LoadU16(this, address, flags_ & STREAM_ORDER_SWAPPED, value))
        return DB_OK;
    DBRESULT r = OpenForRead();
    if (!r)
        r = readStream_->Seek(address, STREAM_SEEK_ABSOLUTE);
    if (r)
        return r;
    r = readStream_->Read(value, 2);
    if (flags_ & STREAM_ORDER_SWAPPED)
        *value = SwapBytes16(*value);
    return r;
}

DBRESULT CStreamManagerImplementation::ReadU32(uint32_t address, uint32_t* value) {
    if (!value)
        return DBE_INVALID_ARGUMENT;
    if (LoadU32(this, address, flags_ & STREAM_ORDER_SWAPPED, value))
        return DB_OK;
    DBRESULT r = OpenForRead();
    if (!r)
        r = readStream_->Seek(address, STREAM_SEEK_ABSOLUTE);
    if (r)
        return r;
    r = readStream_->Read(value, 4);
    if (flags_ & STREAM_ORDER_SWAPPED)
        *value = SwapBytes32(*value);
    return r;
}

DBRESULT CStreamManagerImplementation::ReadBytes(uint32_t address, uint32_t count, void* buffer) {
    if (!buffer)
        return DBE_INVALID_ARGUMENT;
    if (LoadBytes(this, address, count, buffer))
        return DB_OK;
    DBRESULT r = OpenForRead();
    if (!r)
        r = readStream_->Seek(address, STREAM_SEEK_ABSOLUTE);
    if (r)
        return r;
    return readStream_->Read(buffer, count);
}

DBRESULT CStreamManagerImplementation::WriteU16(uint32_t address, uint16_t value) {
    if (own_ && writeStream_ && StoreU16(this, address, value))
        return DB_OK;
    DBRESULT r = OpenForWrite();
    if (!r)
        r = writeStream_->Seek(address, STREAM_SEEK_ABSOLUTE);
    if (r)
        return r;
    if (writeStream_->GetFlags() & STREAM_ORDER_SWAPPED)
        value = SwapBytes16(value);
    return writeStream_->Write(&value, 2);
}

DBRESULT CStreamManagerImplementation::WriteU32(uint32_t address, uint32_t value) {
    if (own_ && writeStream_ && StoreU32(this, address, value))
        return DB_OK;
    DBRESULT r = OpenForWrite();
    if (!r)
        r = writeStream_->Seek(address, STREAM_SEEK_ABSOLUTE);
    if (r)
        return r;
    if (writeStream_->GetFlags() & STREAM_ORDER_SWAPPED)
        value = SwapBytes32(value);
    return writeStream_->Write(&value, 4);
}

DBRESULT CStreamManagerImplementation::WriteBytes(uint32_t address, uint32_t count,
                                                  const void* buffer) {
    if (!buffer)
        return DBE_INVALID_ARGUMENT;
    if (count && WriteMapped(address, buffer, count))
        return DB_OK;
    DBRESULT r = OpenForWrite();
    if (!r)
        r = writeStream_->Seek(address, STREAM_SEEK_ABSOLUTE);
    if (r)
        return r;
    return writeStream_->Write(buffer, count);
}

// ---- window memory ----

namespace {

constexpr size_t kWindowBytes =
    std::max({sizeof(CReadStreamOnStreamManager), sizeof(CWriteStreamOnStreamManager),
              sizeof(CCRCWriteStreamOnStreamManager)});

} // namespace

CReadStreamOnStreamManager* CStreamManagerImplementation::NewReadWindow(uint32_t address,
                                                                        uint32_t length) {
    const quarnel_storage::SlotLease lease = windowSlots_.Lend(kWindowBytes);
    if (!lease.InSlot())
        return new (std::nothrow) CReadStreamOnStreamManager(this, address, length);
    CReadStreamOnStreamManager* window =
        new (lease.memory) CReadStreamOnStreamManager(this, address, length);
    window->Pool(lease);
    windowSlots_.Hold(lease, window);
    return window;
}

CWriteStreamOnStreamManager* CStreamManagerImplementation::NewWriteWindow(bool crc) {
    const quarnel_storage::SlotLease lease = windowSlots_.Lend(kWindowBytes);
    if (!lease.InSlot()) {
        if (crc)
            return new (std::nothrow) CCRCWriteStreamOnStreamManager;
        return new (std::nothrow) CWriteStreamOnStreamManager;
    }
    CWriteStreamOnStreamManager* window;
    if (crc)
        window = new (lease.memory) CCRCWriteStreamOnStreamManager;
    else
        window = new (lease.memory) CWriteStreamOnStreamManager;
    window->Pool(lease);
    windowSlots_.Hold(lease, window);
    return window;
}

// ---- free-block interface ----

DBRESULT CStreamManagerImplementation::GetMemoryManager(IMemoryManager** out) {
    if (!out)
        return DBE_INVALID_ARGUMENT;
    *out = this;
    return DB_OK;
}

DBRESULT CStreamManagerImplementation::GetFreeBlocks(FreeBlockSnapshot* snapshot) {
    if (!snapshot)
        return DBE_INVALID_ARGUMENT;
    int32_t n = freeList_.Count();
    if (snapshot->Init(static_cast<uint32_t>(n)))
        return DBE_WRONG_STATE;
    for (int32_t i = 0; i < n; ++i)
        if (snapshot->Set(static_cast<uint32_t>(i), freeList_.At(i)))
            return DBE_WRONG_STATE;
    return DB_OK;
}
