// The windows that a stream manager hands out on the blocks of its file: a read window, a
// plain write window (fixed or open-ended) and the CRC window. Each keeps its own position
// and seeks the manager's file stream to block address + position before every access.
#ifndef QUARNEL_STORAGE_STREAM_WINDOWS_H
#define QUARNEL_STORAGE_STREAM_WINDOWS_H

#include "memory_slots.h"
#include "quarnel/storage.h"

class CStreamManagerImplementation;

class CReadStreamOnStreamManager final : public IDirectAccessReadStream,
                                         public quarnel_storage::SlotUser {
public:
    CReadStreamOnStreamManager(CStreamManagerImplementation* manager, uint32_t address,
                               uint32_t length);

    DBRESULT QueryInterface(uint32_t ids, void** out) override;
    DBRESULT Release() override;
    uint32_t GetFlags() override;
    DBRESULT SetFlags(uint32_t flags) override;
    uint32_t GetRemaining() override;
    DBRESULT Read(void* buffer, uint32_t n) override;
    int32_t GetByte() override;
    uint32_t GetPosition() override;
    DBRESULT Seek(uint32_t n, uint32_t origin) override;
    DBRESULT GetPointer(const uint8_t** out, uint32_t n) override;
    DBRESULT ReleasePointer(uint32_t a, uint32_t b) override;

    // The window lives in memory lent by its manager's slot; Release gives it back.
    void Pool(const quarnel_storage::SlotLease& lease) { lease_ = lease; }
    // The manager is going away: Release then frees the memory itself.
    void Orphan() override {
        manager_ = nullptr;
        lease_.slot = nullptr;
    }

private:
    ~CReadStreamOnStreamManager() = default;
    // Seeks the manager's read stream to address + position.
    DBRESULT SeekFile(IRandomAccessReadStream* stream);
    // Copies n bytes at the position straight from the file's mapping and advances; false
    // where the mapping is not at hand.
    bool ReadMapped(void* buffer, uint32_t n);

    CStreamManagerImplementation* manager_;
    uint32_t address_;
    uint32_t length_;
    uint32_t position_;
    quarnel_storage::SlotLease lease_;
};

class CWriteStreamOnStreamManager : public IDirectAccessWriteStream,
                                    public quarnel_storage::SlotUser {
public:
    CWriteStreamOnStreamManager();

    DBRESULT QueryInterface(uint32_t ids, void** out) override;
    DBRESULT Release() override;
    uint32_t GetFlags() override;
    DBRESULT SetFlags(uint32_t flags) override;
    DBRESULT Write(const void* buffer, uint32_t n) override;
    // DB_TRUNCATE_HERE is refused: a window never ends the file's data.
    DBRESULT PutByte(int32_t value) override;
    uint32_t GetPosition() override;
    DBRESULT Seek(uint32_t n, uint32_t origin) override;
    DBRESULT GetPointer(uint8_t** out, uint32_t n) override;
    DBRESULT Flush(const void* base, uint32_t bytes) override;

    virtual ~CWriteStreamOnStreamManager();
    // Binds the window to [address, address + limit) of the manager's file; limit 0 is
    // open-ended.
    virtual DBRESULT Init(CStreamManagerImplementation* manager, uint32_t address, uint32_t limit);

    // The furthest position written or sought.
    uint32_t Furthest() const { return furthest_; }
    // Cuts the window off its manager (which is going away): later calls answer DBE_NO_FILE
    // and Release only destroys.
    void Detach() { manager_ = nullptr; }
    // As for the read window: memory lent by a slot of the manager, and the lender going away.
    void Pool(const quarnel_storage::SlotLease& lease) { lease_ = lease; }
    void Orphan() override {
        manager_ = nullptr;
        lease_.slot = nullptr;
    }
    // Destroys the window without finishing anything (the last step of Release).
    void Dispose();

protected:
    // Seeks the manager's write stream to address + position, checking that n bytes from
    // there stay inside 32 bits.
    DBRESULT SeekFile(IRandomAccessWriteStream* stream, uint32_t n);
    IRandomAccessWriteStream* FileStream() const;
    // Copies n bytes to the position straight into the file's mapping and advances to end;
    // false where the mapping is not at hand.
    bool WriteMapped(const void* buffer, uint32_t n, uint32_t end);
    // The position moves to `to`, which the furthest position then reaches at least.
    void MoveTo(uint32_t to) {
        position_ = to;
        if (furthest_ < to)
            furthest_ = to;
    }

    CStreamManagerImplementation* manager_;
    uint32_t address_;
    uint32_t limit_;
    uint32_t position_;
    uint32_t furthest_;
    quarnel_storage::SlotLease lease_;
};

class CCRCWriteStreamOnStreamManager final : public CWriteStreamOnStreamManager {
public:
    CCRCWriteStreamOnStreamManager();

    // Grants only STREAM_WRITE.
    DBRESULT QueryInterface(uint32_t ids, void** out) override;
    // Writes the final header {length, CRC}; its failure is the result.
    DBRESULT Release() override;
    DBRESULT Write(const void* buffer, uint32_t n) override;
    DBRESULT PutByte(int32_t value) override;
    // Positions start after the 8 header bytes, which hold {0, 0xFFFFFFFF} meanwhile.
    DBRESULT Init(CStreamManagerImplementation* manager, uint32_t address, uint32_t limit) override;
    // Counts the window in *counter (when not null) from now on; Release takes it off last.
    void CountIn(uint32_t* counter) {
        counter_ = counter;
        if (counter)
            ++*counter;
    }

private:
    ~CCRCWriteStreamOnStreamManager() override = default;

    uint32_t crc_;
    uint32_t* counter_ = nullptr;
};

#endif // QUARNEL_STORAGE_STREAM_WINDOWS_H
