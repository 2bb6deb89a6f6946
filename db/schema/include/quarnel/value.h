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
constexpr uint16_t VALUE_FLAG_BITWISE_COPY = 1;  // Copy passes type, flags and data on unchanged
constexpr uint16_t VALUE_FLAG_BORROWED = 2;      // the data is not the value's to free
constexpr uint16_t VALUE_FLAG_OWNED = 4;         // the data is a heap buffer that Clear frees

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

// ---------------------------------------------------------------------------------------
// Byte order, names, time, ids
// ---------------------------------------------------------------------------------------

inline uint16_t SwapBytes16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
inline uint32_t SwapBytes32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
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

#endif  // QUARNEL_VALUE_H
