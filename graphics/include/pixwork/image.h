// Pixwork: images, bitmaps with pixel locking, rotations and flips; the graphics-context
// and path classes, which define only their destruction.
#pragma once

#include "pixwork/types.h"

#include <agg_path_storage.h>

namespace Pixwork {

// Root of the image, brush and path classes; no data, no virtual operations.
class Base {};

// An in-memory raster image: one pixel buffer described by its own LockedPixels record.
// Images own their buffer and are not copyable; use Clone or CopyFrom.
class Image : public Base {
public:
    Image(int32_t kind, PixStatus status);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // A new plain image (also for a bitmap) with this kind and a copy of the pixels; the
    // caller owns it.
    virtual Image* Clone() const;

    // Stores status in LastStatus when it is not 0; returns it.
    PixStatus SetStatus(PixStatus status);
    PixStatus GetLastStatus() const { return LastStatus; }
    int32_t GetImageKind() const { return ImageKind; }
    uint32_t GetWidth() const { return Pixels.Width; }
    uint32_t GetHeight() const { return Pixels.Height; }
    PixelFormat GetPixelFormat() const { return Pixels.PixelFormat; }
    const LockedPixels* GetPixelRecord() const { return &Pixels; }

    // Frees an owned buffer, records status 8 and zeroes the record (lock flag included).
    void ReleasePixels();
    // Replaces this image's pixels by a copy of the source's (LastStatus becomes 8); the copy
    // is never locked, whatever the source is. The new buffer is allocated before the old one
    // is released: when it cannot be, the image keeps its pixels and records 3. A null source
    // or the image itself changes nothing.
    void CopyFrom(const Image* source);

protected:
    PixStatus CopyPixelsFrom(const Image* source);
    friend struct ImageAccess; // the rotations and flips work on the record in place

    PixStatus LastStatus;
    int32_t Reserved; // set to 2 by construction; nothing reads it
    LockedPixels Pixels;
    int32_t ImageKind;
};

// Lock modes.
constexpr int32_t LOCK_MODE_READ = 1;
constexpr int32_t LOCK_MODE_WRITE = 2;         // unlocking writes the buffer back
constexpr int32_t LOCK_MODE_CALLER_BUFFER = 4; // use the Scan0 the caller put in its record
constexpr int32_t LOCK_MODE_NO_FILL = 0x200;   // do not copy the image into the buffer

// An image made with a size and a pixel format, which can be locked.
class Bitmap : public Image {
public:
    // A zero-filled buffer of RowStride(width) x height bytes that the bitmap owns, and
    // LastStatus 0. No buffer and LastStatus: 2 for a negative size, 6 for a format whose
    // row layout is unknown (the 30-bit ones, for example), 3 when the buffer cannot be
    // allocated or its size cannot be addressed.
    Bitmap(int32_t width, int32_t height, PixelFormat format);
    ~Bitmap() override;

    // Locks an area in the requested format into record.
    //   2: area or record null, mode 0, already locked, negative or outside area, caller
    //      buffer without Scan0, or a caller buffer asked of a record that still holds an
    //      earlier lock's buffer (lock and owns-buffer flags: the library's buffer, never
    //      taken as the caller's);
    //   6: indexed image or requested format, or (for an area inside the image) a format
    //      without a row layout;
    //   3: the buffer cannot be allocated or its size cannot be addressed;
    //   otherwise the status of filling the buffer (0 with LOCK_MODE_NO_FILL). A lock whose
    //   fill fails stays held.
    PixStatus LockPixels(const IntRect* area, int32_t mode, PixelFormat format,
                         LockedPixels* record);
    // Writes back (when the record asks for it), frees an owned buffer and drops the lock;
    // returns 0, or the write-back conversion's status when it fails (the image then keeps
    // its pixels, and the lock is released all the same). 2, changing nothing: record null,
    // not a lock record, image not locked, or record larger than the image.
    PixStatus UnlockPixels(LockedPixels* record);
    // Fills this bitmap from an area of the source, in this bitmap's format.
    void CopyAreaFrom(const IntRect* area, Bitmap* source);

    // Clones of an area, each a new bitmap in this bitmap's format owned by the caller. The
    // PixelFormat argument is accepted and not used. A float area that is NaN or outside
    // the int32 range gives a bitmap without pixels and LastStatus 2.
    virtual Bitmap* CloneAreaF(float x, float y, float width, float height, PixelFormat format);
    virtual Bitmap* CloneAreaI(int32_t x, int32_t y, int32_t width, int32_t height,
                               PixelFormat format);
    virtual Bitmap* CloneFloatRect(const FloatRect* rect, PixelFormat format);
    virtual Bitmap* CloneIntRect(const IntRect* rect, PixelFormat format);
    virtual Bitmap* CloneWhole();

private:
    struct NoPixels {};
    Bitmap(NoPixels, PixStatus status);
};

// Whole-image rotations and flips. 2 for a null image; 6 for a pixel format under 8 bits
// or without a row layout. The four quarter turns build the result in a new buffer that
// the image then takes (LastStatus 8, as for CopyFrom); they return 2 for a locked image,
// 3 when the new size cannot be addressed and 5 when it cannot be allocated, and leave the
// image unchanged then. The flips work in place and do not set LastStatus.
PixStatus ImageRotateNone(Image* image);
PixStatus ImageFlipVertical(Image* image);
PixStatus ImageFlipHorizontal(Image* image);
PixStatus ImageRotate180(Image* image);
PixStatus ImageTranspose(Image* image);
PixStatus ImageAntiTranspose(Image* image);
PixStatus ImageRotate90Clockwise(Image* image);
PixStatus ImageRotate90CounterClockwise(Image* image);

// A graphics context: owns a pixel record and one polymorphic object, both deleted on
// destruction.
class Graphics {
public:
    Graphics(LockedPixels* pixelRecord, Image* ownedObject);
    virtual ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    LockedPixels* PixelRecord;
    // The image the context draws into; deleted through its virtual destructor.
    Image* OwnedObject;
};

// A path: AGG path storage (blocks of 256 double-precision vertices); its destructor frees
// the vertex blocks and the block table.
class GraphicsPath : public Base {
public:
    GraphicsPath() = default;
    virtual ~GraphicsPath();
    GraphicsPath(const GraphicsPath&) = delete;
    GraphicsPath& operator=(const GraphicsPath&) = delete;

    agg::path_storage Path;
};

} // namespace Pixwork
