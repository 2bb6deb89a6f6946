#include "pixwork/convert.h"

#include "convert_internal.h"

#include <cstddef>
#include <cstdint>

namespace Pixwork {

uint32_t PixelBytes(PixelFormat format) {
    if (format == PIXFMT_R10G10B10 || format == PIXFMT_B10G10R10)
        return 4;
    return PixelFormatBits(format) / 8;
}

namespace detail {

namespace {

bool WindowInside(const LockedPixels& record, const Window& window) {
    return record.X >= 0 && record.Y >= 0 &&
           int64_t{record.X} + window.Width <= int64_t{record.Width} &&
           int64_t{record.Y} + window.Height <= int64_t{record.Height};
}

// True when every byte of the (non-empty) window lies within PTRDIFF_MAX of Scan0 either
// way, so that row starts and ends can be formed by pointer arithmetic.
bool WindowAddressable(const LockedPixels& record, const Window& window) {
    const int64_t bytes = PixelBytes(record.PixelFormat);
    int64_t first = 0, last = 0, column = 0, span = 0;
    if (__builtin_mul_overflow(int64_t{record.Y}, int64_t{record.Stride}, &first) ||
        __builtin_mul_overflow(int64_t{record.Y} + window.Height - 1, int64_t{record.Stride},
                               &last) ||
        __builtin_mul_overflow(int64_t{record.X}, bytes, &column) ||
        __builtin_mul_overflow(int64_t{window.Width}, bytes, &span) ||
        __builtin_add_overflow(first, column, &first) ||
        __builtin_add_overflow(last, column, &last))
        return false;
    const int64_t low = first < last ? first : last;
    int64_t high = first < last ? last : first;
    if (__builtin_add_overflow(high, span, &high))
        return false;
    const int64_t limit = PTRDIFF_MAX;
    return low >= -limit && high <= limit;
}

uint64_t& Limit() {
    static uint64_t limit = uint64_t{1} << 31;
    return limit;
}

} // namespace

uint64_t RowBytesLimit() {
    return Limit();
}

void SetRowBytesLimit(uint64_t bytes) {
    Limit() = bytes != 0 ? bytes : uint64_t{1} << 31;
}

PixStatus CheckRecords(const LockedPixels* source, const LockedPixels* destination,
                       Window* window) {
    if (source == nullptr || destination == nullptr)
        return PIXWORK_INVALID_ARGUMENT;
    window->Width = source->Width < destination->Width ? source->Width : destination->Width;
    window->Height = source->Height < destination->Height ? source->Height : destination->Height;
    if (!WindowInside(*source, *window) || !WindowInside(*destination, *window))
        return PIXWORK_INVALID_ARGUMENT;
    const bool empty = window->Width == 0 || window->Height == 0;
    if (!empty &&
        (source->Scan0 == nullptr || destination->Scan0 == nullptr ||
         !WindowAddressable(*source, *window) || !WindowAddressable(*destination, *window)))
        return PIXWORK_INVALID_ARGUMENT;
    return PIXWORK_OK;
}

} // namespace detail

PixStatus ConvertPixels(const LockedPixels* source, const LockedPixels* destination) {
    detail::Window window;
    const PixStatus checked = detail::CheckRecords(source, destination, &window);
    if (checked != PIXWORK_OK)
        return checked;
    if (source->PixelFormat == destination->PixelFormat)
        return CopySameFormat(source, destination);

    switch (destination->PixelFormat) {
    case PIXFMT_INDEXED1:
    case PIXFMT_INDEXED4:
    case PIXFMT_INDEXED8:
    case PIXFMT_ARGB1555:
        return PIXWORK_NOT_SUPPORTED;
    case PIXFMT_GRAY8:
        return ConvertToGray8(source, destination);
    case PIXFMT_GRAY16:
        return ConvertToGray16(source, destination);
    case PIXFMT_RGB555:
        return ConvertToRgb555(source, destination);
    case PIXFMT_RGB565:
        return ConvertToRgb565(source, destination);
    case PIXFMT_RGB24:
    case PIXFMT_BGR24:
        return ConvertTo24(source, destination);
    case PIXFMT_ARGB32:
        return ConvertToArgb32(source, destination);
    case PIXFMT_RGBA32:
        return ConvertToRgba32(source, destination);
    case PIXFMT_BGRA32:
        return ConvertToBgra32(source, destination);
    case PIXFMT_ABGR32:
        return ConvertToAbgr32(source, destination);
    case PIXFMT_RGB48:
    case PIXFMT_BGR48:
        return ConvertTo48(source, destination);
    case PIXFMT_ARGB64:
        return ConvertToArgb64(source, destination);
    case PIXFMT_RGBA64:
        return ConvertToRgba64(source, destination);
    case PIXFMT_ABGR64:
        return ConvertToAbgr64(source, destination);
    case PIXFMT_BGRA64:
        return ConvertToBgra64(source, destination);
    default:
        return PIXWORK_FAILED;
    }
}

} // namespace Pixwork
