#include "pixwork/convert.h"
#include "pixwork/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Pixwork {
namespace {

uint8_t* PixelOf(const Image& image, uint32_t row, uint32_t column) {
    const LockedPixels* p = image.GetPixelRecord();
    return p->Scan0 + static_cast<size_t>(row) * p->Stride +
           static_cast<size_t>(column) * (PixelFormatBits(p->PixelFormat) / 8);
}

// Gives pixel (r, c) of a 24-bit image the bytes (10 r + c, 100 + r, 200 + c).
void FillRgb(Image& image) {
    for (uint32_t r = 0; r < image.GetHeight(); ++r)
        for (uint32_t c = 0; c < image.GetWidth(); ++c) {
            uint8_t* p = PixelOf(image, r, c);
            p[0] = static_cast<uint8_t>(10 * r + c);
            p[1] = static_cast<uint8_t>(100 + r);
            p[2] = static_cast<uint8_t>(200 + c);
        }
}

void FillRandom(Image& image, std::mt19937& random) {
    const LockedPixels* p = image.GetPixelRecord();
    for (size_t i = 0; i < size_t(p->Stride) * p->Height; ++i)
        p->Scan0[i] = static_cast<uint8_t>(random());
}

// The pixels of an image as rows of letters: pixel byte 0 names the pixel.
std::string Letters(const Image& image) {
    std::string out;
    for (uint32_t r = 0; r < image.GetHeight(); ++r) {
        if (r != 0)
            out += '/';
        for (uint32_t c = 0; c < image.GetWidth(); ++c)
            out += static_cast<char>(*PixelOf(image, r, c));
    }
    return out;
}

// A 3 x 2 RGB24 bitmap with rows a b c / d e f.
std::unique_ptr<Bitmap> Letters3x2() {
    auto bitmap = std::make_unique<Bitmap>(3, 2, PIXFMT_RGB24);
    const char* letters = "abcdef";
    for (uint32_t i = 0; i < 6; ++i) {
        uint8_t* p = PixelOf(*bitmap, i / 3, i % 3);
        p[0] = static_cast<uint8_t>(letters[i]);
        p[1] = static_cast<uint8_t>(i);
        p[2] = static_cast<uint8_t>(0x80 + i);
    }
    return bitmap;
}

bool SamePixels(const Image& a, const Image& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() ||
        a.GetPixelFormat() != b.GetPixelFormat())
        return false;
    const uint32_t rowBytes = a.GetWidth() * (PixelFormatBits(a.GetPixelFormat()) / 8);
    for (uint32_t r = 0; r < a.GetHeight(); ++r)
        if (std::memcmp(PixelOf(a, r, 0), PixelOf(b, r, 0), rowBytes) != 0)
            return false;
    return true;
}

bool IsLocked(const Bitmap& bitmap) {
    return (bitmap.GetPixelRecord()->Flags & LOCKED_PIXELS_LOCKED) != 0;
}

// ------------------------------------------------------------------------- construction

TEST(GraphicsBitmap, NewBitmapOwnsAZeroedBuffer) {
    Bitmap bitmap(3, 2, PIXFMT_RGB24);
    const LockedPixels* p = bitmap.GetPixelRecord();
    EXPECT_EQ(bitmap.GetLastStatus(), PIXWORK_OK);
    EXPECT_EQ(bitmap.GetImageKind(), 1);
    EXPECT_EQ(p->Stride, 12);
    EXPECT_EQ(p->Width, 3u);
    EXPECT_EQ(p->Height, 2u);
    EXPECT_EQ(p->PixelFormat, PIXFMT_RGB24);
    EXPECT_EQ(p->Flags, LOCKED_PIXELS_OWNS_BUFFER);
    EXPECT_EQ(p->X, 0);
    ASSERT_NE(p->Scan0, nullptr);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(p->Scan0[i], 0);
    Bitmap empty(0, 0, PIXFMT_ARGB32);
    EXPECT_EQ(empty.GetLastStatus(), PIXWORK_OK);
}

TEST(GraphicsBitmap, SizesAndFormatsThatCannotHaveABuffer) {
    struct Case {
        int32_t width, height;
        PixelFormat format;
        PixStatus status;
    } cases[] = {
        {-1, 2, PIXFMT_RGB24, PIXWORK_INVALID_ARGUMENT},
        {2, -5, PIXFMT_RGB24, PIXWORK_INVALID_ARGUMENT},
        {INT32_MIN, INT32_MIN, PIXFMT_GRAY8, PIXWORK_INVALID_ARGUMENT},
        // Row layouts RowStride does not know: it would give a 0-byte buffer.
        {10, 10, PIXFMT_R10G10B10, PIXWORK_NOT_SUPPORTED},
        {10, 10, PIXFMT_B10G10R10, PIXWORK_NOT_SUPPORTED},
        {10, 10, 0, PIXWORK_NOT_SUPPORTED},
        {10, 10, 0x21234, PIXWORK_NOT_SUPPORTED},
        // A stride the 32-bit rule wraps to 0, and strides beyond int32.
        {0x40000000, 1, PIXFMT_ARGB32, PIXWORK_OUT_OF_MEMORY},
        {0x20000000, 1, PIXFMT_ARGB32, PIXWORK_OUT_OF_MEMORY},
        {INT32_MAX, 1, PIXFMT_ARGB64, PIXWORK_OUT_OF_MEMORY},
        // Stride x height beyond what can be allocated (and beyond 32 bits).
        {0x10000000, 0x10000000, PIXFMT_GRAY8, PIXWORK_OUT_OF_MEMORY},
        {0x7FFFFFF0, INT32_MAX, PIXFMT_GRAY8, PIXWORK_OUT_OF_MEMORY},
    };
    for (const Case& c : cases) {
        Bitmap bitmap(c.width, c.height, c.format);
        const LockedPixels* p = bitmap.GetPixelRecord();
        EXPECT_EQ(bitmap.GetLastStatus(), c.status) << c.width << " x " << c.height;
        EXPECT_EQ(p->Scan0, nullptr);
        EXPECT_EQ(p->Width, 0u);
        EXPECT_EQ(p->Height, 0u);
        EXPECT_EQ(p->Stride, 0);
        EXPECT_EQ(p->Flags, 0u);
        // Nothing can be locked, rotated or flipped in such a bitmap.
        LockedPixels record;
        const IntRect area(0, 0, 1, 1);
        EXPECT_NE(bitmap.LockPixels(&area, LOCK_MODE_READ, PIXFMT_RGB24, &record), PIXWORK_OK);
        EXPECT_FALSE(IsLocked(bitmap));
        EXPECT_EQ(ImageRotate90Clockwise(&bitmap), PIXWORK_NOT_SUPPORTED);
        EXPECT_EQ(ImageFlipHorizontal(&bitmap), PIXWORK_NOT_SUPPORTED);
    }
}

// ---------------------------------------------------------------------------------- locks

TEST(GraphicsBitmap, LockFillsTheAreaInTheRequestedFormat) {
    Bitmap bitmap(3, 2, PIXFMT_RGB24);
    FillRgb(bitmap);
    LockedPixels record;
    record.Reserved = 77;
    record.Flags = 0x1; // bits the library does not use keep their value
    const IntRect area(1, 0, 2, 2);
    ASSERT_EQ(bitmap.LockPixels(&area, LOCK_MODE_READ, PIXFMT_ARGB32, &record), PIXWORK_OK);
    EXPECT_EQ(record.X, 1);
    EXPECT_EQ(record.Y, 0);
    EXPECT_EQ(record.Width, 2u);
    EXPECT_EQ(record.Height, 2u);
    EXPECT_EQ(record.Stride, 8);
    EXPECT_EQ(record.PixelFormat, PIXFMT_ARGB32);
    EXPECT_EQ(record.Reserved, 77);
    EXPECT_EQ(record.Flags, 0x1 | LOCKED_PIXELS_LOCKED | LOCKED_PIXELS_OWNS_BUFFER);
    EXPECT_TRUE(IsLocked(bitmap));
    for (uint32_t r = 0; r < 2; ++r)
        for (uint32_t c = 0; c < 2; ++c) {
            const uint8_t* image = PixelOf(bitmap, r, c + 1);
            const uint8_t* locked = record.Scan0 + r * 8 + c * 4;
            EXPECT_EQ(locked[0], 255);
            EXPECT_EQ(locked[1], image[0]);
            EXPECT_EQ(locked[2], image[1]);
            EXPECT_EQ(locked[3], image[2]);
        }
    EXPECT_EQ(bitmap.UnlockPixels(&record), PIXWORK_OK);
    EXPECT_EQ(record.Scan0, nullptr);
    EXPECT_EQ(record.Flags, 0x1u);
    EXPECT_FALSE(IsLocked(bitmap));
}

TEST(GraphicsBitmap, LockRefusals) {
    Bitmap bitmap(4, 3, PIXFMT_RGB24);
    Bitmap indexed(4, 3, PIXFMT_INDEXED8);
    const IntRect whole(0, 0, 4, 3);
    struct Case {
        const char* what;
        Bitmap* bitmap;
        IntRect area;
        int32_t mode;
        PixelFormat format;
        PixStatus status;
    } cases[] = {
        {"mode 0", &bitmap, whole, 0, PIXFMT_RGB24, PIXWORK_INVALID_ARGUMENT},
        {"indexed request", &bitmap, whole, LOCK_MODE_READ, PIXFMT_INDEXED8, PIXWORK_NOT_SUPPORTED},
        {"indexed image", &indexed, whole, LOCK_MODE_READ, PIXFMT_RGB24, PIXWORK_NOT_SUPPORTED},
        {"30-bit request", &bitmap, whole, LOCK_MODE_READ, PIXFMT_R10G10B10, PIXWORK_NOT_SUPPORTED},
        {"unknown layout", &bitmap, whole, LOCK_MODE_READ, 0x22804, PIXWORK_NOT_SUPPORTED},
        {"right beyond", &bitmap, IntRect(1, 0, 4, 3), LOCK_MODE_READ, PIXFMT_RGB24,
         PIXWORK_INVALID_ARGUMENT},
        {"bottom beyond", &bitmap, IntRect(0, 1, 4, 3), LOCK_MODE_READ, PIXFMT_RGB24,
         PIXWORK_INVALID_ARGUMENT},
        {"negative x", &bitmap, IntRect(-1, 0, 1, 1), LOCK_MODE_READ, PIXFMT_RGB24,
         PIXWORK_INVALID_ARGUMENT},
        {"negative width", &bitmap, IntRect(2, 0, -1, 1), LOCK_MODE_READ, PIXFMT_RGB24,
         PIXWORK_INVALID_ARGUMENT},
        {"negative height", &bitmap, IntRect(0, 2, 1, -2), LOCK_MODE_READ, PIXFMT_RGB24,
         PIXWORK_INVALID_ARGUMENT},
        // Right and Bottom beyond INT32_MAX must not wrap round into the image.
        {"right overflows", &bitmap, IntRect(INT32_MAX, 0, 2, 1), LOCK_MODE_READ, PIXFMT_RGB24,
         PIXWORK_INVALID_ARGUMENT},
        {"right overflows far", &bitmap, IntRect(2, 0, INT32_MAX, 1), LOCK_MODE_READ, PIXFMT_RGB24,
         PIXWORK_INVALID_ARGUMENT},
        {"bottom overflows", &bitmap, IntRect(0, 1, 1, INT32_MAX), LOCK_MODE_READ, PIXFMT_RGB24,
         PIXWORK_INVALID_ARGUMENT},
        {"caller buffer without Scan0", &bitmap, whole, LOCK_MODE_CALLER_BUFFER, PIXFMT_RGB24,
         PIXWORK_INVALID_ARGUMENT},
    };
    for (const Case& c : cases) {
        LockedPixels record;
        record.Flags = 0x8;
        EXPECT_EQ(c.bitmap->LockPixels(&c.area, c.mode, c.format, &record), c.status) << c.what;
        EXPECT_EQ(c.bitmap->GetLastStatus(), c.status) << c.what;
        EXPECT_FALSE(IsLocked(*c.bitmap)) << c.what;
        EXPECT_EQ(record.Flags, 0x8u) << c.what;
        EXPECT_EQ(record.Scan0, nullptr) << c.what;
        EXPECT_EQ(record.Width, 0u) << c.what;
    }
    LockedPixels record;
    EXPECT_EQ(bitmap.LockPixels(nullptr, LOCK_MODE_READ, PIXFMT_RGB24, &record),
              PIXWORK_INVALID_ARGUMENT);
    EXPECT_EQ(bitmap.LockPixels(&whole, LOCK_MODE_READ, PIXFMT_RGB24, nullptr),
              PIXWORK_INVALID_ARGUMENT);

    // A second lock while locked; unlocking with a record that holds no lock.
    ASSERT_EQ(bitmap.LockPixels(&whole, LOCK_MODE_READ, PIXFMT_RGB24, &record), PIXWORK_OK);
    LockedPixels second;
    EXPECT_EQ(bitmap.LockPixels(&whole, LOCK_MODE_READ, PIXFMT_RGB24, &second),
              PIXWORK_INVALID_ARGUMENT);
    EXPECT_EQ(second.Scan0, nullptr);
    EXPECT_EQ(bitmap.UnlockPixels(&second), PIXWORK_INVALID_ARGUMENT);
    EXPECT_EQ(bitmap.UnlockPixels(nullptr), PIXWORK_INVALID_ARGUMENT);
    EXPECT_TRUE(IsLocked(bitmap));
    LockedPixels tooWide = record; // a copy: it never owns the buffer
    tooWide.Width = 5;
    EXPECT_EQ(bitmap.UnlockPixels(&tooWide), PIXWORK_INVALID_ARGUMENT);
    EXPECT_EQ(bitmap.UnlockPixels(&record), PIXWORK_OK);
    EXPECT_EQ(bitmap.UnlockPixels(&record), PIXWORK_INVALID_ARGUMENT);
}

TEST(GraphicsBitmap, CallerBuffer) {
    Bitmap bitmap(5, 3, PIXFMT_BGR24);
    FillRgb(bitmap);
    std::vector<uint8_t> buffer(64, 0xEE);
    LockedPixels record;
    record.Scan0 = buffer.data();
    record.Flags = LOCKED_PIXELS_OWNS_BUFFER; // a caller buffer is never owned
    const IntRect area(2, 1, 3, 2);
    ASSERT_EQ(
        bitmap.LockPixels(&area, LOCK_MODE_READ | LOCK_MODE_CALLER_BUFFER, PIXFMT_RGB24, &record),
        PIXWORK_OK);
    EXPECT_EQ(record.Scan0, buffer.data());
    EXPECT_EQ(record.Stride, 12);
    EXPECT_EQ(record.Flags, LOCKED_PIXELS_LOCKED);
    for (uint32_t r = 0; r < 2; ++r)
        for (uint32_t c = 0; c < 3; ++c) {
            const uint8_t* image = PixelOf(bitmap, r + 1, c + 2);
            const uint8_t* locked = buffer.data() + r * 12 + c * 3;
            EXPECT_EQ(locked[0], image[2]);
            EXPECT_EQ(locked[1], image[1]);
            EXPECT_EQ(locked[2], image[0]);
        }
    EXPECT_EQ(buffer[9], 0xEE); // row padding untouched
    EXPECT_EQ(bitmap.UnlockPixels(&record), PIXWORK_OK);
    EXPECT_EQ(record.Scan0, buffer.data()); // not freed (ASan would report a bad free)
}

TEST(GraphicsBitmap, WriteBackAtTheLockOffset) {
    for (bool write : {true, false}) {
        Bitmap bitmap(3, 3, PIXFMT_RGB24);
        FillRgb(bitmap);
        LockedPixels record;
        const IntRect area(1, 1, 2, 2);
        const int32_t mode = write ? LOCK_MODE_WRITE : LOCK_MODE_READ;
        ASSERT_EQ(bitmap.LockPixels(&area, mode, PIXFMT_ARGB32, &record), PIXWORK_OK);
        EXPECT_EQ((record.Flags & LOCKED_PIXELS_WRITE_BACK) != 0, write);
        record.Scan0[1] = 0xAA;
        record.Scan0[2] = 0xBB;
        record.Scan0[3] = 0xCC;
        ASSERT_EQ(bitmap.UnlockPixels(&record), PIXWORK_OK);
        const uint8_t* p = PixelOf(bitmap, 1, 1);
        if (write) {
            EXPECT_EQ(p[0], 0xAA);
            EXPECT_EQ(p[1], 0xBB);
            EXPECT_EQ(p[2], 0xCC);
        } else {
            EXPECT_EQ(p[0], 11);
            EXPECT_EQ(p[1], 101);
            EXPECT_EQ(p[2], 201);
        }
        EXPECT_EQ(PixelOf(bitmap, 0, 0)[0], 0); // outside the area
        EXPECT_EQ(PixelOf(bitmap, 2, 2)[0], 22);
    }
}

TEST(GraphicsBitmap, FailedConversionsInLocks) {
    // GRAY8 lock of an RGB24 bitmap: filled, but its write-back is refused, and the unlock
    // says so; the lock is released and its buffer freed all the same.
    Bitmap rgb(2, 2, PIXFMT_RGB24);
    FillRgb(rgb);
    LockedPixels gray;
    const IntRect area(0, 0, 2, 2);
    ASSERT_EQ(rgb.LockPixels(&area, LOCK_MODE_WRITE, PIXFMT_GRAY8, &gray), PIXWORK_OK);
    EXPECT_EQ(gray.Stride, 4);
    EXPECT_EQ(gray.Scan0[0], (0 * 77 + 100 * 150 + 200 * 29) >> 8);
    gray.Scan0[0] = 9;
    EXPECT_EQ(rgb.UnlockPixels(&gray), PIXWORK_INVALID_ARGUMENT);
    EXPECT_EQ(rgb.GetLastStatus(), PIXWORK_INVALID_ARGUMENT);
    EXPECT_EQ(PixelOf(rgb, 0, 0)[1], 100);
    EXPECT_FALSE(IsLocked(rgb));
    EXPECT_EQ(gray.Scan0, nullptr);
    EXPECT_EQ(gray.Flags & (LOCKED_PIXELS_LOCKED | LOCKED_PIXELS_OWNS_BUFFER), 0u);
    EXPECT_EQ(rgb.UnlockPixels(&gray), PIXWORK_INVALID_ARGUMENT); // nothing left to unlock
    ASSERT_EQ(rgb.LockPixels(&area, LOCK_MODE_WRITE, PIXFMT_GRAY8, &gray), PIXWORK_OK);
    EXPECT_EQ(rgb.UnlockPixels(&gray), PIXWORK_INVALID_ARGUMENT);

    // RGB24 lock of a GRAY8 bitmap: the fill fails, the lock is held all the same.
    Bitmap grayBitmap(2, 2, PIXFMT_GRAY8);
    LockedPixels record;
    EXPECT_EQ(grayBitmap.LockPixels(&area, LOCK_MODE_READ, PIXFMT_RGB24, &record),
              PIXWORK_INVALID_ARGUMENT);
    EXPECT_TRUE(IsLocked(grayBitmap));
    EXPECT_NE(record.Scan0, nullptr);
    EXPECT_EQ(grayBitmap.UnlockPixels(&record), PIXWORK_OK);
    EXPECT_FALSE(IsLocked(grayBitmap));

    // No fill: a zeroed buffer, status 0.
    ASSERT_EQ(rgb.LockPixels(&area, LOCK_MODE_READ | LOCK_MODE_NO_FILL, PIXFMT_RGB24, &record),
              PIXWORK_OK);
    EXPECT_EQ(record.Scan0[0] + record.Scan0[1] + record.Scan0[2], 0);
    EXPECT_EQ(rgb.UnlockPixels(&record), PIXWORK_OK);
}

// Every (bitmap, lock) pair of formats whose fill works, locked for writing: the unlock
// returns the status of converting the lock's format back into the bitmap's, releases the
// lock and frees the buffer, and the image changes only when the write-back is accepted.
TEST(GraphicsBitmap, UnlockReportsEveryRefusedWriteBack) {
    int filled = 0, refused = 0;
    for (PixelFormat image : kPixelFormats)
        for (PixelFormat lock : kPixelFormats) {
            Bitmap bitmap(3, 2, image);
            if (bitmap.GetPixelRecord()->Scan0 == nullptr)
                continue; // no row layout
            const std::string what = std::to_string(image) + " as " + std::to_string(lock);
            const IntRect area(1, 0, 2, 2);
            LockedPixels record;
            if (bitmap.LockPixels(&area, LOCK_MODE_WRITE, lock, &record) != PIXWORK_OK) {
                if (record.Scan0 != nullptr)
                    bitmap.UnlockPixels(&record);
                continue;
            }
            ++filled;
            // The status of the write-back on its own, on records of the same shapes.
            std::vector<uint8_t> from(64), into(64);
            LockedPixels back, target;
            back.Width = target.Width = 2;
            back.Height = target.Height = 2;
            back.Stride = target.Stride = 32;
            back.PixelFormat = lock;
            target.PixelFormat = image;
            back.Scan0 = from.data();
            target.Scan0 = into.data();
            const PixStatus expected = ConvertPixels(&back, &target);
            refused += expected != PIXWORK_OK;

            const std::vector<uint8_t> before(bitmap.GetPixelRecord()->Scan0,
                                              bitmap.GetPixelRecord()->Scan0 +
                                                  bitmap.GetPixelRecord()->Stride * 2);
            std::memset(record.Scan0, 0x5A, static_cast<size_t>(record.Stride) * 2);
            EXPECT_EQ(bitmap.UnlockPixels(&record), expected) << what;
            EXPECT_EQ(bitmap.GetLastStatus(), expected) << what;
            EXPECT_FALSE(IsLocked(bitmap)) << what;
            EXPECT_EQ(record.Scan0, nullptr) << what;
            EXPECT_EQ(record.Flags & (LOCKED_PIXELS_LOCKED | LOCKED_PIXELS_OWNS_BUFFER), 0u)
                << what;
            const std::vector<uint8_t> after(bitmap.GetPixelRecord()->Scan0,
                                             bitmap.GetPixelRecord()->Scan0 +
                                                 bitmap.GetPixelRecord()->Stride * 2);
            EXPECT_EQ(after == before, expected != PIXWORK_OK) << what;
            EXPECT_EQ(bitmap.LockPixels(&area, LOCK_MODE_READ, image, &record), PIXWORK_OK) << what;
            EXPECT_EQ(bitmap.UnlockPixels(&record), PIXWORK_OK) << what;
        }
    EXPECT_EQ(filled, 115);
    EXPECT_EQ(refused, 34);
}

// A record whose lock was released through another record still holds its library buffer:
// a caller-buffer lock into it is refused and changes nothing, so the buffer is neither
// taken as the caller's (and leaked: LeakSanitizer checks) nor lost; a library-buffer lock
// into it frees it and takes a new one.
TEST(GraphicsBitmap, CallerBufferLockIntoARecordThatHoldsALibraryBuffer) {
    Bitmap bitmap(4, 3, PIXFMT_RGB24);
    FillRgb(bitmap);
    const IntRect area(0, 0, 2, 2);
    LockedPixels record;
    ASSERT_EQ(bitmap.LockPixels(&area, LOCK_MODE_READ, PIXFMT_RGB24, &record), PIXWORK_OK);
    {
        LockedPixels other = record; // carries the lock flag, not the buffer
        ASSERT_EQ(bitmap.UnlockPixels(&other), PIXWORK_OK);
    }
    ASSERT_FALSE(IsLocked(bitmap));
    const LockedPixels before = record;
    EXPECT_EQ(
        bitmap.LockPixels(&area, LOCK_MODE_CALLER_BUFFER | LOCK_MODE_READ, PIXFMT_RGB24, &record),
        PIXWORK_INVALID_ARGUMENT);
    EXPECT_FALSE(IsLocked(bitmap));
    EXPECT_EQ(record.Scan0, before.Scan0);
    EXPECT_EQ(record.Flags, LOCKED_PIXELS_LOCKED | LOCKED_PIXELS_OWNS_BUFFER);
    EXPECT_EQ(record.Scan0[3], PixelOf(bitmap, 0, 1)[0]); // the earlier lock's pixels

    // The same record takes a library buffer: the old one is freed.
    const IntRect other(1, 1, 3, 2);
    ASSERT_EQ(bitmap.LockPixels(&other, LOCK_MODE_READ, PIXFMT_RGB24, &record), PIXWORK_OK);
    EXPECT_EQ(record.Scan0[0], PixelOf(bitmap, 1, 1)[0]);
    EXPECT_EQ(bitmap.UnlockPixels(&record), PIXWORK_OK);
    EXPECT_EQ(record.Scan0, nullptr);
}

TEST(GraphicsBitmap, LockRecordsAndTheirCopies) {
    Bitmap bitmap(4, 4, PIXFMT_ARGB32);
    const IntRect area(0, 0, 4, 4);
    {
        // Unlocking through a copy of the record: the buffer is freed once, by the
        // original (a copy that owned it too would free it twice).
        LockedPixels record;
        ASSERT_EQ(bitmap.LockPixels(&area, LOCK_MODE_WRITE, PIXFMT_RGB24, &record), PIXWORK_OK);
        LockedPixels copy = record;
        EXPECT_EQ(bitmap.UnlockPixels(&copy), PIXWORK_OK);
        EXPECT_EQ(copy.Scan0, record.Scan0);
        EXPECT_FALSE(IsLocked(bitmap));
    }
    {
        // A record that still owns a buffer gives it up when it takes a new lock.
        LockedPixels record;
        record.Scan0 = static_cast<uint8_t*>(std::malloc(32));
        record.Flags = LOCKED_PIXELS_OWNS_BUFFER;
        ASSERT_EQ(bitmap.LockPixels(&area, LOCK_MODE_READ, PIXFMT_RGB24, &record), PIXWORK_OK);
        // The record is destroyed while the lock is held: it frees its buffer (LeakSanitizer
        // checks both buffers).
    }
    EXPECT_TRUE(IsLocked(bitmap));
}

// --------------------------------------------------------------------- copies and clones

TEST(GraphicsImage, CloneOfABitmapIsAPlainImage) {
    auto bitmap = Letters3x2();
    std::unique_ptr<Image> clone(bitmap->Clone());
    EXPECT_EQ(dynamic_cast<Bitmap*>(clone.get()), nullptr);
    EXPECT_EQ(clone->GetImageKind(), 1);
    EXPECT_EQ(clone->GetLastStatus(), PIXWORK_RELEASED);
    EXPECT_TRUE(SamePixels(*clone, *bitmap));
    EXPECT_NE(clone->GetPixelRecord()->Scan0, bitmap->GetPixelRecord()->Scan0);
    EXPECT_EQ(clone->GetPixelRecord()->Stride, 12);
    EXPECT_EQ(clone->GetPixelRecord()->Flags, LOCKED_PIXELS_OWNS_BUFFER);

    Image target(5, 0);
    target.CopyFrom(clone.get());
    EXPECT_TRUE(SamePixels(target, *bitmap));
    Image empty(3, 0);
    target.CopyFrom(&empty);
    EXPECT_EQ(target.GetLastStatus(), PIXWORK_RELEASED);
    EXPECT_EQ(target.GetPixelRecord()->Scan0, nullptr);
    EXPECT_EQ(target.GetWidth(), 0u);

    // Copying an image into itself keeps its pixels (the buffer is not freed first).
    clone->CopyFrom(clone.get());
    EXPECT_TRUE(SamePixels(*clone, *bitmap));
    clone->CopyFrom(nullptr);
    EXPECT_TRUE(SamePixels(*clone, *bitmap));
}

TEST(GraphicsBitmap, AreaClones) {
    auto bitmap = Letters3x2();
    std::unique_ptr<Bitmap> area(bitmap->CloneAreaF(1.9f, 0.5f, 2.7f, 1.2f, PIXFMT_GRAY8));
    EXPECT_EQ(area->GetPixelFormat(), PIXFMT_RGB24);
    EXPECT_EQ(area->GetLastStatus(), PIXWORK_OK);
    EXPECT_EQ(Letters(*area), "bc");
    EXPECT_EQ(PixelOf(*area, 0, 1)[2], 0x82);

    std::unique_ptr<Bitmap> whole(bitmap->CloneWhole());
    EXPECT_TRUE(SamePixels(*whole, *bitmap));
    const IntRect bottom(0, 1, 2, 1);
    std::unique_ptr<Bitmap> fromInt(bitmap->CloneIntRect(&bottom, 0));
    EXPECT_EQ(Letters(*fromInt), "de");
    const FloatRect right(2.0f, 0.0f, 1.0f, 2.0f);
    std::unique_ptr<Bitmap> fromFloat(bitmap->CloneFloatRect(&right, 0));
    EXPECT_EQ(Letters(*fromFloat), "c/f");
    std::unique_ptr<Bitmap> fromInts(bitmap->CloneAreaI(1, 1, 2, 1, 0));
    EXPECT_EQ(Letters(*fromInts), "ef");

    // An area outside the source: the clone keeps its zeroed pixels, the source records 2.
    std::unique_ptr<Bitmap> outside(bitmap->CloneAreaI(2, 0, 2, 2, 0));
    EXPECT_EQ(outside->GetWidth(), 2u);
    EXPECT_EQ(PixelOf(*outside, 0, 0)[0], 0);
    EXPECT_EQ(bitmap->GetLastStatus(), PIXWORK_INVALID_ARGUMENT);
    EXPECT_FALSE(IsLocked(*bitmap));
    EXPECT_FALSE(IsLocked(*outside));
}

// A clone whose buffer cannot be had is returned without pixels and with status 2: its lock
// for the copy fails on the area, whatever its missing buffer's format.
TEST(GraphicsBitmap, ClonesWithoutPixelsReportTheFailedLock) {
    auto bitmap = Letters3x2();
    const int32_t sizes[][2] = {{0x7FFFFFFF, 1}, {-1, 1}, {1, -1}, {0x7FFFFFFF, 0x7FFFFFFF}};
    for (const auto& size : sizes) {
        std::unique_ptr<Bitmap> clone(bitmap->CloneAreaI(0, 0, size[0], size[1], PIXFMT_ARGB32));
        EXPECT_EQ(clone->GetLastStatus(), PIXWORK_INVALID_ARGUMENT) << size[0] << " x " << size[1];
        EXPECT_EQ(clone->GetPixelRecord()->Scan0, nullptr);
        EXPECT_FALSE(IsLocked(*clone));
        const IntRect rect(0, 0, size[0], size[1]);
        std::unique_ptr<Bitmap> fromRect(bitmap->CloneIntRect(&rect, 0));
        EXPECT_EQ(fromRect->GetLastStatus(), PIXWORK_INVALID_ARGUMENT);
        EXPECT_FALSE(IsLocked(*bitmap));
    }
    std::unique_ptr<Bitmap> huge(bitmap->CloneAreaF(0, 0, 2e9f, 1, 0));
    EXPECT_EQ(huge->GetLastStatus(), PIXWORK_INVALID_ARGUMENT);
}

TEST(GraphicsBitmap, FloatAreasThatCannotTruncate) {
    auto bitmap = Letters3x2();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float cases[][4] = {
        {nan, 0, 1, 1},   {0, nan, 1, 1},
        {0, 0, nan, 1},   {0, 0, 1, nan},
        {3e9f, 0, 1, 1},  {0, -3e9f, 1, 1},
        {0, 0, 1e20f, 1}, {0, 0, 1, -std::numeric_limits<float>::infinity()},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Bitmap> clone(bitmap->CloneAreaF(c[0], c[1], c[2], c[3], 0));
        EXPECT_EQ(clone->GetLastStatus(), PIXWORK_INVALID_ARGUMENT);
        EXPECT_EQ(clone->GetPixelRecord()->Scan0, nullptr);
        const FloatRect rect(c[0], c[1], c[2], c[3]);
        std::unique_ptr<Bitmap> fromRect(bitmap->CloneFloatRect(&rect, 0));
        EXPECT_EQ(fromRect->GetLastStatus(), PIXWORK_INVALID_ARGUMENT);
    }
    std::unique_ptr<Bitmap> none(bitmap->CloneFloatRect(nullptr, 0));
    EXPECT_EQ(none->GetLastStatus(), PIXWORK_INVALID_ARGUMENT);
}

TEST(GraphicsBitmap, CopyAreaFromAnotherBitmap) {
    auto source = Letters3x2();
    Bitmap target(2, 2, PIXFMT_ARGB32);
    const IntRect area(1, 0, 2, 2);
    target.CopyAreaFrom(&area, source.get());
    EXPECT_EQ(target.GetLastStatus(), PIXWORK_OK);
    const uint8_t* p = PixelOf(target, 1, 1); // image pixel f in ARGB32
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 'f');
    EXPECT_EQ(p[2], 5);
    EXPECT_EQ(p[3], 0x85);
    EXPECT_FALSE(IsLocked(target));
    EXPECT_FALSE(IsLocked(*source));
}

// ------------------------------------------------------------------ rotations and flips

TEST(GraphicsRotate, QuarterTurnsOfASmallImageWithPadding) {
    struct Case {
        PixStatus (*turn)(Image*);
        const char* name;
        const char* letters;
    } cases[] = {
        {ImageRotate90Clockwise, "clockwise", "da/eb/fc"},
        {ImageRotate90CounterClockwise, "counter-clockwise", "cf/be/ad"},
        {ImageTranspose, "transpose", "ad/be/cf"},
        {ImageAntiTranspose, "anti-transpose", "fc/eb/da"},
        {ImageRotate180, "180", "fed/cba"},
        {ImageFlipHorizontal, "flip horizontal", "cba/fed"},
        {ImageFlipVertical, "flip vertical", "def/abc"},
        {ImageRotateNone, "none", "abc/def"},
    };
    for (const Case& c : cases) {
        auto bitmap = Letters3x2();
        ASSERT_EQ(c.turn(bitmap.get()), PIXWORK_OK) << c.name;
        EXPECT_EQ(Letters(*bitmap), c.letters) << c.name;
        const bool quarter = std::strlen(c.letters) == 8;
        EXPECT_EQ(bitmap->GetPixelRecord()->Stride, quarter ? 8 : 12) << c.name;
        EXPECT_EQ(bitmap->GetLastStatus(), quarter ? PIXWORK_RELEASED : PIXWORK_OK) << c.name;
        EXPECT_EQ(bitmap->GetPixelRecord()->Flags, LOCKED_PIXELS_OWNS_BUFFER) << c.name;
        // Whole pixels move: the other two bytes travel with the letter.
        for (uint32_t r = 0; r < bitmap->GetHeight(); ++r)
            for (uint32_t col = 0; col < bitmap->GetWidth(); ++col) {
                const uint8_t* p = PixelOf(*bitmap, r, col);
                EXPECT_EQ(p[1], p[0] - 'a');
                EXPECT_EQ(p[2], 0x80 + p[0] - 'a');
            }
    }
    auto bitmap = Letters3x2();
    ImageRotate90Clockwise(bitmap.get());
    EXPECT_EQ(bitmap->GetWidth(), 2u);
    EXPECT_EQ(bitmap->GetHeight(), 3u);
}

TEST(GraphicsRotate, FlipsLeaveRowPaddingAlone) {
    Bitmap bitmap(3, 3, PIXFMT_RGB24);
    FillRgb(bitmap);
    for (uint32_t r = 0; r < 3; ++r)
        std::memset(PixelOf(bitmap, r, 3), 0x70 + r, 3);
    ASSERT_EQ(ImageFlipHorizontal(&bitmap), PIXWORK_OK);
    for (uint32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(PixelOf(bitmap, r, 0)[0], 10 * r + 2);
        EXPECT_EQ(PixelOf(bitmap, r, 3)[0], 0x70 + r);
        EXPECT_EQ(PixelOf(bitmap, r, 3)[2], 0x70 + r);
    }
    ASSERT_EQ(ImageRotate180(&bitmap), PIXWORK_OK); // 3 high: the middle row is mirrored too
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 3; ++c)
            EXPECT_EQ(PixelOf(bitmap, r, c)[0], 10 * (2 - r) + c);
}

TEST(GraphicsRotate, TurnsComposeForEveryPixelSize) {
    std::mt19937 random(5);
    for (PixelFormat format : {PIXFMT_GRAY8, PIXFMT_INDEXED8, PIXFMT_RGB565, PIXFMT_RGB24,
                               PIXFMT_ARGB32, PIXFMT_RGB48, PIXFMT_ARGB64}) {
        for (auto size : {std::make_pair(5, 3), std::make_pair(4, 4), std::make_pair(1, 6)}) {
            Bitmap original(size.first, size.second, format);
            FillRandom(original, random);
            auto turned = [&](std::initializer_list<PixStatus (*)(Image*)> turns) {
                std::unique_ptr<Image> image(original.Clone());
                for (auto turn : turns)
                    EXPECT_EQ(turn(image.get()), PIXWORK_OK);
                return image;
            };
            const std::string what = std::to_string(format) + " " + std::to_string(size.first) +
                                     "x" + std::to_string(size.second);
            EXPECT_TRUE(SamePixels(*turned({ImageRotate90Clockwise, ImageRotate90CounterClockwise}),
                                   original))
                << what;
            EXPECT_TRUE(SamePixels(*turned({ImageTranspose, ImageTranspose}), original)) << what;
            EXPECT_TRUE(SamePixels(*turned({ImageAntiTranspose, ImageAntiTranspose}), original))
                << what;
            EXPECT_TRUE(SamePixels(*turned({ImageRotate90Clockwise, ImageRotate90Clockwise}),
                                   *turned({ImageRotate180})))
                << what;
            EXPECT_TRUE(SamePixels(*turned({ImageFlipHorizontal, ImageFlipVertical}),
                                   *turned({ImageRotate180})))
                << what;
            EXPECT_TRUE(SamePixels(*turned({ImageTranspose, ImageRotate180}),
                                   *turned({ImageAntiTranspose})))
                << what;
            EXPECT_TRUE(SamePixels(*turned({ImageTranspose, ImageFlipHorizontal}),
                                   *turned({ImageRotate90Clockwise})))
                << what;
        }
    }
}

TEST(GraphicsRotate, Refusals) {
    for (auto turn :
         {ImageRotateNone, ImageFlipVertical, ImageFlipHorizontal, ImageRotate180, ImageTranspose,
          ImageAntiTranspose, ImageRotate90Clockwise, ImageRotate90CounterClockwise}) {
        EXPECT_EQ(turn(nullptr), PIXWORK_INVALID_ARGUMENT);
    }
    // Pixels under 8 bits are not whole bytes.
    Bitmap packed(5, 3, PIXFMT_INDEXED4);
    packed.GetPixelRecord()->Scan0[0] = 0x12;
    for (auto turn : {ImageFlipVertical, ImageFlipHorizontal, ImageRotate180, ImageTranspose,
                      ImageAntiTranspose, ImageRotate90Clockwise, ImageRotate90CounterClockwise}) {
        EXPECT_EQ(turn(&packed), PIXWORK_NOT_SUPPORTED);
    }
    EXPECT_EQ(packed.GetWidth(), 5u);
    EXPECT_EQ(packed.GetPixelRecord()->Scan0[0], 0x12);
    EXPECT_EQ(packed.GetLastStatus(), PIXWORK_OK);
}

// A quarter turn of a locked bitmap would leave a record that no longer fits the image:
// refused, changing nothing, and the lock's own record releases it. The flips keep the
// shape, and the lock stays releasable after them.
TEST(GraphicsRotate, TurnsOfALockedBitmap) {
    for (auto turn : {ImageTranspose, ImageAntiTranspose, ImageRotate90Clockwise,
                      ImageRotate90CounterClockwise}) {
        Bitmap bitmap(4, 2, PIXFMT_RGB24);
        FillRgb(bitmap);
        const std::string before = Letters(bitmap);
        LockedPixels record;
        const IntRect area(0, 0, 4, 2);
        ASSERT_EQ(bitmap.LockPixels(&area, LOCK_MODE_WRITE, PIXFMT_RGB24, &record), PIXWORK_OK);
        EXPECT_EQ(turn(&bitmap), PIXWORK_INVALID_ARGUMENT);
        EXPECT_EQ(bitmap.GetWidth(), 4u);
        EXPECT_EQ(bitmap.GetHeight(), 2u);
        EXPECT_EQ(Letters(bitmap), before);
        EXPECT_EQ(bitmap.GetLastStatus(), PIXWORK_OK);
        EXPECT_TRUE(IsLocked(bitmap));
        EXPECT_EQ(bitmap.UnlockPixels(&record), PIXWORK_OK);
        ASSERT_EQ(bitmap.LockPixels(&area, LOCK_MODE_READ, PIXFMT_ARGB32, &record), PIXWORK_OK);
        EXPECT_EQ(bitmap.UnlockPixels(&record), PIXWORK_OK);
        EXPECT_EQ(turn(&bitmap), PIXWORK_OK); // unlocked, it turns
        EXPECT_EQ(bitmap.GetWidth(), 2u);
    }
    for (auto flip : {ImageFlipVertical, ImageFlipHorizontal, ImageRotate180}) {
        Bitmap bitmap(4, 2, PIXFMT_RGB24);
        LockedPixels record;
        const IntRect area(1, 0, 3, 2);
        ASSERT_EQ(bitmap.LockPixels(&area, LOCK_MODE_READ, PIXFMT_RGB24, &record), PIXWORK_OK);
        EXPECT_EQ(flip(&bitmap), PIXWORK_OK);
        EXPECT_EQ(bitmap.UnlockPixels(&record), PIXWORK_OK);
        ASSERT_EQ(bitmap.LockPixels(&area, LOCK_MODE_READ, PIXFMT_RGB24, &record), PIXWORK_OK);
        EXPECT_EQ(bitmap.UnlockPixels(&record), PIXWORK_OK);
    }
}

// Copies of a locked bitmap are never born locked: each can be locked and unlocked through
// records of its own, and the original's lock is released by its record.
TEST(GraphicsBitmap, CopiesOfALockedBitmapAreUnlocked) {
    auto source = Letters3x2();
    LockedPixels lock;
    const IntRect whole(0, 0, 3, 2);
    ASSERT_EQ(source->LockPixels(&whole, LOCK_MODE_WRITE, PIXFMT_RGB24, &lock), PIXWORK_OK);

    Bitmap copy(1, 1, PIXFMT_GRAY8);
    copy.CopyFrom(source.get());
    EXPECT_TRUE(SamePixels(copy, *source));
    EXPECT_FALSE(IsLocked(copy));
    std::unique_ptr<Image> clone(source->Clone());
    EXPECT_TRUE(SamePixels(*clone, *source));
    EXPECT_EQ(clone->GetPixelRecord()->Flags & LOCKED_PIXELS_LOCKED, 0u);
    // An area clone cannot lock its locked source for the copy (2 on the source), but the
    // clone itself is unlocked.
    std::unique_ptr<Bitmap> area(source->CloneWhole());
    EXPECT_FALSE(IsLocked(*area));
    EXPECT_EQ(source->GetLastStatus(), PIXWORK_INVALID_ARGUMENT);

    for (Bitmap* b : {&copy, area.get()}) {
        LockedPixels record;
        ASSERT_EQ(b->LockPixels(&whole, LOCK_MODE_WRITE, PIXFMT_ARGB32, &record), PIXWORK_OK);
        EXPECT_EQ(b->UnlockPixels(&record), PIXWORK_OK);
        EXPECT_FALSE(IsLocked(*b));
    }
    EXPECT_TRUE(IsLocked(*source));
    EXPECT_EQ(source->UnlockPixels(&lock), PIXWORK_OK);
    ASSERT_EQ(source->LockPixels(&whole, LOCK_MODE_READ, PIXFMT_RGB24, &lock), PIXWORK_OK);
    EXPECT_EQ(source->UnlockPixels(&lock), PIXWORK_OK);
    // The copy of an unlocked image turns and locks as before.
    ASSERT_EQ(ImageRotate90Clockwise(&copy), PIXWORK_OK);
    LockedPixels record;
    const IntRect turned(0, 0, 2, 3);
    ASSERT_EQ(copy.LockPixels(&turned, LOCK_MODE_READ, PIXFMT_RGB24, &record), PIXWORK_OK);
    EXPECT_EQ(copy.UnlockPixels(&record), PIXWORK_OK);
}

// ---------------------------------------------------------------- graphics and paths

TEST(GraphicsContext, DestructionFreesWhatItOwns) {
    // LeakSanitizer checks that the record's buffer, the record, the image and the path
    // blocks are all freed.
    auto* record = new LockedPixels;
    record->Scan0 = static_cast<uint8_t*>(std::malloc(64));
    record->Flags = LOCKED_PIXELS_OWNS_BUFFER;
    { Graphics graphics(record, new Bitmap(4, 4, PIXFMT_ARGB32)); }
    { Graphics empty(nullptr, nullptr); }
    GraphicsPath path;
    for (int i = 0; i < 1000; ++i)
        path.Path.line_to(i, i * 0.5);
    EXPECT_EQ(path.Path.total_vertices(), 1000u);
}

} // namespace
} // namespace Pixwork
