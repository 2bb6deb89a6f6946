// CRC-32 (reflected, polynomial 0xEDB88320), without inversion before or after.
#include "quarnel/storage.h"

namespace {

struct Crc32Table {
  uint32_t entry[256];
  constexpr Crc32Table() : entry() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : (c >> 1);
      entry[i] = c;
    }
  }
};

constexpr Crc32Table kTable;

}  // namespace

uint32_t UpdateCRC32Byte(uint8_t value, uint32_t crc) {
  return (crc >> 8) ^ kTable.entry[(crc ^ value) & 0xFFu];
}

uint32_t UpdateCRC32(const void* data, uint32_t length, uint32_t crc) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p) return crc;
  for (uint32_t i = 0; i < length; ++i) crc = (crc >> 8) ^ kTable.entry[(crc ^ p[i]) & 0xFFu];
  return crc;
}

DBRESULT ReadStreamAt(IRandomAccessReadStream* stream, uint32_t position, void* buffer,
                      uint32_t n) {
  if (!stream) return DBE_INVALID_ARGUMENT;
  DBRESULT r = stream->Seek(position, STREAM_SEEK_ABSOLUTE);
  if (r) return r;
  return stream->Read(buffer, n);
}

DBRESULT ReadStreamBytes(IReadStream* stream, void* buffer, uint32_t n) {
  if (!stream) return DBE_INVALID_ARGUMENT;
  return stream->Read(buffer, n);
}
