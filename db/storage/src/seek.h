// Position arithmetic shared by every Seek of the storage layer.
#ifndef QUARNEL_STORAGE_SEEK_H
#define QUARNEL_STORAGE_SEEK_H

#include "quarnel/storage.h"

namespace quarnel_storage {

// The position that Seek(n, origin) asks for, from position with the given end of data.
// A backward seek before the start, a seek before the start from the end, a sum that does
// not fit 32 bits and an unknown origin are DBE_INVALID_ARGUMENT.
inline DBRESULT ComputeSeek(uint32_t position, uint32_t end, uint32_t n, uint32_t origin,
                            uint32_t* out) {
  switch (origin) {
    case STREAM_SEEK_FORWARD:
      if (n > UINT32_MAX - position) return DBE_INVALID_ARGUMENT;
      *out = position + n;
      return DB_OK;
    case STREAM_SEEK_BACKWARD:
      if (n > position) return DBE_INVALID_ARGUMENT;
      *out = position - n;
      return DB_OK;
    case STREAM_SEEK_ABSOLUTE:
      *out = n;
      return DB_OK;
    case STREAM_SEEK_FROM_END:
      if (n > end) return DBE_INVALID_ARGUMENT;
      *out = end - n;
      return DB_OK;
    default:
      return DBE_INVALID_ARGUMENT;
  }
}

// a + b, or false when the sum does not fit 32 bits.
inline bool AddU32(uint32_t a, uint32_t b, uint32_t* sum) {
  if (b > UINT32_MAX - a) return false;
  *sum = a + b;
  return true;
}

// n rounded up to a multiple of 4, or false when that does not fit 32 bits.
inline bool RoundUp4(uint32_t n, uint32_t* out) {
  if (n > UINT32_MAX - 3) return false;
  *out = (n + 3) & ~3u;
  return true;
}

}  // namespace quarnel_storage

#endif  // QUARNEL_STORAGE_SEEK_H
