// CStreamManagerImplementation: a heap of blocks in one file, with best-fit allocation from
// a free list kept in descending order of usable size, one open-ended append block at a
// time, and a free-block trailer ("MMMM") written behind the data when a written file
// closes.
#ifndef QUARNEL_STORAGE_STREAM_MANAGER_H
#define QUARNEL_STORAGE_STREAM_MANAGER_H

#include "quarnel/array.h"
#include "file_stream.h"
#include "memory_slots.h"
#include "quarnel/platform.h"
#include "quarnel/storage.h"

class CReadStreamOnStreamManager;
class CWriteStreamOnStreamManager;

// The stream manager as its windows see it: the append window's Release ends the append.
struct CStreamKeeper : IStreamManager {
    // Ends the open-ended append stream; its block's extent is length exactly.
    virtual DBRESULT CommitAppend(uint32_t length) = 0;

protected:
    ~CStreamKeeper() = default;
};

namespace quarnel_storage {

// The free list: a growable array of entries that grows 10 entries at a time.
class FreeBlockList {
public:
    FreeBlockList() = default;
    ~FreeBlockList() { Clear(); }
    FreeBlockList(const FreeBlockList&) = delete;
    FreeBlockList& operator=(const FreeBlockList&) = delete;

    int32_t Count() const { return entries_.GetCount(); }
    const FreeBlockEntry& At(int32_t i) const { return entries_.GetAt(i); }
    FreeBlockEntry& At(int32_t i) { return entries_.GetAt(i); }
    // Inserts at index i (0 to count); false when the array cannot grow.
    bool InsertAt(int32_t i, const FreeBlockEntry& entry);
    void RemoveAt(int32_t i);
    // Replaces the contents by exactly the n entries given; false when out of memory.
    bool Assign(const FreeBlockEntry* entries, int32_t n);
    void Clear();

private:
    ReallocableArray<FreeBlockEntry, 10> entries_;
};

} // namespace quarnel_storage

class CStreamManagerImplementation final : public CStreamKeeper, public IMemoryManager {
public:
    static constexpr uint32_t kTrailerMagic = 0x4D4D4D4Du; // "MMMM"

    CStreamManagerImplementation();
    // Binds the manager to its storage and file name (copied); DBE_OUT_OF_MEMORY.
    DBRESULT Init(IDBStorage* storage, const char16_t* name);
    // Closes and frees everything; the manager is then destroyed by its factory's release.
    DBRESULT Shutdown();
    ~CStreamManagerImplementation();

    // IStreamManager.
    DBRESULT OpenForRead() override;
    DBRESULT OpenForWrite() override;
    DBRESULT SetFlags(uint32_t flags) override;
    DBRESULT Close() override;
    DBRESULT DeleteFile() override;
    DBRESULT GetStorage(IDBStorage** storage, const char16_t** name) override;
    DBRESULT CreateStream(uint32_t size, uint32_t* address, IWriteStream** stream) override;
    DBRESULT CreateCRCStream(uint32_t size, uint32_t* address, IWriteStream** stream) override;
    DBRESULT OpenRead(uint32_t address, uint32_t length, IReadStream** stream) override;
    DBRESULT FreeBlock(uint32_t address, uint32_t size) override;
    DBRESULT OpenWrite(uint32_t address, uint32_t length, IWriteStream** stream) override;
    DBRESULT ReadU16(uint32_t address, uint16_t* value) override;
    DBRESULT ReadU32(uint32_t address, uint32_t* value) override;
    DBRESULT ReadBytes(uint32_t address, uint32_t count, void* buffer) override;
    DBRESULT WriteU16(uint32_t address, uint16_t value) override;
    DBRESULT WriteU32(uint32_t address, uint32_t value) override;
    DBRESULT WriteBytes(uint32_t address, uint32_t count, const void* buffer) override;
    DBRESULT GetMemoryManager(IMemoryManager** out) override;

    // CStreamKeeper.
    DBRESULT CommitAppend(uint32_t length) override;

    // Writes the trailer at the end of data and ends the file's data right after it.
    virtual DBRESULT WriteTrailer();

    // IMemoryManager.
    DBRESULT GetFreeBlocks(FreeBlockSnapshot* snapshot) override;

    // For the windows: the file's streams, null while the file is not open that way.
    IRandomAccessReadStream* ReadStream() const { return readStream_; }
    IRandomAccessWriteStream* WriteStream() const { return writeStream_; }
    IDirectAccessReadStream* DirectReadStream() const { return directRead_; }
    IDirectAccessWriteStream* DirectWriteStream() const { return directWrite_; }

    // The file's data in its mapping at [address, address + n), for n of at least 1, or null
    // where the library's own file stream is not open for reading or the data ends first (the
    // caller then goes through the file stream, which would copy the same bytes).
    const uint8_t* MappedForRead(uint32_t address, uint32_t n) const {
        const uint8_t* view = own_ && readStream_ ? own_->MappedView() : nullptr;
        uint32_t end = view ? own_->ReadableEnd() : 0;
        return address < end && n <= end - address ? view + address : nullptr;
    }
    // Seeks the write stream to address and writes n bytes (at least 1) there, straight into
    // the mapping of the library's own file stream, where that needs no growth; false (and
    // nothing done) otherwise.
    bool WriteMapped(uint32_t address, const void* buffer, uint32_t n) const {
        return own_ && writeStream_ && own_->WriteInPlace(address, buffer, n);
    }
    // Whether WriteMapped(address, ..., n) would write.
    bool MappedForWrite(uint32_t address, uint32_t n) const {
        return own_ && writeStream_ && own_->CanWriteInPlace(address, n);
    }
    // WriteU32 of count words (1 to 8) at address, address + 4 and so on, as one write straight
    // into the mapping where WriteMapped takes it; false (and nothing done) otherwise.
    bool WriteWordsMapped(uint32_t address, const uint32_t* words, uint32_t count) const {
        if (!own_ || !writeStream_ || count == 0 || count > 8)
            return false;
        uint32_t ordered[8];
        const bool swapped = (own_->Flags() & STREAM_ORDER_SWAPPED) != 0;
        for (uint32_t k = 0; k < count; ++k)
            ordered[k] = swapped ? SwapBytes32(words[k]) : words[k];
        return own_->WriteInPlace(address, ordered, 4 * count);
    }
    // CreateStream(size) with the n bytes (1 to size) written at the start of its window and
    // the window released, straight into the mapping, where that needs neither new window
    // memory nor the file to grow and the free list or the end of data gives the block: true
    // and the block's address, with the effects of those calls. False, and nothing done,
    // otherwise.
    bool WriteNewBlock(uint32_t size, const void* bytes, uint32_t n, uint32_t* address);
    // CreateCRCStream, the window counting itself in *counter (when not null) until released.
    DBRESULT CreateCountedCRCStream(uint32_t size, uint32_t* address, IWriteStream** stream,
                                    uint32_t* counter);
    // Whether the file's integers are in the reverse of the machine's order, as ReadU16 and
    // ReadU32 take them.
    bool ReadSwapped() const { return (flags_ & STREAM_ORDER_SWAPPED) != 0; }
    // The flags of the library's own file stream, else those its read or write part reports.
    uint32_t ReadFlags() const { return own_ ? own_->Flags() : readStream_->GetFlags(); }
    uint32_t WriteFlags() const { return own_ ? own_->Flags() : writeStream_->GetFlags(); }

    // Whether a new window would find its memory already kept, allocating nothing.
    bool WindowMemoryAtHand() const { return windowSlots_.AtHand(); }
    // New windows, in a slot's memory where one is free (else on the heap).
    CReadStreamOnStreamManager* NewReadWindow(uint32_t address, uint32_t length);
    CWriteStreamOnStreamManager* NewWriteWindow(bool crc);

    // For tests.
    uint32_t EndOfData() const { return endOfData_; }
    bool AppendOpen() const { return appendOpen_; }

private:
    CStreamManagerImplementation(const CStreamManagerImplementation&) = delete;
    CStreamManagerImplementation& operator=(const CStreamManagerImplementation&) = delete;

    DBRESULT AllocateBlock(uint32_t size, bool crc, uint32_t* address, IWriteStream** stream);
    DBRESULT OpenAppend(bool crc, uint32_t* address, IWriteStream** stream);
    DBRESULT LoadTrailer();
    // Releases the file stream and forgets the streams; the release's result.
    DBRESULT ReleaseFile();

    bool TakeFreeBlock(uint32_t size, uint32_t* address);
    // Whether TakeFreeBlock(size) would find a block.
    bool HasFreeBlock(uint32_t size) const;
    int32_t FindFreeBlockUpperBound(uint32_t size, int32_t count) const;
    DBRESULT InsertFreeBlock(uint32_t offset, uint32_t size);
    void MergeFreeBlocks(int32_t k);
    // Drops what lies at or past limit from the free list.
    void ClipFreeBlocks(uint32_t limit);

    IDBStream* fileStream_;
    IRandomAccessWriteStream* writeStream_;
    IRandomAccessReadStream* readStream_;
    IDBStorage* storage_;
    char16_t* fileName_;
    uint32_t flags_;
    uint32_t endOfData_;
    quarnel_storage::FreeBlockList freeList_;
    bool trailerLoaded_;
    bool appendOpen_;
    // The same file stream's direct-access parts, for the windows' pointers.
    IDirectAccessReadStream* directRead_;
    IDirectAccessWriteStream* directWrite_;
    // The open append window and the start of its block.
    CWriteStreamOnStreamManager* appendWindow_;
    uint32_t appendStart_;
    // The file stream when it is the library's own, whose mapping reads and writes inside
    // the data may use directly; only it is known to do nothing else on an access (a wrapper
    // may count or fail them).
    CFileStreamImplementation* own_ = nullptr;
    // Window memory: a busy slot's window (read or write) gives it back when released.
    quarnel_storage::MemorySlots<4> windowSlots_;
};

// The manager behind m when m is one that CreateStreamManager made and handed out as itself
// (no wrapper, no other implementation), else null. Its inline MappedForRead then gives the
// bytes that m's reads would copy, where it answers. The test is a type check: callers keep
// its answer.
CStreamManagerImplementation* OwnStreamManager(IStreamManager* m);

#endif // QUARNEL_STORAGE_STREAM_MANAGER_H
