#include "pixwork/convert.h"

#include "convert_internal.h"

#include <cstddef>
#include <cstdint>

namespace Pixwork {

uint32_t PixelBytes(PixelFormat format) {
    return detail::PixelStep(format);
}

namespace detail {

namespace {

bool WindowInside(const LockedPixels& record, const Window& window) {
    return record.X >= 0 && record.Y >= 0 &&
           int64_t{record.X} + window.Width <= int64_t{record.Width} &&
           int64_t{record.Y} + window.Height <= int64_t{record.Height};
}

// True when every byte of the (non-empty) window lies within PTRDIFF_MAX of Scan0 either
// way, so that row starts and ends can be formed by pointer arithmetic. In unsigned 64-bit
// arithmetic nothing wraps: rows < 2^33, |Stride| <= 2^31, columns < 2^33, bytes < 2^5.
bool WindowAddressable(const LockedPixels& record, const Window& window) {
    const uint64_t limit = PTRDIFF_MAX;
    const uint64_t rows = uint64_t(uint32_t(record.Y)) + window.Height - 1;
    const uint64_t stride =
        record.Stride < 0 ? 0 - uint64_t(int64_t{record.Stride}) : uint64_t(record.Stride);
    const uint64_t lastRow = rows * stride; // offset of the last row (first, if upwards)
    const uint64_t columns =
        (uint64_t(uint32_t(record.X)) + window.Width) * PixelStep(record.PixelFormat);
    if (lastRow > limit || columns > limit)
        return false;
    return record.Stride < 0 || columns <= limit - lastRow;
}

constexpr uint64_t kRowBytesLimit = uint64_t{1} << 31;

} // namespace

uint64_t rowBytesLimit = kRowBytesLimit;

void SetRowBytesLimit(uint64_t bytes) {
    rowBytesLimit = bytes != 0 ? bytes : kRowBytesLimit;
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
