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
// when it is not empty, to have a buffer on both sides: 0, or 2.
PixStatus CheckRecords(const LockedPixels* source, const LockedPixels* destination, Window* window);

// First byte of window row `row` of a record whose pixels are `pixelBytes` apart.
inline uint8_t* WindowRow(const LockedPixels& record, uint32_t row, uint32_t pixelBytes) {
    const int64_t offset =
        (int64_t{record.Y} + row) * record.Stride + int64_t{record.X} * pixelBytes;
    return record.Scan0 + static_cast<ptrdiff_t>(offset);
}

} // namespace detail
} // namespace Pixwork
