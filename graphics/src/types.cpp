#include "pixwork/types.h"

#include <cmath>
#include <cstdlib>

namespace Pixwork {

const PixelFormat kPixelFormats[24] = {
    PIXFMT_INDEXED1,  PIXFMT_INDEXED4,  PIXFMT_INDEXED8, PIXFMT_GRAY8,  PIXFMT_GRAY16,
    PIXFMT_RGB555,    PIXFMT_RGB565,    PIXFMT_ARGB1555, PIXFMT_RGB24,  PIXFMT_R11G11B10,
    PIXFMT_ARGB32,    PIXFMT_RGB48,     PIXFMT_ARGB64,   PIXFMT_BGR24,  PIXFMT_R10G10B10,
    PIXFMT_B10G10R10, PIXFMT_B10G11R11, PIXFMT_RGBA32,   PIXFMT_BGRA32, PIXFMT_ABGR32,
    PIXFMT_BGR48,     PIXFMT_RGBA64,    PIXFMT_ABGR64,   PIXFMT_BGRA64,
};

uint32_t PixelFormatBits(PixelFormat format) {
    return (format >> 8) & 0xFF;
}

uint32_t IsIndexedFormat(PixelFormat format) {
    return (format >> 16) & 1;
}

bool HasRowLayout(uint32_t bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
    case 48:
    case 64:
        return true;
    default:
        return false;
    }
}

uint64_t RowStride64(uint64_t width, uint32_t bitsPerPixel) {
    uint64_t bytes;
    switch (bitsPerPixel) {
    case 1:
        bytes = (width + 7) / 8;
        break;
    case 4:
        bytes = (width + 1) / 2;
        break;
    case 8:
    case 16:
    case 24:
    case 32:
    case 48:
    case 64:
        bytes = width * (bitsPerPixel / 8);
        break;
    default:
        return 0;
    }
    return (bytes + 3) & ~uint64_t{3};
}

uint32_t RowStride(uint32_t width, uint32_t bitsPerPixel) {
    // The low 32 bits of the exact stride: what the same sum gives in 32-bit arithmetic.
    return static_cast<uint32_t>(RowStride64(width, bitsPerPixel));
}

namespace {

int32_t TruncateToInt(float value) {
    const double v = value;
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return 0;
    return static_cast<int32_t>(v);
}

bool FitsInt(float value) {
    const double v = value;
    return v > -2147483649.0 && v < 2147483648.0;
}

} // namespace

IntRect::IntRect(const FloatRect& rect)
    : X(TruncateToInt(rect.X)), Y(TruncateToInt(rect.Y)), Width(TruncateToInt(rect.Width)),
      Height(TruncateToInt(rect.Height)) {}

bool FloatRectFitsInt(const FloatRect& rect) {
    return FitsInt(rect.X) && FitsInt(rect.Y) && FitsInt(rect.Width) && FitsInt(rect.Height);
}

LockedPixels::LockedPixels(const LockedPixels& other)
    : Width(other.Width), Height(other.Height), Stride(other.Stride),
      PixelFormat(other.PixelFormat), Scan0(other.Scan0), Reserved(other.Reserved),
      Flags(other.Flags & ~LOCKED_PIXELS_OWNS_BUFFER), X(other.X), Y(other.Y) {}

LockedPixels& LockedPixels::operator=(const LockedPixels& other) {
    if (this != &other) {
        ReleaseBuffer();
        Width = other.Width;
        Height = other.Height;
        Stride = other.Stride;
        PixelFormat = other.PixelFormat;
        Scan0 = other.Scan0;
        Reserved = other.Reserved;
        Flags = other.Flags & ~LOCKED_PIXELS_OWNS_BUFFER;
        X = other.X;
        Y = other.Y;
    }
    return *this;
}

LockedPixels::LockedPixels(LockedPixels&& other) noexcept
    : Width(other.Width), Height(other.Height), Stride(other.Stride),
      PixelFormat(other.PixelFormat), Scan0(other.Scan0), Reserved(other.Reserved),
      Flags(other.Flags), X(other.X), Y(other.Y) {
    other.Flags &= ~LOCKED_PIXELS_OWNS_BUFFER;
}

LockedPixels& LockedPixels::operator=(LockedPixels&& other) noexcept {
    if (this != &other) {
        ReleaseBuffer();
        Width = other.Width;
        Height = other.Height;
        Stride = other.Stride;
        PixelFormat = other.PixelFormat;
        Scan0 = other.Scan0;
        Reserved = other.Reserved;
        Flags = other.Flags;
        X = other.X;
        Y = other.Y;
        other.Flags &= ~LOCKED_PIXELS_OWNS_BUFFER;
    }
    return *this;
}

void LockedPixels::Clear() {
    Width = 0;
    Height = 0;
    Stride = 0;
    PixelFormat = 0;
    Scan0 = nullptr;
    Reserved = 0;
    Flags = 0;
    X = 0;
    Y = 0;
}

void LockedPixels::ReleaseBuffer() {
    if (Scan0 != nullptr && (Flags & LOCKED_PIXELS_OWNS_BUFFER) != 0) {
        std::free(Scan0);
        Scan0 = nullptr;
    }
}

const float kPi = 4.0f * std::atan(1.0f);
const float kTwoPi = 2.0f * kPi;
const float kHalfPi = kPi / 2.0f;

} // namespace Pixwork
