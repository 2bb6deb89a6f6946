// Small helpers that every layer of the database library shares: the one byte swap and the
// operating-system layer's tick count.
#ifndef QUARNEL_PLATFORM_H
#define QUARNEL_PLATFORM_H

#include <stdint.h>

inline uint16_t SwapBytes16(uint16_t v) {
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}
inline uint32_t SwapBytes32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Milliseconds since an arbitrary start, wrapping at 32 bits.
uint32_t QuarnelTickCount();

#endif // QUARNEL_PLATFORM_H
