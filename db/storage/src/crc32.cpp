// CRC-32 (reflected, polynomial 0xEDB88320), without inversion before or after.
#include "quarnel/storage.h"

namespace {

struct Crc32Table {
    uint32_t entry[256];
    constexpr Crc32Table() : entry() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : (c >> 1);
            entry[i] = c;
        }
    }
};

constexpr Crc32Table kTable;

// Tables for eight bytes at a time: slice[k][i] is the CRC of byte i followed by k zero
// bytes, so that eight table look-ups, independent of each other, replace eight in a row.
struct Crc32Slices {
    uint32_t slice[8][256];
    constexpr Crc32Slices() : slice() {
        for (uint32_t i = 0; i < 256; ++i)
            slice[0][i] = kTable.entry[i];
        for (int k = 1; k < 8; ++k)
            for (uint32_t i = 0; i < 256; ++i)
                slice[k][i] = (slice[k - 1][i] >> 8) ^ kTable.entry[slice[k - 1][i] & 0xFFu];
    }
};

constexpr Crc32Slices kSlices;

uint32_t Word(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

uint32_t UpdateCRC32Byte(uint8_t value, uint32_t crc) {
    return (crc >> 8) ^ kTable.entry[(crc ^ value) & 0xFFu];
}

uint32_t UpdateCRC32(const void* data, uint32_t length, uint32_t crc) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (!p)
        return crc;
    const auto& t = kSlices.slice;
    for (; length >= 8; length -= 8, p += 8) {
        uint32_t lo = crc ^ Word(p), hi = Word(p + 4);
        crc = t[7][lo & 0xFFu] ^ t[6][(lo >> 8) & 0xFFu] ^ t[5][(lo >> 16) & 0xFFu] ^
              t[4][lo >> 24] ^ t[3][hi & 0xFFu] ^ t[2][(hi >> 8) & 0xFFu] ^
              t[1][(hi >> 16) & 0xFFu] ^ t[0][hi >> 24];
    }
    for (uint32_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ kTable.entry[(crc ^ p[i]) & 0xFFu];
    return crc;
}

DBRESULT ReadStreamAt(IRandomAccessReadStream* stream, uint32_t position, void* buffer,
                      uint32_t n) {
    if (!stream)
        return DBE_INVALID_ARGUMENT;
    DBRESULT r = stream->Seek(position, STREAM_SEEK_ABSOLUTE);
    if (r)
        return r;
    return stream->Read(buffer, n);
}

DBRESULT ReadStreamBytes(IReadStream* stream, void* buffer, uint32_t n) {
    if (!stream)
        return DBE_INVALID_ARGUMENT;
    return stream->Read(buffer, n);
}
