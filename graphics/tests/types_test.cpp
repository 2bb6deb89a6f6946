#include "pixwork/types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace Pixwork {
namespace {

TEST(GraphicsTypes, RowStrideTable) {
    struct Case {
        uint32_t width, bits, stride;
    } cases[] = {
        {3, 24, 12}, {33, 1, 8}, {5, 4, 4},   {9, 4, 8},    {7, 16, 16}, {10, 30, 0},
        {1, 1, 4},   {8, 1, 4},  {1, 8, 4},   {5, 8, 8},    {2, 48, 12}, {3, 64, 24},
        {4, 32, 16}, {10, 0, 0}, {10, 12, 0}, {10, 128, 0}, {10, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowStride(c.width, c.bits), c.stride) << c.width << " x " << c.bits;
    for (uint32_t bits : {1u, 4u, 8u, 16u, 24u, 30u, 32u, 48u, 64u})
        EXPECT_EQ(RowStride(0, bits), 0u) << bits;
}

TEST(GraphicsTypes, RowStrideKeepsItsThirtyTwoBitArithmetic) {
    // The 32-bit rule wraps; the 64-bit one the library checks sizes with does not.
    EXPECT_EQ(RowStride(0x40000000u, 32), 0u);
    EXPECT_EQ(RowStride64(0x40000000u, 32), 0x100000000ull);
    EXPECT_EQ(RowStride64(0xFFFFFFFFu, 1), 0x20000000ull);
    EXPECT_EQ(RowStride64(7, 30), 0u);
    EXPECT_FALSE(HasRowLayout(30));
    EXPECT_TRUE(HasRowLayout(48));
}

TEST(GraphicsTypes, FormatCodes) {
    EXPECT_EQ(PixelFormatBits(0x101e11), 30u);
    EXPECT_EQ(IsIndexedFormat(0x30803), 1u);
    EXPECT_EQ(IsIndexedFormat(0x61008), 0u);
    // Index in bits 0-7 follows the table order, with no index 12 or 15; only the three
    // INDEXED codes are indexed; the alpha flag is on every alpha format but RGB555.
    int indexed = 0;
    for (int i = 0; i < 24; ++i) {
        const PixelFormat f = kPixelFormats[i];
        const uint32_t index = f & 0xFF;
        EXPECT_EQ(index, static_cast<uint32_t>(i + 1 + (i >= 11) + (i >= 13))) << std::hex << f;
        indexed += IsIndexedFormat(f);
    }
    EXPECT_EQ(indexed, 3);
    EXPECT_EQ(PixelFormatBits(PIXFMT_BGRA64), 64u);
    EXPECT_EQ(PIXFMT_RGB555 & 0x40000, 0u);
    EXPECT_NE(PIXFMT_ARGB1555 & 0x40000, 0u);
}

TEST(GraphicsTypes, ArgbValueChannels) {
    const ArgbValue black;
    EXPECT_EQ(black.GetAlpha(), 255);
    EXPECT_EQ(black.GetRed(), 0);
    EXPECT_EQ(black.GetGreen(), 0);
    EXPECT_EQ(black.GetBlue(), 0);
    const ArgbValue c(0x80FF4020u);
    EXPECT_EQ(c.GetAlpha(), 0x80);
    EXPECT_EQ(c.GetRed(), 0xFF);
    EXPECT_EQ(c.GetGreen(), 0x40);
    EXPECT_EQ(c.GetBlue(), 0x20);
}

TEST(GraphicsTypes, RectanglesAndStops) {
    const IntRect r(FloatRect(-1.7f, 2.9f, 10.5f, 0.2f));
    EXPECT_EQ(r.X, -1);
    EXPECT_EQ(r.Y, 2);
    EXPECT_EQ(r.Width, 10);
    EXPECT_EQ(r.Height, 0);
    const IntRect copy(r);
    EXPECT_EQ(copy.Right(), 9);
    EXPECT_EQ(copy.Bottom(), 2);
    const FloatRect f;
    EXPECT_EQ(f.X + f.Y + f.Width + f.Height, 0.0f);
    EXPECT_FLOAT_EQ(FloatRect(1, 2, 3, 4).Right(), 4.0f);
    EXPECT_FLOAT_EQ(FloatRect(1, 2, 3, 4).Bottom(), 6.0f);
    const GradientStop stop;
    EXPECT_EQ(stop.Colour.Value, 0xFF000000u);
    EXPECT_EQ(stop.Position, 0.0f);
    const FloatPoint p(1.5f, -2.0f);
    EXPECT_EQ(p.X, 1.5f);
    EXPECT_EQ(p.Y, -2.0f);
}

TEST(GraphicsTypes, RightAndBottomDoNotOverflow) {
    const IntRect r(INT32_MAX, INT32_MAX - 1, 10, 5);
    EXPECT_EQ(r.Right(), int64_t{INT32_MAX} + 10);
    EXPECT_EQ(r.Bottom(), int64_t{INT32_MAX} + 4);
}

TEST(GraphicsTypes, FloatRectsThatCannotTruncate) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(FloatRectFitsInt(FloatRect(-2147483520.0f, 2147483520.0f, 0.5f, -0.9f)));
    EXPECT_FALSE(FloatRectFitsInt(FloatRect(nan, 0, 1, 1)));
    EXPECT_FALSE(FloatRectFitsInt(FloatRect(0, 0, 2147483648.0f, 1)));
    EXPECT_FALSE(FloatRectFitsInt(FloatRect(0, -3e9f, 1, 1)));
    EXPECT_FALSE(FloatRectFitsInt(FloatRect(0, 0, 1, std::numeric_limits<float>::infinity())));
    // The conversion itself stays defined for them.
    const IntRect r(FloatRect(nan, 3e10f, 4.5f, -1e20f));
    EXPECT_EQ(r.X, 0);
    EXPECT_EQ(r.Width, 4);
}

TEST(GraphicsTypes, LockedPixelsReleaseOnlyOwnedBuffers) {
    uint8_t callerBuffer[16] = {};
    {
        LockedPixels record;
        record.Scan0 = callerBuffer;
        record.Flags = LOCKED_PIXELS_LOCKED;
        record.ReleaseBuffer();
        EXPECT_EQ(record.Scan0, callerBuffer);
        EXPECT_EQ(record.Flags, LOCKED_PIXELS_LOCKED);
    } // destruction leaves the caller's buffer alone (ASan would report a bad free)

    LockedPixels owned;
    owned.Scan0 = static_cast<uint8_t*>(std::malloc(8));
    owned.Flags = LOCKED_PIXELS_OWNS_BUFFER | LOCKED_PIXELS_WRITE_BACK;
    owned.ReleaseBuffer();
    EXPECT_EQ(owned.Scan0, nullptr);
    EXPECT_EQ(owned.Flags, LOCKED_PIXELS_OWNS_BUFFER | LOCKED_PIXELS_WRITE_BACK);
    owned.ReleaseBuffer(); // nothing left to free

    owned.Width = 3;
    owned.X = 4;
    owned.Clear();
    EXPECT_EQ(owned.Width, 0u);
    EXPECT_EQ(owned.X, 0);
    EXPECT_EQ(owned.Flags, 0u);
}

TEST(GraphicsTypes, CopiesOfAnOwningRecordDoNotOwn) {
    LockedPixels owner;
    owner.Width = 2;
    owner.Scan0 = static_cast<uint8_t*>(std::malloc(8));
    owner.Flags = LOCKED_PIXELS_OWNS_BUFFER | LOCKED_PIXELS_LOCKED;
    {
        LockedPixels copy(owner);
        EXPECT_EQ(copy.Scan0, owner.Scan0);
        EXPECT_EQ(copy.Width, 2u);
        EXPECT_EQ(copy.Flags, LOCKED_PIXELS_LOCKED);
        LockedPixels assigned;
        assigned = owner;
        EXPECT_EQ(assigned.Flags, LOCKED_PIXELS_LOCKED);
    } // both copies gone: the buffer must still be alive
    owner.Scan0[7] = 1;

    LockedPixels moved(std::move(owner));
    EXPECT_EQ(moved.Flags & LOCKED_PIXELS_OWNS_BUFFER, LOCKED_PIXELS_OWNS_BUFFER);
    EXPECT_EQ(owner.Flags & LOCKED_PIXELS_OWNS_BUFFER, 0u);
    LockedPixels target;
    target = std::move(moved);
    EXPECT_EQ(target.Scan0[7], 1); // freed once, by target (LeakSanitizer checks that)
}

TEST(GraphicsTypes, StartUpConstants) {
    EXPECT_FLOAT_EQ(kPi, 3.14159265f);
    EXPECT_FLOAT_EQ(kTwoPi, 2 * kPi);
    EXPECT_FLOAT_EQ(kHalfPi, kPi / 2);
}

} // namespace
} // namespace Pixwork
