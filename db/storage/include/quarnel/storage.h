// Quarnel storage layer: result codes, stream interfaces, the directory storage, the
// block-heap stream manager and the CRC-32 routines.
//
// Portable: no platform header is needed to use it. UTF-16 text (paths, names) is char16_t.
//
// Objects are handed out through out-parameters by plain factory functions and never
// reference-counted: every stream is released exactly once (through any of its interfaces),
// a storage with ReleaseStorage, a stream manager with ReleaseStreamManager.
//
// Note for Windows callers: <windows.h> defines CreateFile and DeleteFile as macros. In a
// translation unit that includes it, the members of those names are renamed consistently
// with every call written there, so the interfaces keep working; their places in the tables
// of virtual operations do not change.
#ifndef QUARNEL_STORAGE_H
#define QUARNEL_STORAGE_H

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

// ---------------------------------------------------------------------------------------
// Result codes
// ---------------------------------------------------------------------------------------

// 0 is success; anything else is a failure. Besides the codes below, Win32 error numbers
// from the file layer (2, 3, 5, 32, 87, 112, 1006, ...) pass through unchanged.
typedef uint32_t DBRESULT;

constexpr DBRESULT DB_OK = 0;
// Not a failure: given to PutByte of a file stream, ends its data at the write position.
constexpr uint32_t DB_TRUNCATE_HERE = 0x80008000u;
constexpr DBRESULT DBE_OUT_OF_MEMORY = 0x80008001u;
constexpr DBRESULT DBE_INVALID_ARGUMENT = 0x80008002u;
constexpr DBRESULT DBE_WRONG_STATE = 0x80008003u;
constexpr DBRESULT DBE_ACCESS_DENIED = 0x80008004u;
constexpr DBRESULT DBE_NOT_IMPLEMENTED = 0x80008005u;
constexpr DBRESULT DBE_BUFFER_TOO_SMALL = 0x80008006u;
constexpr DBRESULT DBE_NOT_FOUND = 0x80008007u;
constexpr DBRESULT DBE_BAD_MAGIC = 0x80008008u;
constexpr DBRESULT DBE_END_OF_DATA = 0x80008009u;
constexpr DBRESULT DBE_UNSUPPORTED = 0x8000800Bu;
constexpr DBRESULT DBE_APPEND_BUSY = 0x8000800Du;
constexpr DBRESULT DBE_NO_FILE = 0x8000800Eu;
constexpr DBRESULT DBE_VERSION_TOO_NEW = 0x8000800Fu;
constexpr DBRESULT DBE_DUPLICATE_NAME = 0x80008010u;
constexpr DBRESULT DBE_LIMIT_EXCEEDED = 0x80008012u;

// ---------------------------------------------------------------------------------------
// Stream ids, flags and seek origins
// ---------------------------------------------------------------------------------------

// Interface ids; the same single-bit values are the flag bits of the interfaces offered.
constexpr uint32_t STREAM_READ = 0x10u;           // IReadStream
constexpr uint32_t STREAM_RANDOM_READ = 0x100u;   // IRandomAccessReadStream
constexpr uint32_t STREAM_DIRECT_READ = 0x1000u;  // IDirectAccessReadStream
constexpr uint32_t STREAM_WRITE = 0x20u;          // IWriteStream
constexpr uint32_t STREAM_RANDOM_WRITE = 0x200u;  // IRandomAccessWriteStream
constexpr uint32_t STREAM_DIRECT_WRITE = 0x2000u; // IDirectAccessWriteStream

// Byte order of the data behind a stream (flag bits 0 and 1).
constexpr uint32_t STREAM_ORDER_NATIVE = 1u;
constexpr uint32_t STREAM_ORDER_SWAPPED = 2u;
constexpr uint32_t STREAM_ORDER_MASK = 3u;

// All read ids, all write ids.
constexpr uint32_t STREAM_READ_IDS =
    STREAM_READ | STREAM_RANDOM_READ | STREAM_DIRECT_READ; // 0x1110
constexpr uint32_t STREAM_WRITE_IDS =
    STREAM_WRITE | STREAM_RANDOM_WRITE | STREAM_DIRECT_WRITE; // 0x2220

// Seek origins.
constexpr uint32_t STREAM_SEEK_FORWARD = 0u;  // position + n
constexpr uint32_t STREAM_SEEK_BACKWARD = 1u; // position - n; n > position is DBE_INVALID_ARGUMENT
constexpr uint32_t STREAM_SEEK_ABSOLUTE = 2u; // n
constexpr uint32_t STREAM_SEEK_FROM_END = 3u; // end - n; n > end is DBE_INVALID_ARGUMENT

// Open modes of a storage and a file stream.
constexpr int32_t DB_OPEN_READ = 1;
constexpr int32_t DB_OPEN_WRITE = 2;
constexpr int32_t DB_OPEN_READ_WRITE = 3;

// Kinds of entry reported by a storage search.
constexpr int32_t DB_FIND_FILE = 1;
constexpr int32_t DB_FIND_DIRECTORY = 2;

// Length for IStreamManager::OpenRead: up to the end of the file's data.
constexpr uint32_t DB_LENGTH_TO_END = 0xFFFFFFFFu;

// Search handle of a storage search (the system's handle on Windows).
typedef void* DBFindHandle;
#define DB_INVALID_FIND_HANDLE (reinterpret_cast<DBFindHandle>(static_cast<intptr_t>(-1)))

// ---------------------------------------------------------------------------------------
// Stream interfaces (no data, no virtual destructor: an object ends only by Release)
// ---------------------------------------------------------------------------------------

struct IDBStream {
    // Stores in *out the interface named by ids (same object; nothing is counted).
    // DBE_UNSUPPORTED for an id not offered; DBE_INVALID_ARGUMENT for a null out.
    virtual DBRESULT QueryInterface(uint32_t ids, void** out) = 0;
    // Finishes pending work and destroys the object, all of its interfaces at once.
    virtual DBRESULT Release() = 0;
    // Byte-order bits plus the ids of the interfaces offered.
    virtual uint32_t GetFlags() = 0;
    // Sets the byte-order bits where the stream allows it.
    virtual DBRESULT SetFlags(uint32_t flags) = 0;

protected:
    ~IDBStream() = default;
};

struct IReadStream : IDBStream {
    // Bytes between the position and the end.
    virtual uint32_t GetRemaining() = 0;
    // Copies n bytes and advances; DBE_END_OF_DATA when fewer than n remain.
    virtual DBRESULT Read(void* buffer, uint32_t n) = 0;
    // The next byte (0 to 255) and advances, or -1 at the end or on failure.
    virtual int32_t GetByte() = 0;

protected:
    ~IReadStream() = default;
};

struct IRandomAccessReadStream : IReadStream {
    virtual uint32_t GetPosition() = 0;
    // Any position at or past the end is DBE_END_OF_DATA.
    virtual DBRESULT Seek(uint32_t n, uint32_t origin) = 0;

protected:
    ~IRandomAccessReadStream() = default;
};

struct IDirectAccessReadStream : IRandomAccessReadStream {
    // Pointer into the file's mapping at the position, valid for n bytes until the file is
    // resized or closed; the position does not move. DBE_END_OF_DATA when fewer remain.
    virtual DBRESULT GetPointer(const uint8_t** out, uint32_t n) = 0;
    // Ends a direct access; both arguments are ignored.
    virtual DBRESULT ReleasePointer(uint32_t a, uint32_t b) = 0;

protected:
    ~IDirectAccessReadStream() = default;
};

struct IWriteStream : IDBStream {
    // Copies n bytes to the position and advances by n.
    virtual DBRESULT Write(const void* buffer, uint32_t n) = 0;
    // Writes the low 8 bits and advances; DB_TRUNCATE_HERE on a file stream ends its data here.
    virtual DBRESULT PutByte(int32_t value) = 0;

protected:
    ~IWriteStream() = default;
};

struct IRandomAccessWriteStream : IWriteStream {
    virtual uint32_t GetPosition() = 0;
    // A position equal to the end is accepted; file streams and open-ended windows go beyond.
    virtual DBRESULT Seek(uint32_t n, uint32_t origin) = 0;

protected:
    ~IRandomAccessWriteStream() = default;
};

struct IDirectAccessWriteStream : IRandomAccessWriteStream {
    // Writable pointer at the position, valid for n bytes (a file stream grows first).
    virtual DBRESULT GetPointer(uint8_t** out, uint32_t n) = 0;
    // Writes a range of the mapping (from GetPointer) to disk.
    virtual DBRESULT Flush(const void* base, uint32_t bytes) = 0;

protected:
    ~IDirectAccessWriteStream() = default;
};

// The memory-mapped file stream's primary interface.
struct IFileStream : IDBStream {
    // Not offered: DBE_NOT_IMPLEMENTED.
    virtual DBRESULT Reserved(uint32_t a, uint32_t b) = 0;
    // Sets the size of the file on disk (and of its mapping) to exactly n.
    virtual DBRESULT SetSize(uint32_t n) = 0;

protected:
    ~IFileStream() = default;
};

// Seeks a stream to an absolute position, then reads n bytes; the first failure.
DBRESULT ReadStreamAt(IRandomAccessReadStream* stream, uint32_t position, void* buffer, uint32_t n);
// Reads n bytes from a stream.
DBRESULT ReadStreamBytes(IReadStream* stream, void* buffer, uint32_t n);

// ---------------------------------------------------------------------------------------
// Storage
// ---------------------------------------------------------------------------------------

// Files are reached by a name relative to the storage: base path + name. A storage made
// without a base path takes names as they are (full paths). With a base path, a name must
// stay inside it: absolute names, names with a colon and names with a parent component
// ("..", or any component of only dots and spaces with two or more dots) are
// DBE_INVALID_ARGUMENT, and base + name must fit 259 characters (else Win32 error 206).
// A null name or pattern is DBE_INVALID_ARGUMENT for every storage.
struct IDBStorage {
    // OpenFile(name, DB_OPEN_WRITE, out): opens for writing, creating a missing file; an
    // existing file keeps its contents.
    virtual DBRESULT CreateFile(const char16_t* name, IDBStream** out) = 0;
    // Opens a file stream in mode 1, 2 or 3; *out is its write part (modes 2, 3) or its read
    // part (mode 1), null on failure.
    virtual DBRESULT OpenFile(const char16_t* name, int32_t mode, IDBStream** out) = 0;
    // Deletes the file; 0 or the Win32 error number (32 while it is open).
    virtual DBRESULT DeleteFile(const char16_t* name) = 0;
    virtual DBRESULT Reserved1(const char16_t* name) = 0; // DBE_NOT_IMPLEMENTED
    virtual DBRESULT Reserved2(const char16_t* name) = 0; // DBE_NOT_IMPLEMENTED
    // 0 when the name is an existing file, else DBE_NOT_FOUND (a directory included).
    virtual DBRESULT Exists(const char16_t* name) = 0;
    // Starts a search with wildcards. *handle (if not null) receives the search handle, also
    // DB_INVALID_FIND_HANDLE. The found name (without directory) goes to buffer, which holds
    // length + 1 characters; a longer name is DBE_BUFFER_TOO_SMALL. *kind is DB_FIND_FILE or
    // DB_FIND_DIRECTORY. No match: Win32 error 2; no more entries: DBE_NOT_FOUND.
    virtual DBRESULT FindFirst(const char16_t* pattern, char16_t* buffer, uint32_t length,
                               int32_t* kind, DBFindHandle* handle) = 0;
    // The next entry, reported as by FindFirst; DBE_NOT_FOUND after the last.
    virtual DBRESULT FindNext(DBFindHandle handle, char16_t* buffer, uint32_t length,
                              int32_t* kind) = 0;
    // Ends a search; DB_INVALID_FIND_HANDLE is accepted.
    virtual DBRESULT FindClose(DBFindHandle handle) = 0;
    virtual DBRESULT Reserved3(const char16_t* a, const char16_t* b) = 0; // DBE_NOT_IMPLEMENTED
    virtual DBRESULT OpenSubStorage(const char16_t* name,
                                    IDBStorage** out) = 0; // DBE_NOT_IMPLEMENTED
    virtual DBRESULT CreateSubStorage(const char16_t* name,
                                      IDBStorage** out) = 0; // DBE_NOT_IMPLEMENTED
    virtual DBRESULT Reserved4(const char16_t* name) = 0;    // DBE_NOT_IMPLEMENTED

protected:
    ~IDBStorage() = default;
};

struct IFileStorage : IDBStorage {
    // The base path with its trailing separator, or an empty string; owned by the storage.
    virtual const char16_t* GetPath() = 0;

protected:
    ~IFileStorage() = default;
};

// Makes a directory storage on path (null or empty: no base path). A separator is appended
// to a path that does not end in one. DBE_INVALID_ARGUMENT for a null out, Win32 error 206
// for a path that leaves no room for a name.
DBRESULT CreateFileStorage(const char16_t* path, IFileStorage** out);
// Destroys a storage made by CreateFileStorage; null is accepted. Always 0.
DBRESULT ReleaseStorage(IDBStorage* storage);

// ---------------------------------------------------------------------------------------
// Stream manager: a heap of blocks in one file, with a free-block trailer
// ---------------------------------------------------------------------------------------

// One free run of the file, in memory and in the trailer.
struct FreeBlockEntry {
    uint32_t offset;
    uint32_t size;
};

// A fixed-size array of free-block entries, filled by IMemoryManager::GetFreeBlocks and
// owned by its caller. Not copyable.
class FreeBlockSnapshot {
public:
    FreeBlockSnapshot() = default;
    ~FreeBlockSnapshot() { Free(); }
    FreeBlockSnapshot(const FreeBlockSnapshot&) = delete;
    FreeBlockSnapshot& operator=(const FreeBlockSnapshot&) = delete;

    // Frees any previous entries and allocates n; DBE_OUT_OF_MEMORY leaves it empty.
    DBRESULT Init(uint32_t n) {
        Free();
        if (n == 0)
            return DB_OK;
        if (static_cast<uint64_t>(n) * sizeof(FreeBlockEntry) > SIZE_MAX)
            return DBE_OUT_OF_MEMORY;
        entries_ = static_cast<FreeBlockEntry*>(malloc(n * sizeof(FreeBlockEntry)));
        if (!entries_)
            return DBE_OUT_OF_MEMORY;
        count_ = n;
        return DB_OK;
    }
    // Stores entry i; DBE_LIMIT_EXCEEDED when i is not below the count.
    DBRESULT Set(uint32_t i, const FreeBlockEntry& entry) {
        if (i >= count_)
            return DBE_LIMIT_EXCEEDED;
        entries_[i] = entry;
        return DB_OK;
    }
    // Copies entry i to *out; DBE_LIMIT_EXCEEDED when i is not below the count.
    DBRESULT GetAt(uint32_t i, FreeBlockEntry* out) const {
        if (i >= count_)
            return DBE_LIMIT_EXCEEDED;
        if (!out)
            return DBE_INVALID_ARGUMENT;
        *out = entries_[i];
        return DB_OK;
    }
    // Frees the entries; count 0. Always 0.
    DBRESULT Free() {
        free(entries_);
        entries_ = nullptr;
        count_ = 0;
        return DB_OK;
    }
    uint32_t GetCount() const { return count_; }

private:
    uint32_t count_ = 0;
    FreeBlockEntry* entries_ = nullptr;
};

struct IMemoryManager {
    // Fills the snapshot with the free list in list order; any failure is DBE_WRONG_STATE.
    virtual DBRESULT GetFreeBlocks(FreeBlockSnapshot* snapshot) = 0;

protected:
    ~IMemoryManager() = default;
};

// Block addresses are file offsets; blocks start at multiples of 4 and their sizes are
// rounded up to multiples of 4. The file is opened lazily through the storage: for reading
// at the first read, for reading and writing (unshared) at the first write or allocation.
// Windows handed out must be released before the manager.
struct IStreamManager {
    // Opens the file for reading (shared for reading) unless already open.
    virtual DBRESULT OpenForRead() = 0;
    // Opens the file for reading and writing (created if missing) and loads its trailer.
    virtual DBRESULT OpenForWrite() = 0;
    // Sets the byte-order flags of the file (STREAM_ORDER_NATIVE or STREAM_ORDER_SWAPPED).
    virtual DBRESULT SetFlags(uint32_t flags) = 0;
    // Closes the file; a file open for writing first gets its free-block trailer. Reports a
    // failure to write the trailer or cut the file, after closing. DBE_APPEND_BUSY (nothing
    // closed) while an append stream is open.
    virtual DBRESULT Close() = 0;
    // Close, then deletes the file through the storage; the storage's result.
    virtual DBRESULT DeleteFile() = 0;
    // The storage and the manager's own copy of the file name; either out may be null.
    virtual DBRESULT GetStorage(IDBStorage** storage, const char16_t** name) = 0;
    // Allocates a block of size (rounded up to 4) and gives a write window on it; size 0
    // opens the one open-ended append block (DBE_APPEND_BUSY while another is open), whose
    // length is committed when its window is released.
    virtual DBRESULT CreateStream(uint32_t size, uint32_t* address, IWriteStream** stream) = 0;
    // As CreateStream, for a CRC block: 8 header bytes (length, CRC-32) before the data.
    virtual DBRESULT CreateCRCStream(uint32_t size, uint32_t* address, IWriteStream** stream) = 0;
    // A read window on [address, address + length); DB_LENGTH_TO_END reaches the end of the
    // file's data.
    virtual DBRESULT OpenRead(uint32_t address, uint32_t length, IReadStream** stream) = 0;
    // Returns a block of size bytes (as given when it was made; a CRC block + 8) to the heap.
    virtual DBRESULT FreeBlock(uint32_t address, uint32_t size) = 0;
    // A write window on [address, address + length); address 0 is DBE_INVALID_ARGUMENT.
    virtual DBRESULT OpenWrite(uint32_t address, uint32_t length, IWriteStream** stream) = 0;
    // Integer and byte access at any address, integers in the file's byte order.
    virtual DBRESULT ReadU16(uint32_t address, uint16_t* value) = 0;
    virtual DBRESULT ReadU32(uint32_t address, uint32_t* value) = 0;
    virtual DBRESULT ReadBytes(uint32_t address, uint32_t count, void* buffer) = 0;
    virtual DBRESULT WriteU16(uint32_t address, uint16_t value) = 0;
    virtual DBRESULT WriteU32(uint32_t address, uint32_t value) = 0;
    virtual DBRESULT WriteBytes(uint32_t address, uint32_t count, const void* buffer) = 0;
    // The manager's free-block interface.
    virtual DBRESULT GetMemoryManager(IMemoryManager** out) = 0;

protected:
    ~IStreamManager() = default;
};

// Makes a stream manager for the file name in storage; no file is opened yet.
// DBE_INVALID_ARGUMENT for a null out or storage.
DBRESULT CreateStreamManager(IDBStorage* storage, const char16_t* name, IStreamManager** out);
// Closes (writing the trailer of a file open for writing) and destroys a manager made by
// CreateStreamManager; null is accepted. Reports a failure of the close, else 0.
DBRESULT ReleaseStreamManager(IStreamManager* manager);

// ---------------------------------------------------------------------------------------
// CRC-32
// ---------------------------------------------------------------------------------------

// Reflected CRC-32 of polynomial 0xEDB88320, without inversion before or after: starting
// from 0xFFFFFFFF, the running value is the complement of the standard CRC-32.
uint32_t UpdateCRC32Byte(uint8_t value, uint32_t crc);
uint32_t UpdateCRC32(const void* data, uint32_t length, uint32_t crc);

#endif // QUARNEL_STORAGE_H
