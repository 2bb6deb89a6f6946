#include "pixwork/image.h"

#include "pixwork/convert.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace Pixwork {

namespace {

constexpr uint64_t kMaxStride = INT32_MAX;

// Stride and byte size of a buffer, or 3 when they cannot be addressed here.
PixStatus BufferSize(uint64_t width, uint64_t height, uint32_t bits, int32_t* stride,
                     size_t* size) {
    const uint64_t rowBytes = RowStride64(width, bits);
    if (rowBytes > kMaxStride)
        return PIXWORK_OUT_OF_MEMORY;
    const uint64_t bytes = rowBytes * height; // both below 2^32: no wrap
    if (bytes > static_cast<uint64_t>(PTRDIFF_MAX))
        return PIXWORK_OUT_OF_MEMORY;
    *stride = static_cast<int32_t>(rowBytes);
    *size = static_cast<size_t>(bytes);
    return PIXWORK_OK;
}

// Zero-sized requests are not failures: every buffer has at least one byte.
uint8_t* AllocateZeroed(size_t size) {
    return static_cast<uint8_t*>(std::calloc(size != 0 ? size : 1, 1));
}

} // namespace

// ---------------------------------------------------------------------------------- Image

Image::Image(int32_t kind, PixStatus status)
    : LastStatus(status), Reserved(2), Pixels(), ImageKind(kind) {}

Image::~Image() {
    ReleasePixels();
    Pixels.ReleaseBuffer();
}

PixStatus Image::SetStatus(PixStatus status) {
    if (status != PIXWORK_OK)
        LastStatus = status;
    return status;
}

void Image::ReleasePixels() {
    Pixels.ReleaseBuffer();
    SetStatus(PIXWORK_RELEASED);
    Pixels.Clear();
}

PixStatus Image::CopyPixelsFrom(const Image* source) {
    if (source == nullptr || source == this)
        return PIXWORK_OK;
    const LockedPixels& from = source->Pixels;
    const uint32_t bits = PixelFormatBits(from.PixelFormat);
    if (from.Scan0 == nullptr || !HasRowLayout(bits)) {
        ReleasePixels();
        return PIXWORK_OK;
    }
    int32_t stride = 0;
    size_t size = 0;
    if (BufferSize(from.Width, from.Height, bits, &stride, &size) != PIXWORK_OK)
        return SetStatus(PIXWORK_OUT_OF_MEMORY);
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
    if (buffer == nullptr)
        return SetStatus(PIXWORK_OUT_OF_MEMORY);
    std::memcpy(buffer, from.Scan0, size);

    ReleasePixels();
    Pixels.X = from.X;
    Pixels.Y = from.Y;
    Pixels.Width = from.Width;
    Pixels.Height = from.Height;
    Pixels.Stride = from.Stride;
    Pixels.PixelFormat = from.PixelFormat;
    // A copy is never born locked: the source's lock is held by the source's records.
    Pixels.Flags = (from.Flags & ~LOCKED_PIXELS_LOCKED) | LOCKED_PIXELS_OWNS_BUFFER;
    Pixels.Scan0 = buffer;
    return PIXWORK_OK;
}

void Image::CopyFrom(const Image* source) {
    CopyPixelsFrom(source);
}

Image* Image::Clone() const {
    Image* copy = new Image(ImageKind, PIXWORK_OK);
    copy->CopyFrom(this);
    return copy;
}

// --------------------------------------------------------------------------------- Bitmap

Bitmap::Bitmap(int32_t width, int32_t height, PixelFormat format)
    : Image(1, PIXWORK_NOT_SUPPORTED) {
    if (width < 0 || height < 0) {
        LastStatus = PIXWORK_INVALID_ARGUMENT;
        return;
    }
    const uint32_t bits = PixelFormatBits(format);
    if (!HasRowLayout(bits))
        return; // no row layout: no buffer, status 6
    int32_t stride = 0;
    size_t size = 0;
    uint8_t* buffer = nullptr;
    if (BufferSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height), bits, &stride,
                   &size) != PIXWORK_OK ||
        (buffer = AllocateZeroed(size)) == nullptr) {
        LastStatus = PIXWORK_OUT_OF_MEMORY;
        return;
    }
    Pixels.Width = static_cast<uint32_t>(width);
    Pixels.Height = static_cast<uint32_t>(height);
    Pixels.Stride = stride;
    Pixels.PixelFormat = format;
    Pixels.Scan0 = buffer;
    Pixels.Flags = LOCKED_PIXELS_OWNS_BUFFER;
    LastStatus = PIXWORK_OK;
}

Bitmap::Bitmap(NoPixels, PixStatus status) : Image(1, status) {}

Bitmap::~Bitmap() = default;

PixStatus Bitmap::LockPixels(const IntRect* area, int32_t mode, PixelFormat format,
                             LockedPixels* record) {
    if (area == nullptr || record == nullptr || mode == 0)
        return SetStatus(PIXWORK_INVALID_ARGUMENT);
    if ((Pixels.Flags & LOCKED_PIXELS_LOCKED) != 0)
        return SetStatus(PIXWORK_INVALID_ARGUMENT);
    if (IsIndexedFormat(Pixels.PixelFormat) || IsIndexedFormat(format))
        return SetStatus(PIXWORK_NOT_SUPPORTED);
    if (area->X < 0 || area->Y < 0 || area->Width < 0 || area->Height < 0 ||
        area->Right() > int64_t{Pixels.Width} || area->Bottom() > int64_t{Pixels.Height})
        return SetStatus(PIXWORK_INVALID_ARGUMENT);
    const uint32_t bits = PixelFormatBits(format);
    if (!HasRowLayout(bits))
        return SetStatus(PIXWORK_NOT_SUPPORTED);

    int32_t stride = 0;
    size_t size = 0;
    if (BufferSize(static_cast<uint32_t>(area->Width), static_cast<uint32_t>(area->Height), bits,
                   &stride, &size) != PIXWORK_OK)
        return SetStatus(PIXWORK_OUT_OF_MEMORY);

    const bool callerBuffer = (mode & LOCK_MODE_CALLER_BUFFER) != 0;
    uint8_t* buffer = nullptr;
    if (callerBuffer) {
        // A record that still holds the lock and the buffer of an earlier lock (released
        // through another record) holds the library's buffer, not the caller's: taking it as
        // the caller's would leak it.
        const uint32_t heldLock = LOCKED_PIXELS_LOCKED | LOCKED_PIXELS_OWNS_BUFFER;
        if (record->Scan0 == nullptr || (record->Flags & heldLock) == heldLock)
            return SetStatus(PIXWORK_INVALID_ARGUMENT);
        buffer = record->Scan0; // the caller's buffer must hold `size` bytes
    } else {
        buffer = AllocateZeroed(size);
        if (buffer == nullptr)
            return SetStatus(PIXWORK_OUT_OF_MEMORY);
        record->ReleaseBuffer(); // a buffer the record still owns would leak
    }

    record->X = area->X;
    record->Y = area->Y;
    record->Width = static_cast<uint32_t>(area->Width);
    record->Height = static_cast<uint32_t>(area->Height);
    record->Stride = stride;
    record->PixelFormat = format;
    record->Scan0 = buffer;
    uint32_t flags = record->Flags | LOCKED_PIXELS_LOCKED;
    flags = callerBuffer ? flags & ~LOCKED_PIXELS_OWNS_BUFFER : flags | LOCKED_PIXELS_OWNS_BUFFER;
    flags = (mode & LOCK_MODE_WRITE) != 0 ? flags | LOCKED_PIXELS_WRITE_BACK
                                          : flags & ~LOCKED_PIXELS_WRITE_BACK;
    record->Flags = flags;
    Pixels.Flags |= LOCKED_PIXELS_LOCKED;

    PixStatus status = PIXWORK_OK;
    if ((mode & LOCK_MODE_NO_FILL) == 0) {
        LockedPixels image(Pixels); // copies never own the buffer
        image.X = area->X;
        image.Y = area->Y;
        LockedPixels target(*record);
        target.X = 0;
        target.Y = 0;
        status = ConvertPixels(&image, &target);
    }
    return SetStatus(status);
}

PixStatus Bitmap::UnlockPixels(LockedPixels* record) {
    if (record == nullptr || (record->Flags & LOCKED_PIXELS_LOCKED) == 0 ||
        (Pixels.Flags & LOCKED_PIXELS_LOCKED) == 0)
        return SetStatus(PIXWORK_INVALID_ARGUMENT);
    if (record->Width > Pixels.Width || record->Height > Pixels.Height)
        return SetStatus(PIXWORK_INVALID_ARGUMENT);
    PixStatus status = PIXWORK_OK;
    if ((record->Flags & LOCKED_PIXELS_WRITE_BACK) != 0) {
        LockedPixels buffer(*record);
        buffer.X = 0;
        buffer.Y = 0;
        LockedPixels image(Pixels);
        image.X = record->X;
        image.Y = record->Y;
        status = ConvertPixels(&buffer, &image); // a failed one keeps the image as it was
    }
    if ((record->Flags & LOCKED_PIXELS_OWNS_BUFFER) != 0) {
        record->ReleaseBuffer();
        record->Flags &= ~LOCKED_PIXELS_OWNS_BUFFER;
    }
    record->Flags &= ~LOCKED_PIXELS_LOCKED;
    Pixels.Flags &= ~LOCKED_PIXELS_LOCKED;
    return SetStatus(status);
}

void Bitmap::CopyAreaFrom(const IntRect* area, Bitmap* source) {
    if (area == nullptr || source == nullptr)
        return;
    const IntRect own(0, 0, area->Width, area->Height);
    LockedPixels target;
    LockedPixels from;
    const bool ownLocked =
        LockPixels(&own, LOCK_MODE_WRITE, Pixels.PixelFormat, &target) == PIXWORK_OK;
    const bool sourceLocked =
        ownLocked &&
        source->LockPixels(area, LOCK_MODE_READ, Pixels.PixelFormat, &from) == PIXWORK_OK;
    if (ownLocked && sourceLocked) {
        const size_t rowBytes = static_cast<size_t>(std::min(target.Stride, from.Stride));
        for (uint32_t row = 0; row < target.Height; ++row) {
            std::memcpy(target.Scan0 + static_cast<ptrdiff_t>(row) * target.Stride,
                        from.Scan0 + static_cast<ptrdiff_t>(row) * from.Stride, rowBytes);
        }
    }
    // A lock whose fill failed is held all the same: release whatever was taken.
    if ((from.Flags & LOCKED_PIXELS_LOCKED) != 0)
        source->UnlockPixels(&from);
    if ((target.Flags & LOCKED_PIXELS_LOCKED) != 0)
        UnlockPixels(&target);
    from.ReleaseBuffer();
    target.ReleaseBuffer();
}

Bitmap* Bitmap::CloneAreaI(int32_t x, int32_t y, int32_t width, int32_t height, PixelFormat) {
    Bitmap* clone = new Bitmap(width, height, Pixels.PixelFormat);
    const IntRect area(x, y, width, height);
    clone->CopyAreaFrom(&area, this);
    return clone;
}

Bitmap* Bitmap::CloneFloatRect(const FloatRect* rect, PixelFormat format) {
    if (rect == nullptr || !FloatRectFitsInt(*rect))
        return new Bitmap(NoPixels{}, PIXWORK_INVALID_ARGUMENT);
    const IntRect area(*rect);
    return CloneAreaI(area.X, area.Y, area.Width, area.Height, format);
}

Bitmap* Bitmap::CloneAreaF(float x, float y, float width, float height, PixelFormat format) {
    const FloatRect rect(x, y, width, height);
    return CloneFloatRect(&rect, format);
}

Bitmap* Bitmap::CloneIntRect(const IntRect* rect, PixelFormat format) {
    if (rect == nullptr)
        return new Bitmap(NoPixels{}, PIXWORK_INVALID_ARGUMENT);
    return CloneAreaI(rect->X, rect->Y, rect->Width, rect->Height, format);
}

Bitmap* Bitmap::CloneWhole() {
    return CloneAreaI(0, 0, static_cast<int32_t>(Pixels.Width), static_cast<int32_t>(Pixels.Height),
                      Pixels.PixelFormat);
}

// ----------------------------------------------------------------- Rotations and flips

struct ImageAccess {
    static LockedPixels& Pixels(Image* image) { return image->Pixels; }
    static void Take(Image* image, LockedPixels&& pixels) {
        image->ReleasePixels(); // LastStatus 8, as for a copy
        image->Pixels = std::move(pixels);
    }
};

namespace {

// Whole-byte pixels with a row layout: 0 and the pixel size, or the refusal.
PixStatus CheckRotatable(Image* image, uint32_t* pixelBytes) {
    if (image == nullptr)
        return PIXWORK_INVALID_ARGUMENT;
    const LockedPixels& pixels = ImageAccess::Pixels(image);
    const uint32_t bits = PixelFormatBits(pixels.PixelFormat);
    if (!HasRowLayout(bits) || bits < 8)
        return PIXWORK_NOT_SUPPORTED;
    if (pixels.Scan0 == nullptr && pixels.Width != 0 && pixels.Height != 0)
        return PIXWORK_INVALID_ARGUMENT;
    *pixelBytes = bits / 8;
    return PIXWORK_OK;
}

uint8_t* PixelAt(const LockedPixels& pixels, uint32_t row, uint32_t column, uint32_t bytes) {
    return pixels.Scan0 + static_cast<ptrdiff_t>(row) * pixels.Stride +
           static_cast<ptrdiff_t>(column) * bytes;
}

void SwapPixels(uint8_t* a, uint8_t* b, uint32_t bytes) {
    std::swap_ranges(a, a + bytes, b);
}

void MirrorRow(const LockedPixels& pixels, uint32_t row, uint32_t bytes) {
    for (uint32_t c = 0; c < pixels.Width / 2; ++c)
        SwapPixels(PixelAt(pixels, row, c, bytes),
                   PixelAt(pixels, row, pixels.Width - 1 - c, bytes), bytes);
}

enum class Turn { Transpose, AntiTranspose, Clockwise, CounterClockwise };

PixStatus RotateIntoNewImage(Image* image, Turn turn) {
    uint32_t bytes = 0;
    const PixStatus checked = CheckRotatable(image, &bytes);
    if (checked != PIXWORK_OK)
        return checked;
    const LockedPixels& old = ImageAccess::Pixels(image);
    // The turned image would have another shape than the lock's record, which could then
    // never release the lock: refused, as a second lock is.
    if ((old.Flags & LOCKED_PIXELS_LOCKED) != 0)
        return PIXWORK_INVALID_ARGUMENT;
    const uint32_t W = old.Width;
    const uint32_t H = old.Height;

    LockedPixels result;
    int32_t stride = 0;
    size_t size = 0;
    if (BufferSize(H, W, PixelFormatBits(old.PixelFormat), &stride, &size) != PIXWORK_OK)
        return PIXWORK_OUT_OF_MEMORY;
    result.Scan0 = AllocateZeroed(size);
    if (result.Scan0 == nullptr)
        return PIXWORK_BUFFER_FAILED;
    result.Width = H;
    result.Height = W;
    result.Stride = stride;
    result.PixelFormat = old.PixelFormat;
    result.Flags = (old.Flags & ~LOCKED_PIXELS_LOCKED) | LOCKED_PIXELS_OWNS_BUFFER;
    result.X = old.X;
    result.Y = old.Y;

    for (uint32_t i = 0; i < result.Height; ++i) {
        for (uint32_t j = 0; j < result.Width; ++j) {
            uint32_t row = 0, column = 0;
            switch (turn) {
            case Turn::Transpose:
                row = j, column = i;
                break;
            case Turn::AntiTranspose:
                row = H - 1 - j, column = W - 1 - i;
                break;
            case Turn::Clockwise:
                row = H - 1 - j, column = i;
                break;
            case Turn::CounterClockwise:
                row = j, column = W - 1 - i;
                break;
            }
            std::memcpy(PixelAt(result, i, j, bytes), PixelAt(old, row, column, bytes), bytes);
        }
    }
    ImageAccess::Take(image, std::move(result));
    return PIXWORK_OK;
}

} // namespace

PixStatus ImageRotateNone(Image* image) {
    return image == nullptr ? PIXWORK_INVALID_ARGUMENT : PIXWORK_OK;
}

PixStatus ImageFlipVertical(Image* image) {
    uint32_t bytes = 0;
    const PixStatus checked = CheckRotatable(image, &bytes);
    if (checked != PIXWORK_OK)
        return checked;
    const LockedPixels& pixels = ImageAccess::Pixels(image);
    const size_t rowBytes = static_cast<size_t>(pixels.Stride);
    for (uint32_t r = 0; r < pixels.Height / 2; ++r) {
        uint8_t* top = PixelAt(pixels, r, 0, bytes);
        std::swap_ranges(top, top + rowBytes, PixelAt(pixels, pixels.Height - 1 - r, 0, bytes));
    }
    return PIXWORK_OK;
}

PixStatus ImageFlipHorizontal(Image* image) {
    uint32_t bytes = 0;
    const PixStatus checked = CheckRotatable(image, &bytes);
    if (checked != PIXWORK_OK)
        return checked;
    const LockedPixels& pixels = ImageAccess::Pixels(image);
    for (uint32_t r = 0; r < pixels.Height; ++r)
        MirrorRow(pixels, r, bytes);
    return PIXWORK_OK;
}

PixStatus ImageRotate180(Image* image) {
    uint32_t bytes = 0;
    const PixStatus checked = CheckRotatable(image, &bytes);
    if (checked != PIXWORK_OK)
        return checked;
    const LockedPixels& pixels = ImageAccess::Pixels(image);
    const uint32_t W = pixels.Width;
    const uint32_t H = pixels.Height;
    for (uint32_t r = 0; r < H / 2; ++r)
        for (uint32_t c = 0; c < W; ++c)
            SwapPixels(PixelAt(pixels, r, c, bytes), PixelAt(pixels, H - 1 - r, W - 1 - c, bytes),
                       bytes);
    if (H % 2 == 1)
        MirrorRow(pixels, H / 2, bytes);
    return PIXWORK_OK;
}

PixStatus ImageTranspose(Image* image) {
    return RotateIntoNewImage(image, Turn::Transpose);
}

PixStatus ImageAntiTranspose(Image* image) {
    return RotateIntoNewImage(image, Turn::AntiTranspose);
}

PixStatus ImageRotate90Clockwise(Image* image) {
    return RotateIntoNewImage(image, Turn::Clockwise);
}

PixStatus ImageRotate90CounterClockwise(Image* image) {
    return RotateIntoNewImage(image, Turn::CounterClockwise);
}

// ------------------------------------------------------------------ Graphics and paths

Graphics::Graphics(LockedPixels* pixelRecord, Image* ownedObject)
    : PixelRecord(pixelRecord), OwnedObject(ownedObject) {}

Graphics::~Graphics() {
    delete PixelRecord;
    delete OwnedObject;
}

GraphicsPath::~GraphicsPath() {
    Path.free_all();
}

} // namespace Pixwork
