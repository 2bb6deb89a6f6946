// Typed values and the binary helpers that every block reader and writer uses.
//
// A value's stored word is the u32 that a record, a field default or an attribute keeps for
// it: the integer itself, a BLOB's CRC block address, or the address of a value block:
//   VALUE_STRING    n + 2 bytes:  u16 n, then n bytes (no terminator)
//   VALUE_WSTRING   2n + 2 bytes: u16 n, then n UTF-16 units, each in the file's byte order
//   VALUE_BINARY16  16 bytes as they are
//   VALUE_BLOB      a CRC block: u32 length L, u32 CRC, L data bytes
// A stored word of 0 names no block (address 0 is the database header).
#ifndef QUARNEL_VALUE_H
#define QUARNEL_VALUE_H

#include <stdint.h>

#include "quarnel/array.h"
#include "quarnel/storage.h"

// Value types.
constexpr uint16_t VALUE_EMPTY = 0;
constexpr uint16_t VALUE_INT32 = 1;
constexpr uint16_t VALUE_STRING = 0x10;
constexpr uint16_t VALUE_WSTRING = 0x20;
constexpr uint16_t VALUE_BLOB = 0x100;
constexpr uint16_t VALUE_BINARY16 = 0x200;

// Value flags.
constexpr uint16_t VALUE_FLAG_BITWISE_COPY = 1; // Copy passes type, flags and data on unchanged
constexpr uint16_t VALUE_FLAG_BORROWED = 2;     // the data is not the value's to free
constexpr uint16_t VALUE_FLAG_OWNED = 4;        // the data is a heap buffer that Clear frees

// Length argument of SetString and SetWideString: the text's own length.
constexpr uint16_t VALUE_TEXT_OWN_LENGTH = 0xFFFF;
// Longest text a value block can hold, in bytes or UTF-16 units.
constexpr uint32_t VALUE_MAX_TEXT_LENGTH = 0xFFFF;

// True for the six value types above.
bool IsValueType(uint16_t type);

class CValue {
public:
    CValue();
    explicit CValue(int32_t value);
    // Borrows the caller's text, which must outlive the value's use.
    explicit CValue(const char16_t* text);
    ~CValue();
    // A value may own its text: copies go through Copy.
    CValue(const CValue&) = delete;
    CValue& operator=(const CValue&) = delete;

    uint16_t GetType() const { return type_; }
    uint16_t GetFlags() const { return flags_; }

    // Frees owned data; the value becomes VALUE_EMPTY with flags 0.
    void Clear();
    // The empty value of a type: integer 0, the shared empty string, 16 zero bytes.
    // DBE_UNSUPPORTED (value left empty) for VALUE_EMPTY, VALUE_BLOB and unknown types.
    DBRESULT InitAsType(uint16_t type);
    // Owned copies of length units (VALUE_TEXT_OWN_LENGTH: up to the terminator). Null or
    // empty text gives the shared empty string. Text of more than VALUE_MAX_TEXT_LENGTH
    // units is DBE_INVALID_ARGUMENT; DBE_OUT_OF_MEMORY. On failure the value is empty.
    DBRESULT SetWideString(const char16_t* text, uint16_t length);
    DBRESULT SetString(const char* text, uint16_t length);
    // Makes *out a copy of this value (owned text copies); DBE_UNSUPPORTED for an empty value.
    // Copying a value onto itself changes nothing.
    DBRESULT Copy(CValue* out) const;

    // Makes this value the one of the given type whose stored word is stored. A block type
    // with stored word 0 gives the empty value and 0.
    DBRESULT Load(IStreamManager* manager, uint32_t stored, uint16_t type);
    // Writes a new value block where the type needs one and gives the stored word. Once the
    // block is made, *stored names it even when a later write fails.
    DBRESULT Store(IStreamManager* manager, uint32_t* stored) const;
    // Size of the block that Store makes for this value; 0 when it makes none.
    uint32_t StoredBlockSize() const;

    // Setters that need no allocation.
    void SetInt32(int32_t value);
    // A BLOB by its CRC block address (copied bitwise).
    void SetBlobAddress(uint32_t address);
    // 16 inline bytes.
    void SetBinary16(const void* bytes);

    // Accessors; each gives 0 or null for a value of another type.
    int32_t GetInt32() const;
    uint32_t GetBlobAddress() const;
    const char* GetString() const;
    const char16_t* GetWideString() const;
    const uint8_t* GetBinary16() const;

private:
    union Data {
        int32_t i;
        uint32_t u;
        char* s;
        char16_t* w;
        uint8_t bytes[16];
    };

    uint16_t type_;
    uint16_t flags_;
    Data data_;
};

// Frees the value block of a stored value. Nothing is freed for integers, empty values and
// a stored word of 0. A block whose length runs past the file's data is refused with
// DBE_END_OF_DATA and nothing is freed.
DBRESULT FreeValueStorage(IStreamManager* manager, uint32_t stored, uint16_t type);

#endif // QUARNEL_VALUE_H
