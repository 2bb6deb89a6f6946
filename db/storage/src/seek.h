// Position arithmetic shared by every Seek of the storage layer.
#ifndef QUARNEL_STORAGE_SEEK_H
#define QUARNEL_STORAGE_SEEK_H

#include <string.h>

#include "quarnel/storage.h"

namespace quarnel_storage {

// The position that Seek(n, origin) asks for, from position with the given end of data.
// A backward seek before the start, a seek before the start from the end, a sum that does
// not fit 32 bits and an unknown origin are DBE_INVALID_ARGUMENT.
inline DBRESULT ComputeSeek(uint32_t position, uint32_t end, uint32_t n, uint32_t origin,
                            uint32_t* out) {
    switch (origin) {
    case STREAM_SEEK_FORWARD:
        if (n > UINT32_MAX - position)
            return DBE_INVALID_ARGUMENT;
        *out = position + n;
        return DB_OK;
    case STREAM_SEEK_BACKWARD:
        if (n > position)
            return DBE_INVALID_ARGUMENT;
        *out = position - n;
        return DB_OK;
    case STREAM_SEEK_ABSOLUTE:
        *out = n;
        return DB_OK;
    case STREAM_SEEK_FROM_END:
        if (n > end)
            return DBE_INVALID_ARGUMENT;
        *out = end - n;
        return DB_OK;
    default:
        return DBE_INVALID_ARGUMENT;
    }
}

// a + b, or false when the sum does not fit 32 bits.
inline bool AddU32(uint32_t a, uint32_t b, uint32_t* sum) {
    if (b > UINT32_MAX - a)
        return false;
    *sum = a + b;
    return true;
}

// n rounded up to a multiple of 4, or false when that does not fit 32 bits.
inline bool RoundUp4(uint32_t n, uint32_t* out) {
    if (n > UINT32_MAX - 3)
        return false;
    *out = (n + 3) & ~3u;
    return true;
}

// memcpy(to, from, n) for the short runs that records, values and small BLOBs read: up to 32
// bytes without a library call, as overlapping fixed-size copies.
inline void CopyShort(void* to, const void* from, uint32_t n) {
    uint8_t* d = static_cast<uint8_t*>(to);
    const uint8_t* s = static_cast<const uint8_t*>(from);
    if (n >= 8 && n <= 32) {
        uint64_t a, b, c, e;
        uint32_t half = n > 16 ? 16 : 8;
        memcpy(&a, s, 8);
        memcpy(&b, s + half - 8, 8);
        memcpy(&c, s + n - half, 8);
        memcpy(&e, s + n - 8, 8);
        memcpy(d, &a, 8);
        memcpy(d + half - 8, &b, 8);
        memcpy(d + n - half, &c, 8);
        memcpy(d + n - 8, &e, 8);
    } else if (n >= 4 && n < 8) {
        uint32_t a, b;
        memcpy(&a, s, 4);
        memcpy(&b, s + n - 4, 4);
        memcpy(d, &a, 4);
        memcpy(d + n - 4, &b, 4);
    } else {
        memcpy(d, s, n);
    }
}

} // namespace quarnel_storage

#endif // QUARNEL_STORAGE_SEEK_H
