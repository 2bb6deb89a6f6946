// CFileStreamImplementation: one file, mapped whole, offered as a primary interface, a write
// part and a read part, each part with a position of its own.
#ifndef QUARNEL_STORAGE_FILE_STREAM_H
#define QUARNEL_STORAGE_FILE_STREAM_H

#include <string.h>

#include "os.h"
#include "quarnel/storage.h"
#include "seek.h"

// The two parts share the names GetPosition and Seek; these bases route each part's pair
// to the stream's own operations for that part without adding virtual operations.
template <class Stream> struct CFileStreamWritePart : IDirectAccessWriteStream {
    uint32_t GetPosition() override { return static_cast<Stream*>(this)->WritePosition(); }
    DBRESULT Seek(uint32_t n, uint32_t origin) override {
        return static_cast<Stream*>(this)->WriteSeek(n, origin);
    }

protected:
    ~CFileStreamWritePart() = default;
};

template <class Stream> struct CFileStreamReadPart : IDirectAccessReadStream {
    uint32_t GetPosition() override { return static_cast<Stream*>(this)->ReadPosition(); }
    DBRESULT Seek(uint32_t n, uint32_t origin) override {
        return static_cast<Stream*>(this)->ReadSeek(n, origin);
    }

protected:
    ~CFileStreamReadPart() = default;
};

class CFileStreamImplementation final : public IFileStream,
                                        public CFileStreamWritePart<CFileStreamImplementation>,
                                        public CFileStreamReadPart<CFileStreamImplementation> {
public:
    CFileStreamImplementation();

    // IDBStream, the same through every part.
    DBRESULT QueryInterface(uint32_t ids, void** out) override;
    // Closes (cutting a writable file to its data size) and destroys the stream. Reports a
    // failure to cut the file, after closing.
    DBRESULT Release() override;
    uint32_t GetFlags() override;
    DBRESULT SetFlags(uint32_t flags) override;

    // IFileStream.
    DBRESULT Reserved(uint32_t a, uint32_t b) override;
    DBRESULT SetSize(uint32_t n) override;

    virtual ~CFileStreamImplementation();
    // Opens and maps path in mode 1 (read), 2 (write) or 3 (read-write). Called once.
    virtual DBRESULT Open(const char16_t* path, int32_t mode);
    virtual DBRESULT SkipRead(uint32_t n);
    virtual DBRESULT AlignRead(uint32_t n);
    virtual DBRESULT SkipWrite(uint32_t n);
    virtual DBRESULT AlignWrite(uint32_t n);

    // Read part.
    uint32_t GetRemaining() override;
    DBRESULT Read(void* buffer, uint32_t n) override;
    int32_t GetByte() override;
    DBRESULT GetPointer(const uint8_t** out, uint32_t n) override;
    DBRESULT ReleasePointer(uint32_t a, uint32_t b) override;
    uint32_t ReadPosition() const { return readPosition_; }
    DBRESULT ReadSeek(uint32_t n, uint32_t origin);

    // Write part.
    DBRESULT Write(const void* buffer, uint32_t n) override;
    DBRESULT PutByte(int32_t value) override;
    DBRESULT GetPointer(uint8_t** out, uint32_t n) override;
    DBRESULT Flush(const void* base, uint32_t bytes) override;
    uint32_t WritePosition() const { return writePosition_; }
    DBRESULT WriteSeek(uint32_t n, uint32_t origin);

    // For tests and the storage.
    uint32_t LogicalSize() const { return logicalSize_; }
    uint32_t PhysicalSize() const { return physicalSize_; }
    bool IsMapped() const { return view_ != nullptr; }
    // For the stream manager's direct copies: the mapping (null when not mapped), where the
    // read part's data ends, and the flags.
    uint8_t* MappedView() const { return view_; }
    uint32_t ReadableEnd() const { return ReadEnd(); }
    uint32_t Flags() const { return flags_; }
    // WriteSeek(at, STREAM_SEEK_ABSOLUTE) then Write(buffer, n), for n of at least 1, where
    // neither needs the file to grow; false (and nothing done) where they would.
    bool WriteInPlace(uint32_t at, const void* buffer, uint32_t n) {
        if (n == 0 || !CanWriteInPlace(at, n))
            return false;
        quarnel_storage::CopyShort(view_ + at, buffer, n);
        writePosition_ = at + n;
        if (logicalSize_ < writePosition_)
            logicalSize_ = writePosition_;
        return true;
    }

    // Whether WriteInPlace(at, ..., n) would write.
    bool CanWriteInPlace(uint32_t at, uint32_t n) const {
        return view_ && CanWrite() && at <= physicalSize_ && n <= physicalSize_ - at;
    }

private:
    CFileStreamImplementation(const CFileStreamImplementation&) = delete;
    CFileStreamImplementation& operator=(const CFileStreamImplementation&) = delete;

    bool CanRead() const { return (mode_ & 1) != 0; }
    bool CanWrite() const { return (mode_ & 2) != 0; }
    // Where reads end: the logical size, but never past the mapping.
    uint32_t ReadEnd() const { return logicalSize_ < physicalSize_ ? logicalSize_ : physicalSize_; }
    DBRESULT MapFile();
    DBRESULT ResizeTo(uint32_t n);
    DBRESULT Grow(uint32_t k);
    DBRESULT Close();

    qos::Handle file_;
    qos::Handle mapping_;
    uint8_t* view_;
    uint32_t flags_;
    int32_t mode_;
    uint32_t readPosition_;
    uint32_t writePosition_;
    uint32_t logicalSize_;
    uint32_t physicalSize_;
    char16_t* path_;
};

#endif // QUARNEL_STORAGE_FILE_STREAM_H
