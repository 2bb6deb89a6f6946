// Window arithmetic shared by the converters.
#pragma once

#include "pixwork/types.h"

namespace Pixwork {
namespace detail {

struct Window {
    uint32_t Width;
    uint32_t Height;
};

// The common window of two records, checked to lie inside both (in 64-bit arithmetic) and,
// when it is not empty, to have a buffer on both sides whose window bytes can be addressed
// from Scan0: 0, or 2.
PixStatus CheckRecords(const LockedPixels* source, const LockedPixels* destination, Window* window);

// First byte of window row `row` of a record whose pixels are `pixelBytes` apart.
inline uint8_t* WindowRow(const LockedPixels& record, uint32_t row, uint32_t pixelBytes) {
    const int64_t offset =
        (int64_t{record.Y} + row) * record.Stride + int64_t{record.X} * pixelBytes;
    return record.Scan0 + static_cast<ptrdiff_t>(offset);
}

// PixelBytes, inline for the converters' checks and rows.
inline uint32_t PixelStep(PixelFormat format) {
    if (format == PIXFMT_R10G10B10 || format == PIXFMT_B10G10R10)
        return 4;
    return ((format >> 8) & 0xFF) / 8;
}

// AGG's row functors count pixels, and its same-size copies bytes, in 32 bits: one row call
// moves at most this many bytes on either side (2^31 unless a test has lowered it). Longer
// rows, and runs of rows without gaps, are split into several calls.
extern uint64_t rowBytesLimit;
inline uint64_t RowBytesLimit() {
    return rowBytesLimit;
}
// Sets the limit (at least 1; 0 restores the default).
void SetRowBytesLimit(uint64_t bytes);

} // namespace detail
} // namespace Pixwork
