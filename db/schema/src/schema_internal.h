// Helpers that only the schema and record code use: byte order, names, time, ids, the
// stream holder for block operations, and the bounds of blocks read from a file.
#ifndef QUARNEL_SCHEMA_INTERNAL_H
#define QUARNEL_SCHEMA_INTERNAL_H

#include <stdint.h>

#include "quarnel/platform.h"
#include "quarnel/storage.h"

// ---------------------------------------------------------------------------------------
// Byte order, names, time, ids
// ---------------------------------------------------------------------------------------

// True when this machine stores integers least significant byte first.
bool HostIsLittleEndian();

// Exact comparison of two zero-terminated strings, terminators included.
bool WideStringEquals(const char16_t* a, const char16_t* b);
// Copies text (null: empty), cut to n units, into out (n + 1 units) and terminates it.
void CopyName(char16_t* out, const char16_t* text, uint32_t n);

// Seconds since 1 January 1970 UTC, low 32 bits.
uint32_t CurrentTime();
// Fills out with a new 16-byte database id; null gives null.
void* GenerateDataBaseId(void* out);

// ---------------------------------------------------------------------------------------
// StreamHolder: one stream window for one block operation, released with the holder.
// ---------------------------------------------------------------------------------------

class StreamHolder {
public:
    StreamHolder() = default;
    // Holds a stream; not owned: the holder never releases it.
    StreamHolder(IReadStream* stream, bool notOwned);
    StreamHolder(IWriteStream* stream, bool notOwned);
    ~StreamHolder() { Release(); }
    StreamHolder(const StreamHolder&) = delete;
    StreamHolder& operator=(const StreamHolder&) = delete;

    // Release what is held and give the slot to receive a window (OpenRead, CreateStream...).
    IReadStream** ReadTarget();
    IWriteStream** WriteTarget();
    // Releases an owned stream now; the holder is empty afterwards.
    void Release();

    IReadStream* Reader() const { return reader_; }
    IWriteStream* Writer() const { return writer_; }
    // The held stream's byte order is swapped.
    bool IsSwapped() const;

    // Readers (read stream) and writers (write stream); DBE_WRONG_STATE without one.
    DBRESULT Read(void* buffer, uint32_t n);
    DBRESULT ReadU16(uint16_t* v);
    DBRESULT ReadU32(uint32_t* v);
    // n bytes, each stored as one unit; DBE_END_OF_DATA when the window ends first. No
    // terminator is written.
    DBRESULT ReadName(char16_t* buffer, uint16_t n);
    // n units as stored, swapped in place where the file's order is swapped, up to and
    // including the first unit that is 0 and never past n.
    DBRESULT ReadWideChars(char16_t* buffer, uint16_t n);

    DBRESULT Write(const void* buffer, uint32_t n);
    DBRESULT WriteU16(uint16_t v);
    DBRESULT WriteU32(uint32_t v);
    // A fixed-length name field of n bytes: the low 8 bits of each character up to the
    // terminator or n characters, then zero bytes.
    DBRESULT WriteName(const char16_t* text, uint16_t n);
    // n units in the file's byte order: the text up to its terminator or n units, then zeros.
    DBRESULT WriteWideChars(const char16_t* text, uint16_t n);

private:
    IReadStream* reader_ = nullptr;
    IWriteStream* writer_ = nullptr;
    bool notOwned_ = false;
};

// Bytes of file data from address to the end of the data (0 when none can be read).
uint32_t ReachableData(IStreamManager* manager, uint32_t address);

// Blocks lie past the database header, the file's first 100 bytes.
constexpr uint32_t kFirstBlockAddress = 100;
// A block that a change writes through or frees at an address read from the file: 0 when
// [address, address + size) lies past the header and inside the file's data, else
// DBE_NOT_FOUND (a damaged file), so that nothing is written through it and the file
// never grows by such a write.
DBRESULT CheckStoredBlock(IStreamManager* manager, uint32_t address, uint32_t size);

#endif // QUARNEL_SCHEMA_INTERNAL_H
