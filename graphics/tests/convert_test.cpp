// Pixel-format conversion, checked against AGG's own named row functors (called directly
// here), against the channel rules on every 16-bit value, and for its status rules.
#include "pixwork/convert.h"

#include "convert_internal.h"

#include <util/agg_color_conv.h>
#include <util/agg_color_conv_rgb16.h>
#include <util/agg_color_conv_rgb8.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace Pixwork {
namespace {

// A pixel buffer with its record; rows padded beyond the row stride.
struct Buffer {
    // The record spans the full width and height with the window starting at (x, y) inside it, so
    // x and y use up part of that width. Scan0 points into the bytes vector: a copied Buffer would
    // still point at the first one's storage, while a move keeps the pointer good because the
    // storage goes along.
    Buffer(PixelFormat format, uint32_t width, uint32_t height, int32_t x = 0, int32_t y = 0,
           uint32_t padding = 8) {
        record.PixelFormat = format;
        record.Width = width;
        record.Height = height;
        // The largest pixels take 8 bytes, so the stride depends on the width alone: 13 pixels
        // with the default padding give 13 * 8 + 8 = 112 bytes, whether a pixel has 1 byte or 8.
        record.Stride = static_cast<int32_t>(width * 8 + padding); // room for any format
        record.X = x;
        record.Y = y;
        // One row more than the height is allocated. It stays inside the vector, so a write past
        // the last row shows up when whole buffers are compared.
        bytes.assign(static_cast<size_t>(record.Stride) * (height + 1), 0);
        record.Scan0 = bytes.data();
    }
    // Fills the row padding and the spare row as well as the pixels, which makes a stray write
    // there very likely to change a byte.
    void Randomise(std::mt19937& random) {
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(random());
    }
    // Rows without gaps: the stride is the row's own bytes.
    void PackRows() {
        // Only the stride changes; the vector keeps its size, so the packed rows sit at its start
        // and the rest serves as a guard area. Pixel() reads the stride on each call, so offsets
        // taken before this call no longer fit.
        record.Stride = static_cast<int32_t>(record.Width * PixelBytes(record.PixelFormat));
    }
    uint8_t* Pixel(uint32_t row, uint32_t column) {
        // Row and column count from the window's corner, not from Scan0, since X and Y are added
        // here. Both must be non-negative in the record for the sum to be a usable offset, and the
        // format needs a whole number of bytes per pixel.
        return bytes.data() + static_cast<size_t>(record.Y + row) * record.Stride +
               static_cast<size_t>(record.X + column) * PixelBytes(record.PixelFormat);
    }
    std::vector<uint8_t> bytes;
    LockedPixels record;
};

using RowFn = void (*)(agg::int8u*, const agg::int8u*, unsigned);
// The unary plus turns the captureless lambda into a plain function pointer, so functors of
// different types fit one table. A template argument such as color_conv_same<2> also passes
// through, as long as it contains no comma.
#define AGG_ROW(F) (+[](agg::int8u* d, const agg::int8u* s, unsigned w) { agg::F()(d, s, w); })

// The formats are listed source first, but the row function takes the destination first, as AGG's
// functors do, and its last argument counts pixels, not bytes.
struct Pair {
    PixelFormat source, destination;
    RowFn row;
    const char* name;
};
// The same two tokens make the enum names and the text shown on failure, so PAIR(GRAY16, GRAY8,
// ...) reports as "GRAY16 to GRAY8". The functor is named separately and must match the formats by
// hand.
#define PAIR(S, D, F)                                                                              \
    { PIXFMT_##S, PIXFMT_##D, AGG_ROW(F), #S " to " #D }

// Every pair the converter accepts, with AGG's functor for its layouts.
const Pair kPairs[] = {
    PAIR(GRAY16, GRAY8, color_conv_gray16_to_gray8),
    PAIR(RGB24, GRAY8, color_conv_rgb24_to_gray8),
    PAIR(BGR24, GRAY8, color_conv_bgr24_to_gray8),
    PAIR(RGB24, GRAY16, color_conv_rgb24_to_gray16),
    PAIR(BGR24, GRAY16, color_conv_bgr24_to_gray16),
    PAIR(RGB565, RGB555, color_conv_rgb565_to_rgb555),
    PAIR(RGB24, RGB555, color_conv_rgb24_to_rgb555),
    PAIR(BGR24, RGB555, color_conv_bgr24_to_rgb555),
    PAIR(ARGB32, RGB555, color_conv_argb32_to_rgb555),
    PAIR(RGBA32, RGB555, color_conv_rgba32_to_rgb555),
    PAIR(BGRA32, RGB555, color_conv_bgra32_to_rgb555),
    PAIR(ABGR32, RGB555, color_conv_abgr32_to_rgb555),
    PAIR(RGB555, RGB565, color_conv_rgb555_to_rgb565),
    PAIR(RGB24, RGB565, color_conv_rgb24_to_rgb565),
    PAIR(BGR24, RGB565, color_conv_bgr24_to_rgb565),
    PAIR(ARGB32, RGB565, color_conv_argb32_to_rgb565),
    PAIR(RGBA32, RGB565, color_conv_rgba32_to_rgb565),
    PAIR(BGRA32, RGB565, color_conv_bgra32_to_rgb565),
    PAIR(ABGR32, RGB565, color_conv_abgr32_to_rgb565),
    PAIR(RGB555, RGB24, color_conv_rgb555_to_rgb24),
    PAIR(RGB565, RGB24, color_conv_rgb565_to_rgb24),
    PAIR(BGR24, RGB24, color_conv_bgr24_to_rgb24),
    PAIR(R11G11B10, RGB24, color_conv_rgbBBA_to_rgb24),
    PAIR(R10G10B10, RGB24, color_conv_rgbAAA_to_rgb24),
    PAIR(B10G10R10, RGB24, color_conv_bgrAAA_to_rgb24),
    PAIR(B10G11R11, RGB24, color_conv_bgrABB_to_rgb24),
    PAIR(ARGB32, RGB24, color_conv_argb32_to_rgb24),
    PAIR(RGBA32, RGB24, color_conv_rgba32_to_rgb24),
    PAIR(BGRA32, RGB24, color_conv_bgra32_to_rgb24),
    PAIR(ABGR32, RGB24, color_conv_abgr32_to_rgb24),
    PAIR(RGB48, RGB24, color_conv_rgb48_to_rgb24),
    PAIR(BGR48, RGB24, color_conv_bgr48_to_rgb24),
    PAIR(RGB555, BGR24, color_conv_rgb555_to_bgr24),
    PAIR(RGB565, BGR24, color_conv_rgb565_to_bgr24),
    PAIR(R11G11B10, BGR24, color_conv_rgbBBA_to_bgr24),
    PAIR(R10G10B10, BGR24, color_conv_rgbAAA_to_bgr24),
    PAIR(B10G10R10, BGR24, color_conv_bgrAAA_to_bgr24),
    PAIR(B10G11R11, BGR24, color_conv_bgrABB_to_bgr24),
    PAIR(ARGB32, BGR24, color_conv_argb32_to_bgr24),
    PAIR(RGBA32, BGR24, color_conv_rgba32_to_bgr24),
    PAIR(BGRA32, BGR24, color_conv_bgra32_to_bgr24),
    PAIR(ABGR32, BGR24, color_conv_abgr32_to_bgr24),
    PAIR(RGB48, BGR24, color_conv_rgb48_to_bgr24),
    PAIR(BGR48, BGR24, color_conv_bgr48_to_bgr24),
    PAIR(RGB555, ARGB32, color_conv_rgb555_to_argb32),
    PAIR(RGB565, ARGB32, color_conv_rgb565_to_argb32),
    PAIR(RGB24, ARGB32, color_conv_rgb24_to_argb32),
    PAIR(BGR24, ARGB32, color_conv_bgr24_to_argb32),
    PAIR(RGBA32, ARGB32, color_conv_rgba32_to_argb32),
    PAIR(BGRA32, ARGB32, color_conv_bgra32_to_argb32),
    PAIR(ABGR32, ARGB32, color_conv_abgr32_to_argb32),
    PAIR(ARGB64, ARGB32, color_conv_argb64_to_argb32),
    PAIR(RGBA64, ARGB32, color_conv_rgba64_to_argb32),
    PAIR(ABGR64, ARGB32, color_conv_abgr64_to_argb32),
    PAIR(BGRA64, ARGB32, color_conv_bgra64_to_argb32),
    PAIR(RGB555, RGBA32, color_conv_rgb555_to_rgba32),
    PAIR(RGB565, RGBA32, color_conv_rgb565_to_rgba32),
    PAIR(RGB24, RGBA32, color_conv_rgb24_to_rgba32),
    PAIR(BGR24, RGBA32, color_conv_bgr24_to_rgba32),
    PAIR(ARGB32, RGBA32, color_conv_argb32_to_rgba32),
    PAIR(BGRA32, RGBA32, color_conv_bgra32_to_rgba32),
    PAIR(ABGR32, RGBA32, color_conv_abgr32_to_rgba32),
    PAIR(ARGB64, RGBA32, color_conv_argb64_to_rgba32),
    PAIR(RGBA64, RGBA32, color_conv_rgba64_to_rgba32),
    PAIR(ABGR64, RGBA32, color_conv_abgr64_to_rgba32),
    PAIR(BGRA64, RGBA32, color_conv_bgra64_to_rgba32),
    PAIR(RGB555, BGRA32, color_conv_rgb555_to_bgra32),
    PAIR(RGB565, BGRA32, color_conv_rgb565_to_bgra32),
    PAIR(RGB24, BGRA32, color_conv_rgb24_to_bgra32),
    PAIR(BGR24, BGRA32, color_conv_bgr24_to_bgra32),
    PAIR(ARGB32, BGRA32, color_conv_argb32_to_bgra32),
    PAIR(RGBA32, BGRA32, color_conv_rgba32_to_bgra32),
    PAIR(ABGR32, BGRA32, color_conv_abgr32_to_bgra32),
    PAIR(ARGB64, BGRA32, color_conv_argb64_to_bgra32),
    PAIR(RGBA64, BGRA32, color_conv_rgba64_to_bgra32),
    PAIR(ABGR64, BGRA32, color_conv_abgr64_to_bgra32),
    PAIR(BGRA64, BGRA32, color_conv_bgra64_to_bgra32),
    PAIR(RGB555, ABGR32, color_conv_rgb555_to_abgr32),
    PAIR(RGB565, ABGR32, color_conv_rgb565_to_abgr32),
    PAIR(RGB24, ABGR32, color_conv_rgb24_to_abgr32),
    PAIR(BGR24, ABGR32, color_conv_bgr24_to_abgr32),
    PAIR(ARGB32, ABGR32, color_conv_argb32_to_abgr32),
    PAIR(RGBA32, ABGR32, color_conv_rgba32_to_abgr32),
    PAIR(BGRA32, ABGR32, color_conv_bgra32_to_abgr32),
    PAIR(ARGB64, ABGR32, color_conv_argb64_to_abgr32),
    PAIR(RGBA64, ABGR32, color_conv_rgba64_to_abgr32),
    PAIR(ABGR64, ABGR32, color_conv_abgr64_to_abgr32),
    PAIR(BGRA64, ABGR32, color_conv_bgra64_to_abgr32),
    PAIR(RGB24, RGB48, color_conv_rgb24_to_rgb48),
    PAIR(BGR24, RGB48, color_conv_bgr24_to_rgb48),
    PAIR(RGB24, BGR48, color_conv_rgb24_to_bgr48),
    PAIR(BGR24, BGR48, color_conv_bgr24_to_bgr48),
    PAIR(RGB24, ARGB64, color_conv_rgb24_to_argb64),
    PAIR(BGR24, ARGB64, color_conv_bgr24_to_argb64),
    PAIR(RGB24, RGBA64, color_conv_rgb24_to_rgba64),
    PAIR(BGR24, RGBA64, color_conv_bgr24_to_rgba64),
    PAIR(RGB24, ABGR64, color_conv_rgb24_to_abgr64),
    PAIR(BGR24, ABGR64, color_conv_bgr24_to_abgr64),
    PAIR(RGB24, BGRA64, color_conv_rgb24_to_bgra64),
    PAIR(BGR24, BGRA64, color_conv_bgr24_to_bgra64),
};

// Converts the window through the library and through AGG's functor on a copy of the
// same destination, and compares the whole destination buffers.
void CheckAgainstAgg(const Pair& pair, Buffer& source, Buffer& destination, uint32_t width,
                     uint32_t height) {
    // The expectation starts from the destination's present bytes, so everything outside the
    // window must come through unchanged. It has to be taken before ConvertPixels runs.
    std::vector<uint8_t> expected = destination.bytes;
    for (uint32_t i = 0; i < height; ++i) {
        // Pixel() points into the real destination; taking the offset from its start lets the same
        // position be used in the copy.
        const size_t offset = destination.Pixel(i, 0) - destination.bytes.data();
        pair.row(expected.data() + offset, source.Pixel(i, 0), width);
    }
    // The library works out the window from the records, while width and height here come from the
    // caller; the two must agree or the comparison fails. A failed ASSERT leaves only this helper,
    // so the calling loop goes on with its next pair.
    ASSERT_EQ(ConvertPixels(&source.record, &destination.record), PIXWORK_OK) << pair.name;
    EXPECT_EQ(destination.bytes, expected) << pair.name;
}

// The same for width x height pixels into as many, the rows without gaps on both sides (the
// library converts them as one long row).
void CheckPackedAgainstAgg(const Pair& pair, uint32_t width, uint32_t height,
                           std::mt19937& random) {
    // Both records start at (0, 0) and have equal sizes, which is needed for the window to cover
    // whole rows and leave no gap between them.
    Buffer source(pair.source, width, height);
    Buffer destination(pair.destination, width, height);
    for (Buffer* b : {&source, &destination}) {
        // The strides must be packed before CheckAgainstAgg, which uses them to place AGG's rows.
        b->PackRows();
        b->Randomise(random);
    }
    CheckAgainstAgg(pair, source, destination, width, height);
}

TEST(GraphicsConvert, EveryAcceptedPairMatchesAggOnRandomPixels) {
    // The seed is fixed, so each run of the test sees the same bytes and a failure can be
    // repeated.
    std::mt19937 random(20261219);
    for (const Pair& pair : kPairs) {
        // The window offset in the source: a 13 x 5 source at (2, 1) into an 11 x 4
        // destination.
        Buffer source(pair.source, 13, 5, 2, 1);
        // The window is the smaller width by the smaller height: 13 and 11 give 11, 5 and 4 give
        // 4. In the source it then ends exactly at the edges, 2 + 11 = 13 and 1 + 4 = 5.
        Buffer destination(pair.destination, 11, 4);
        source.Randomise(random);
        destination.Randomise(random);
        source.record.Width = 13;
        CheckAgainstAgg(pair, source, destination, 11, 4);

        // The window offset in the destination: 9 x 3 into 12 x 6 at (3, 2).
        Buffer small(pair.source, 9, 3);
        // Here the source sets the window size: 9 x 3, ending at column 3 + 9 = 12 and row 2 + 3 =
        // 5 of the 12 x 6 destination, so one row of the record below it must stay untouched, as
        // must the two rows above.
        Buffer wide(pair.destination, 12, 6, 3, 2);
        small.Randomise(random);
        wide.Randomise(random);
        CheckAgainstAgg(pair, small, wide, 9, 3);

        // Rows without gaps on both sides: 8 x 3 into 8 x 3.
        CheckPackedAgainstAgg(pair, 8, 3, random);
    }
}

// Lowers the bytes of one row call for a test, so that splitting runs on small buffers.
struct RowLimit {
    // The limit lives outside this object and would carry over into later tests. The destructor
    // passes 0 on leaving the scope, which also happens when an ASSERT returns early from the
    // test.
    explicit RowLimit(uint64_t bytes) { detail::SetRowBytesLimit(bytes); }
    ~RowLimit() { detail::SetRowBytesLimit(0); }
};

// Rows and gap-free windows longer than a row call may be are split into several calls and
// still give AGG's bytes: conversions in address order, same-format moves within one buffer
// (onto a later or an earlier address) as memmove gives them.
TEST(GraphicsConvert, RowsPastTheRowLimitConvertWhole) {
    std::mt19937 random(41);
    // Limits 1 and 5 are smaller than some pixels, so a call must still move at least one whole
    // pixel or the conversion would not advance. 16 is no multiple of 3 or 6, which checks that a
    // split falls between pixels; 24 divides evenly by each pixel size from 1 to 8 bytes used
    // here.
    for (uint64_t limit : {1u, 5u, 16u, 24u, 100u}) {
        RowLimit guard(limit);
        for (const Pair& pair : kPairs) {
            // A source 30 wide at X = 1 leaves just the 29 pixels of the destination. At 3 bytes a
            // pixel that is 87 bytes, above each limit but 100, and the record offset must hold in
            // every piece.
            Buffer source(pair.source, 30, 2, 1, 0);
            Buffer destination(pair.destination, 29, 2);
            source.Randomise(random);
            destination.Randomise(random);
            CheckAgainstAgg(pair, source, destination, 29, 2);

            // Taken as one run, 13 x 3 pixels of 3 bytes make 117 bytes and pass even the limit of
            // 100, although a single row has only 39.
            CheckPackedAgainstAgg(pair, 13, 3, random);
        }
        // One format for each pixel size: 1, 2, 3, 4, 6 and 8 bytes.
        for (PixelFormat format : {PIXFMT_GRAY8, PIXFMT_RGB565, PIXFMT_RGB24, PIXFMT_ARGB32,
                                   PIXFMT_RGB48, PIXFMT_ARGB64}) {
            const uint32_t bytes = PixelBytes(format);
            for (uint32_t height : {1u, 3u})
                for (int shift : {-5, -1, 0, 1, 5}) {
                    const uint32_t width = 37;
                    const size_t run = size_t{width} * height * bytes;
                    // The run starts 8 pixels in and has 8 pixels after it, so a shift of up to 5
                    // pixels either way stays inside the vector and leaves guard bytes on both
                    // sides.
                    std::vector<uint8_t> buffer(run + 16 * bytes);
                    for (uint8_t& b : buffer)
                        b = static_cast<uint8_t>(random());
                    std::vector<uint8_t> expected = buffer;
                    // The cast keeps the product signed. With an unsigned factor, -5 * 4 would
                    // become 4294967276 and, where ptrdiff_t has 64 bits, the target would land
                    // far outside the buffer instead of 20 bytes earlier.
                    const ptrdiff_t from = 8 * bytes, to = from + shift * int32_t(bytes);
                    // The expected result comes from one memmove over the whole run, made on a
                    // copy before the call. A split move to a later address has to begin with its
                    // last piece: with shift 1, a first piece moved first would overwrite source
                    // bytes that the next piece still needs.
                    std::memmove(expected.data() + to, expected.data() + from, run);
                    LockedPixels source, destination;
                    source.PixelFormat = destination.PixelFormat = format;
                    source.Width = destination.Width = width;
                    source.Height = destination.Height = height;
                    // The stride equals the row's bytes, so with height 3 the move is one run of
                    // 111 pixels, and overlap reaches across row ends as well.
                    source.Stride = destination.Stride = static_cast<int32_t>(width * bytes);
                    source.Scan0 = buffer.data() + from;
                    // Source and destination share one buffer, so the comparison below covers the
                    // moved run, what remains of the source and the margins together.
                    destination.Scan0 = buffer.data() + to;
                    ASSERT_EQ(ConvertPixels(&source, &destination), PIXWORK_OK);
                    ASSERT_EQ(buffer, expected)
                        << std::hex << format << std::dec << " limit " << limit << " height "
                        << height << " shift " << shift;
                }
        }
    }
}

TEST(GraphicsConvert, SameFormatCopiesEachPixelSize) {
    std::mt19937 random(7);
    for (PixelFormat format : kPixelFormats) {
        const uint32_t bytes = PixelBytes(format);
        // The expectation is counted in whole bytes, so formats without a byte size are left out.
        // The status table covers them: INDEXED1 and INDEXED4 are refused with 6 even onto
        // themselves.
        if (bytes == 0)
            continue;
        // The window is 6 x 3, at X = 1 in the source and at Y = 1 in the destination, so mixing
        // up the two records' offsets would change the result.
        Buffer source(format, 7, 3, 1, 0);
        Buffer destination(format, 6, 4, 0, 1);
        source.Randomise(random);
        destination.Randomise(random);
        std::vector<uint8_t> expected = destination.bytes;
        for (uint32_t i = 0; i < 3; ++i)
            std::memcpy(expected.data() + (destination.Pixel(i, 0) - destination.bytes.data()),
                        source.Pixel(i, 0), 6 * bytes);
        EXPECT_EQ(ConvertPixels(&source.record, &destination.record), PIXWORK_OK) << format;
        EXPECT_EQ(destination.bytes, expected) << std::hex << format;
    }
    // The two 30-bit formats copy whole 32-bit words.
    Buffer a(PIXFMT_R10G10B10, 2, 1);
    Buffer b(PIXFMT_R10G10B10, 2, 1);
    const uint32_t words[2] = {0x3FFFFFFF, 0x12345678};
    std::memcpy(a.bytes.data(), words, 8);
    // Calls the copy routine directly, without the choice that ConvertPixels makes from the
    // formats.
    EXPECT_EQ(CopySameFormat(&a.record, &b.record), PIXWORK_OK);
    EXPECT_EQ(std::memcmp(b.bytes.data(), words, 8), 0);
}

// Rows: source format; columns: destination format; both in the order of kPixelFormats
// (INDEXED1 INDEXED4 INDEXED8 GRAY8 GRAY16 RGB555 RGB565 ARGB1555 RGB24 R11G11B10 ARGB32
// RGB48 ARGB64 BGR24 R10G10B10 B10G10R10 B10G11R11 RGBA32 BGRA32 ABGR32 BGR48 RGBA64
// ABGR64 BGRA64).
const char* const kStatusTable[24] = {
    "666222262122221112222222", // INDEXED1
    "666222262122221112222222", // INDEXED4
    "660222262122221112222222", // INDEXED8
    "666022262122221112222222", // GRAY8
    "666002262122221112222222", // GRAY16
    "666220060102201110002222", // RGB555
    "666220060102201110002222", // RGB565
    "666222202122221112222222", // ARGB1555
    "666000060100021110000000", // RGB24
    "666222260022201112222222", // R11G11B10
    "666220060102201110002222", // ARGB32
    "666222260120201112222222", // RGB48
    "666222262102021110002222", // ARGB64
    "666000060100001110000000", // BGR24
    "666222260122200112222222", // R10G10B10
    "666222260122201012222222", // B10G10R10
    "666222260122201102222222", // B10G11R11
    "666220060102201110002222", // RGBA32
    "666220060102201110002222", // BGRA32
    "666220060102201110002222", // ABGR32
    "666222260122201112220222", // BGR48
    "666222262102221110002022", // RGBA64
    "666222262102221110002202", // ABGR64
    "666222262102221110002220", // BGRA64
};

// Gives the row or column of a format in the status table, or -1 if it is not listed. The test
// below uses the result as an index unchecked, so each format in kPairs must also be in
// kPixelFormats.
int FormatIndex(PixelFormat format) {
    for (int i = 0; i < 24; ++i)
        if (kPixelFormats[i] == format)
            return i;
    return -1;
}

TEST(GraphicsConvert, PairListAndStatusTableAgree) {
    // Counts the zeros off the diagonal, because same-format copies are not in kPairs. Equal
    // counts together with a zero for each listed pair mean that the list and the table hold the
    // same pairs, provided kPairs has no duplicates.
    int accepted = 0;
    for (int s = 0; s < 24; ++s)
        for (int d = 0; d < 24; ++d)
            accepted += s != d && kStatusTable[s][d] == '0';
    EXPECT_EQ(accepted, static_cast<int>(sizeof kPairs / sizeof kPairs[0]));
    for (const Pair& pair : kPairs)
        EXPECT_EQ(kStatusTable[FormatIndex(pair.source)][FormatIndex(pair.destination)], '0')
            << pair.name;
}

TEST(GraphicsConvert, StatusOfEveryPair) {
    // Off the diagonal, the destination decides which refusal is given: 6 for the indexed formats
    // and ARGB1555, 1 for the four packed 10- and 11-bit formats, and 2 for a destination that has
    // conversions but not from this source.
    for (int s = 0; s < 24; ++s) {
        for (int d = 0; d < 24; ++d) {
            Buffer source(kPixelFormats[s], 3, 2);
            Buffer destination(kPixelFormats[d], 3, 2);
            // The source bytes are all zero, so filling the destination with another value makes
            // any written pixel visible.
            for (uint8_t& b : destination.bytes)
                b = 0xA5;
            const std::vector<uint8_t> before = destination.bytes;
            // The digits are the status values themselves. Row RGB24 reads '0' under ARGB32, '2'
            // under BGR24 and '1' under R10G10B10, so renumbering the status constants would mean
            // rewriting the table.
            const PixStatus expected = kStatusTable[s][d] - '0';
            EXPECT_EQ(ConvertPixels(&source.record, &destination.record), expected)
                << std::hex << kPixelFormats[s] << " to " << kPixelFormats[d];
            if (expected != PIXWORK_OK) {
                EXPECT_EQ(destination.bytes, before) << "a refused pair wrote pixels";
            }
        }
    }
}

// Reads the word in the machine's byte order, as AllWords stores it, and through memcpy, so the
// byte position needs no alignment.
uint16_t Word(const Buffer& b, size_t index) {
    uint16_t v;
    std::memcpy(&v, b.bytes.data() + 2 * index, 2);
    return v;
}

// All 65,536 words of a 16-bit source, as one row.
Buffer AllWords(PixelFormat format) {
    Buffer b(format, 65536, 1, 0, 0, 0);
    // The counter is wider than the words: a 16-bit one would wrap from 65535 to 0 and the loop
    // would not end.
    for (uint32_t v = 0; v < 65536; ++v) {
        const uint16_t w = static_cast<uint16_t>(v);
        std::memcpy(b.bytes.data() + 2 * v, &w, 2);
    }
    // Scan0 is still right in the caller's object, since the vector's storage is either built in
    // place or moved, not copied.
    return b;
}

TEST(GraphicsConvert, SixteenBitRulesForEveryValue) {
    // Pixel number v holds the word v, so the position in each result names its input: byte 2 * v,
    // 3 * v or 4 * v, depending on the destination's pixel size.
    Buffer from555 = AllWords(PIXFMT_RGB555);
    Buffer from565 = AllWords(PIXFMT_RGB565);

    Buffer to565(PIXFMT_RGB565, 65536, 1, 0, 0, 0);
    ASSERT_EQ(ConvertPixels(&from555.record, &to565.record), PIXWORK_OK);
    Buffer to555(PIXFMT_RGB555, 65536, 1, 0, 0, 0);
    ASSERT_EQ(ConvertPixels(&from565.record, &to555.record), PIXWORK_OK);
    Buffer argbFrom555(PIXFMT_ARGB32, 65536, 1, 0, 0, 0);
    ASSERT_EQ(ConvertPixels(&from555.record, &argbFrom555.record), PIXWORK_OK);
    Buffer rgbaFrom565(PIXFMT_RGBA32, 65536, 1, 0, 0, 0);
    ASSERT_EQ(ConvertPixels(&from565.record, &rgbaFrom565.record), PIXWORK_OK);
    Buffer bgrFrom555(PIXFMT_BGR24, 65536, 1, 0, 0, 0);
    ASSERT_EQ(ConvertPixels(&from555.record, &bgrFrom555.record), PIXWORK_OK);
    Buffer rgbFrom565(PIXFMT_RGB24, 65536, 1, 0, 0, 0);
    ASSERT_EQ(ConvertPixels(&from565.record, &rgbFrom565.record), PIXWORK_OK);

    // Stops after ten wrong values, so a broken rule does not print 65,536 failures.
    int wrong = 0;
    for (uint32_t v = 0; v < 65536 && wrong < 10; ++v) {
        // Each field is moved to the top of its byte and the low bits stay 0. For 555, 0x7FFF
        // gives 248 in all three channels; for 565, 0xFFFF gives 248, 252 and 248, green having
        // six bits.
        const uint32_t r5 = (v >> 7) & 0xF8, g5 = (v >> 2) & 0xF8, b5 = (v << 3) & 0xF8;
        const uint32_t r6 = (v >> 8) & 0xF8, g6 = (v >> 3) & 0xFC, b6 = (v << 3) & 0xF8;
        const uint8_t* argb = argbFrom555.bytes.data() + 4 * v;
        const uint8_t* rgba = rgbaFrom565.bytes.data() + 4 * v;
        const uint8_t* bgr = bgrFrom555.bytes.data() + 3 * v;
        const uint8_t* rgb = rgbFrom565.bytes.data() + 3 * v;
        // From 555 to 565, red and green move up one bit, the new lowest green bit is 0 and bit 15
        // drops out: 0x7FFF becomes 0xFFDF. The other way, green loses its lowest bit and bit 15
        // is cleared: 0xFFFF becomes 0x7FFF. Blue stays in place in both.
        const bool ok = Word(to565, v) == (((v << 1) & 0xFFC0) | (v & 0x1F)) &&
                        Word(to555, v) == (((v >> 1) & 0x7FE0) | (v & 0x1F)) &&
                        argb[0] == ((v & 0x8000) ? 255 : 0) && argb[1] == r5 && argb[2] == g5 &&
                        argb[3] == b5 && rgba[0] == r6 && rgba[1] == g6 && rgba[2] == b6 &&
                        rgba[3] == 255 && bgr[0] == b5 && bgr[1] == g5 && bgr[2] == r5 &&
                        rgb[0] == r6 && rgb[1] == g6 && rgb[2] == b6;
        if (!ok) {
            ++wrong;
            ADD_FAILURE() << "16-bit value " << std::hex << v;
        }
    }

    // Back into 16 bits from the expanded pixels gives every word again (the 555 alpha bit
    // travels through the top bit of A; 24-bit sources give bit 15 = 0).
    Buffer back555(PIXFMT_RGB555, 65536, 1, 0, 0, 0);
    ASSERT_EQ(ConvertPixels(&argbFrom555.record, &back555.record), PIXWORK_OK);
    Buffer back565(PIXFMT_RGB565, 65536, 1, 0, 0, 0);
    ASSERT_EQ(ConvertPixels(&rgbaFrom565.record, &back565.record), PIXWORK_OK);
    Buffer back555From24(PIXFMT_RGB555, 65536, 1, 0, 0, 0);
    ASSERT_EQ(ConvertPixels(&bgrFrom555.record, &back555From24.record), PIXWORK_OK);
    Buffer back565From24(PIXFMT_RGB565, 65536, 1, 0, 0, 0);
    ASSERT_EQ(ConvertPixels(&rgbFrom565.record, &back565From24.record), PIXWORK_OK);
    for (uint32_t v = 0; v < 65536; ++v) {
        // The results that went through 32 bits, and 565 through 24 bits, must match in full. 555
        // through 24 bits has nowhere to keep bit 15, so 0x8001 comes back as 0x0001, hence the
        // mask.
        if (Word(back555, v) != v || Word(back565, v) != v || Word(back565From24, v) != v ||
            Word(back555From24, v) != (v & 0x7FFF)) {
            ADD_FAILURE() << "round trip of " << std::hex << v;
            break;
        }
    }
}

// One pixel of `source` bytes converted into a one-pixel destination.
std::vector<uint8_t> ConvertOne(PixelFormat from, const std::vector<uint8_t>& pixel, PixelFormat to,
                                PixStatus* status = nullptr) {
    // A 1 x 1 buffer has a stride of 16 and one spare row, 32 bytes in all, which is the most that
    // `pixel` may hold.
    Buffer source(from, 1, 1);
    std::memcpy(source.bytes.data(), pixel.data(), pixel.size());
    Buffer destination(to, 1, 1);
    const PixStatus s = ConvertPixels(&source.record, &destination.record);
    if (status != nullptr)
        *status = s;
    // The bytes are returned whatever the status was. After a refusal that wrote nothing they are
    // the zeros the buffer began with, so callers expecting a refusal look at the status instead.
    return std::vector<uint8_t>(destination.bytes.begin(),
                                destination.bytes.begin() + PixelBytes(to));
}

// Lays words out in the machine's own byte order, so the expected values can be written as numbers
// and not as byte pairs.
std::vector<uint8_t> WordBytes(std::initializer_list<uint16_t> words) {
    std::vector<uint8_t> out;
    for (uint16_t w : words) {
        uint8_t b[2];
        std::memcpy(b, &w, 2);
        out.insert(out.end(), b, b + 2);
    }
    return out;
}

std::vector<uint8_t> U32Bytes(uint32_t v) {
    std::vector<uint8_t> out(4);
    std::memcpy(out.data(), &v, 4);
    return out;
}

TEST(GraphicsConvert, ChannelRuleValues) {
    using V = std::vector<uint8_t>;
    // The weights for red, green and blue are 77, 150 and 29, which add up to 256, so white stays
    // 255. Red alone gives 255 * 77 >> 8 = 76 and blue alone 255 * 29 >> 8 = 28; the same three
    // bytes read as BGR therefore give 28 instead of 76.
    EXPECT_EQ(ConvertOne(PIXFMT_RGB24, {255, 255, 255}, PIXFMT_GRAY8), V{255});
    EXPECT_EQ(ConvertOne(PIXFMT_RGB24, {255, 0, 0}, PIXFMT_GRAY8), V{76});
    EXPECT_EQ(ConvertOne(PIXFMT_RGB24, {0, 0, 255}, PIXFMT_GRAY8), V{28});
    EXPECT_EQ(ConvertOne(PIXFMT_BGR24, {255, 0, 0}, PIXFMT_GRAY8), V{28});
    // The 16-bit gray keeps the weighted sum without the shift, so white is 255 * 256 = 65280 and
    // not 65535.
    EXPECT_EQ(ConvertOne(PIXFMT_RGB24, {255, 255, 255}, PIXFMT_GRAY16), WordBytes({65280}));
    EXPECT_EQ(ConvertOne(PIXFMT_GRAY16, WordBytes({0xABCD}), PIXFMT_GRAY8), V{0xAB});
    // Expanded fields are not stretched to the full range: white in 565 becomes 248, 252, 248, and
    // only the added alpha is 255.
    EXPECT_EQ(ConvertOne(PIXFMT_RGB565, WordBytes({0xFFFF}), PIXFMT_ARGB32),
              (V{255, 248, 252, 248}));
    // Bit 15 of a 555 word turns into an alpha of 255 or 0. A black word with the bit set is
    // opaque, and a white word without it is fully transparent.
    EXPECT_EQ(ConvertOne(PIXFMT_RGB555, WordBytes({0x8000}), PIXFMT_RGBA32), (V{0, 0, 0, 255}));
    EXPECT_EQ(ConvertOne(PIXFMT_RGB555, WordBytes({0x7FFF}), PIXFMT_RGBA32), (V{248, 248, 248, 0}));
    // Widening to 16 bits repeats the byte, 128 = 0x80 becoming 0x8080, so 255 reaches 0xFFFF. The
    // added alpha is 0xFFFF and comes first in ARGB64.
    EXPECT_EQ(ConvertOne(PIXFMT_RGB24, {255, 128, 0}, PIXFMT_ARGB64),
              WordBytes({0xFFFF, 0xFFFF, 0x8080, 0}));
    EXPECT_EQ(ConvertOne(PIXFMT_BGR24, {1, 2, 3}, PIXFMT_RGB48),
              WordBytes({0x0303, 0x0202, 0x0101}));
    EXPECT_EQ(ConvertOne(PIXFMT_RGB24, {1, 2, 3}, PIXFMT_BGR48),
              WordBytes({0x0303, 0x0202, 0x0101}));
    // The alpha of 9 is dropped, not blended into the colours.
    EXPECT_EQ(ConvertOne(PIXFMT_ARGB32, {9, 1, 2, 3}, PIXFMT_BGR24), (V{3, 2, 1}));
    EXPECT_EQ(ConvertOne(PIXFMT_BGR24, {3, 2, 1}, PIXFMT_RGB24), (V{1, 2, 3}));
    EXPECT_EQ(ConvertOne(PIXFMT_RGB24, {1, 2, 3}, PIXFMT_ABGR32), (V{255, 3, 2, 1}));
    // Narrowing keeps the high byte of each word. The low bytes 0x11, 0x22, 0x33 and 0x44 differ
    // from the high ones, so taking the wrong half would show.
    EXPECT_EQ(ConvertOne(PIXFMT_BGRA64, WordBytes({0x0311, 0x0222, 0x0133, 0x0444}), PIXFMT_RGBA32),
              (V{1, 2, 3, 4}));
    // Into 555 from 32 bits: bit 15 is the top bit of A; from 24 bits it is 0.
    EXPECT_EQ(ConvertOne(PIXFMT_RGBA32, {0xF8, 0, 0x08, 0x80}, PIXFMT_RGB555), WordBytes({0xFC01}));
    EXPECT_EQ(ConvertOne(PIXFMT_RGB24, {0xF8, 0, 0x08}, PIXFMT_RGB555), WordBytes({0x7C01}));
    // Red 0xF8 gives 0xF800, green 0x04 gives 1 << 5 = 0x20 and blue 0x08 gives 1, together
    // 0xF821. The alpha of 0xFF leaves no trace.
    EXPECT_EQ(ConvertOne(PIXFMT_ABGR32, {0xFF, 0x08, 0x04, 0xF8}, PIXFMT_RGB565),
              WordBytes({0xF821}));
    // Packed 10- and 11-bit sources: the top 8 bits of each field.
    const uint32_t rgb101010 = (0x2A5u << 20) | (0x15Au << 10) | 0x3C3u;
    // The first colour in the format's name lies in the highest field. Red is thus 0x2A5 >> 2 =
    // 0xA9, followed by 0x56 and 0xF0.
    EXPECT_EQ(ConvertOne(PIXFMT_R10G10B10, U32Bytes(rgb101010), PIXFMT_RGB24),
              (V{0x2A5 >> 2, 0x15A >> 2, 0x3C3 >> 2}));
    // The same word read as B10G10R10 has blue in the high field, so red and blue change places in
    // the result.
    EXPECT_EQ(ConvertOne(PIXFMT_B10G10R10, U32Bytes(rgb101010), PIXFMT_RGB24),
              (V{0x3C3 >> 2, 0x15A >> 2, 0x2A5 >> 2}));
    // The fields begin at bits 21, 10 and 0. The 11-bit ones lose three bits and the 10-bit one
    // two: 0x5A5 >> 3 = 0xB4, 0x3C3 >> 3 = 0x78 and 0x2F0 >> 2 = 0xBC.
    const uint32_t rgb111110 = (0x5A5u << 21) | (0x3C3u << 10) | 0x2F0u;
    EXPECT_EQ(ConvertOne(PIXFMT_R11G11B10, U32Bytes(rgb111110), PIXFMT_BGR24),
              (V{0x2F0 >> 2, 0x3C3 >> 3, 0x5A5 >> 3}));
    // Blue has ten bits here and starts at bit 22, so green starts at bit 11, one higher than in
    // R11G11B10.
    const uint32_t bgr101111 = (0x2F0u << 22) | (0x3C3u << 11) | 0x5A5u;
    EXPECT_EQ(ConvertOne(PIXFMT_B10G11R11, U32Bytes(bgr101111), PIXFMT_RGB24),
              (V{0x5A5 >> 3, 0x3C3 >> 3, 0x2F0 >> 2}));
}

TEST(GraphicsConvert, RefusedPairsAndDestinations) {
    PixStatus status = 0;
    // Acceptance has a direction: BGR24 to RGB24 is converted, while RGB24 to BGR24 is refused.
    ConvertOne(PIXFMT_RGB24, {1, 2, 3}, PIXFMT_BGR24, &status);
    EXPECT_EQ(status, PIXWORK_INVALID_ARGUMENT);
    ConvertOne(PIXFMT_GRAY8, {1}, PIXFMT_RGB24, &status);
    EXPECT_EQ(status, PIXWORK_INVALID_ARGUMENT);
    ConvertOne(PIXFMT_RGB24, {1, 2, 3}, PIXFMT_R10G10B10, &status);
    EXPECT_EQ(status, PIXWORK_FAILED);
    // A value that names no listed format gets the same status as a packed destination.
    ConvertOne(PIXFMT_RGB24, {1, 2, 3}, 0x123456, &status);
    EXPECT_EQ(status, PIXWORK_FAILED);
    ConvertOne(PIXFMT_GRAY8, {1}, PIXFMT_INDEXED8, &status);
    EXPECT_EQ(status, PIXWORK_NOT_SUPPORTED);
    // Palette indexes are copied as they are when both sides are INDEXED8, although any other
    // source into INDEXED8 is refused.
    EXPECT_EQ(ConvertOne(PIXFMT_INDEXED8, {77}, PIXFMT_INDEXED8, &status),
              std::vector<uint8_t>{77});
    EXPECT_EQ(status, PIXWORK_OK);
    EXPECT_EQ(ConvertOne(PIXFMT_RGB565, WordBytes({0x1234}), PIXFMT_RGB565, &status),
              WordBytes({0x1234}));
    EXPECT_EQ(status, PIXWORK_OK);

    // A converter handed a destination that is not its own.
    Buffer rgb(PIXFMT_RGB24, 1, 1);
    Buffer gray(PIXFMT_GRAY8, 1, 1);
    EXPECT_EQ(ConvertToArgb32(&rgb.record, &gray.record), PIXWORK_FAILED);
    // The same two records pass with the matching converter, so the failure above comes from the
    // destination's format alone.
    EXPECT_EQ(ConvertToGray8(&rgb.record, &gray.record), PIXWORK_OK);
    EXPECT_EQ(ConvertToGray8(nullptr, &gray.record), PIXWORK_INVALID_ARGUMENT);
    EXPECT_EQ(ConvertPixels(&rgb.record, nullptr), PIXWORK_INVALID_ARGUMENT);
    EXPECT_EQ(ConvertPixels(nullptr, &rgb.record), PIXWORK_INVALID_ARGUMENT);
}

TEST(GraphicsConvert, WindowMustLieInsideBothRecords) {
    // The window takes the smaller width and height of the two records, whatever the offsets are,
    // and then has to fit from X and Y on. With 12 and 10 wide the window is 10: source X = 2 ends
    // at 12 and passes, X = 3 would end at 13 and is refused, not narrowed to 9.
    struct Case {
        uint32_t sourceWidth, sourceHeight;
        int32_t sourceX, sourceY;
        uint32_t destinationWidth, destinationHeight;
        int32_t destinationX, destinationY;
        PixStatus status;
    } cases[] = {
        {12, 4, 0, 0, 10, 4, 5, 0, PIXWORK_INVALID_ARGUMENT}, // 10 wide at 5 in a 10-wide one
        {12, 4, 2, 0, 10, 4, 0, 0, PIXWORK_OK},
        {12, 4, 3, 0, 10, 4, 0, 0, PIXWORK_INVALID_ARGUMENT},
        {4, 6, 0, 2, 4, 4, 0, 0, PIXWORK_OK},
        {4, 6, 0, 3, 4, 4, 0, 0, PIXWORK_INVALID_ARGUMENT},
        {4, 4, -1, 0, 4, 4, 0, 0, PIXWORK_INVALID_ARGUMENT},
        {4, 4, 0, 0, 4, 4, 0, -1, PIXWORK_INVALID_ARGUMENT},
        // X + window width passes INT32_MAX: it must not wrap round and pass.
        {10, 2, 0, 0, 10, 2, INT32_MAX - 2, 0, PIXWORK_INVALID_ARGUMENT},
        {10, 2, INT32_MAX, 0, 10, 2, 0, 0, PIXWORK_INVALID_ARGUMENT},
        {10, 2, 0, INT32_MAX - 1, 10, 2, 0, 0, PIXWORK_INVALID_ARGUMENT},
    };
    // In the first overflow case, 2147483645 + 10 in 32-bit signed arithmetic would come out as
    // -2147483641, which is less than the width of 10, so the sum needs a wider type.
    for (const Case& c : cases) {
        // This buffer serves only for its record. The cases give sizes beyond 4 x 4, so Scan0 and
        // the stride are replaced below by ones with room for them.
        Buffer source(PIXFMT_RGB24, 4, 4);
        source.record.Width = c.sourceWidth;
        source.record.Height = c.sourceHeight;
        source.record.X = c.sourceX;
        source.record.Y = c.sourceY;
        Buffer destination(PIXFMT_ARGB32, 4, 4);
        std::vector<uint8_t> big(4096, 0x5A); // more than any accepted window reaches
        destination.record.Scan0 = big.data();
        // The widest accepted window takes 10 pixels of 4 bytes, 40 of the 64 bytes in a row.
        destination.record.Stride = 64;
        destination.record.Width = c.destinationWidth;
        destination.record.Height = c.destinationHeight;
        destination.record.X = c.destinationX;
        destination.record.Y = c.destinationY;
        std::vector<uint8_t> sourceBig(4096, 1);
        source.record.Scan0 = sourceBig.data();
        source.record.Stride = 64;
        const std::vector<uint8_t> before = big;
        EXPECT_EQ(ConvertPixels(&source.record, &destination.record), c.status)
            << c.sourceX << "," << c.sourceY << " -> " << c.destinationX << "," << c.destinationY;
        if (c.status != PIXWORK_OK) {
            EXPECT_EQ(big, before);
        }
    }
}

// A window whose bytes lie further from Scan0 than a pointer offset reaches is refused with
// 2 and writes nothing (it cannot lie inside any buffer).
TEST(GraphicsConvert, WindowsBeyondAnyAddressAreRefused) {
    std::vector<uint8_t> sourceBytes(64, 1), destinationBytes(64, 0x5A);
    const std::vector<uint8_t> before = destinationBytes;
    LockedPixels source, destination;
    source.PixelFormat = destination.PixelFormat = PIXFMT_ARGB64;
    source.Scan0 = sourceBytes.data();
    destination.Scan0 = destinationBytes.data();
    // The last row's first pixel lies about 2^63 + 2^34 bytes on: past any offset.
    source.Width = 0x80000000u;
    source.X = INT32_MAX;
    source.Height = destination.Height = UINT32_MAX;
    source.Stride = destination.Stride = INT32_MAX;
    destination.Width = 1;
    EXPECT_EQ(ConvertPixels(&source, &destination), PIXWORK_INVALID_ARGUMENT);
    // With the roles exchanged, the record that reaches too far is the one to be written, so both
    // sides need the check.
    EXPECT_EQ(ConvertPixels(&destination, &source), PIXWORK_INVALID_ARGUMENT);
    // ARGB64 to ARGB32 is an accepted conversion, so this call tests the distance check for
    // differing formats, where the two before it tested equal ones.
    destination.PixelFormat = PIXFMT_ARGB32;
    EXPECT_EQ(ConvertPixels(&source, &destination), PIXWORK_INVALID_ARGUMENT);
    EXPECT_EQ(destinationBytes, before);
    // With 4-byte pointers the largest signed offset is 2^31 - 1; the second row starts right
    // there and its pixel extends past it. A 64-bit offset could hold that distance, so the case
    // makes sense only here.
    if (sizeof(void*) == 4) {
        // Two rows 2^31 - 1 bytes apart cannot both be reached from one pointer.
        LockedPixels a, b;
        a.PixelFormat = b.PixelFormat = PIXFMT_RGB24;
        a.Width = b.Width = 1;
        a.Height = b.Height = 2;
        a.Stride = INT32_MAX;
        b.Stride = 4;
        a.Scan0 = sourceBytes.data();
        b.Scan0 = destinationBytes.data();
        EXPECT_EQ(ConvertPixels(&a, &b), PIXWORK_INVALID_ARGUMENT);
        EXPECT_EQ(ConvertPixels(&b, &a), PIXWORK_INVALID_ARGUMENT);
        EXPECT_EQ(destinationBytes, before);
    }
}

// Buffers at every address and stride, word formats included: AGG's bytes (its functors
// run here on aligned copies of the rows), with no misaligned word access (UBSan's
// alignment check is on in the native tree).
TEST(GraphicsConvert, OddAddressesAndStridesGiveAggsBytes) {
    std::vector<Pair> pairs(std::begin(kPairs), std::end(kPairs));
    // kPairs has no same-format entries, so copies are added for pixels of 2, 6, 8 and 4 bytes.
    pairs.push_back({PIXFMT_GRAY16, PIXFMT_GRAY16, AGG_ROW(color_conv_same<2>), "GRAY16 copy"});
    pairs.push_back({PIXFMT_RGB48, PIXFMT_RGB48, AGG_ROW(color_conv_same<6>), "RGB48 copy"});
    pairs.push_back({PIXFMT_ARGB64, PIXFMT_ARGB64, AGG_ROW(color_conv_same<8>), "ARGB64 copy"});
    pairs.push_back(
        {PIXFMT_B10G11R11, PIXFMT_B10G11R11, AGG_ROW(color_conv_same<4>), "B10G11R11 copy"});
    struct Shape {
        uint32_t width, height, sourcePadding, destinationPadding;
    };
    // Rows without gaps (one run), odd row paddings, a run longer than a bounce row, and
    // single-pixel rows.
    const Shape shapes[] = {{5, 3, 0, 0}, {37, 2, 1, 3}, {300, 2, 0, 0}, {1, 4, 1, 2}};
    std::mt19937 random(2027);
    for (const Pair& pair : pairs) {
        // The row sizes differ between the two sides, so one shape can give an even stride on one
        // and an odd stride on the other.
        const uint32_t sb = PixelBytes(pair.source), db = PixelBytes(pair.destination);
        for (const Shape& shape : shapes)
            for (uint32_t sourceOffset = 0; sourceOffset < 4; ++sourceOffset)
                for (uint32_t destinationOffset = 0; destinationOffset < 4; ++destinationOffset) {
                    const uint32_t w = shape.width, h = shape.height;
                    const int32_t sourceStride = static_cast<int32_t>(w * sb + shape.sourcePadding);
                    const int32_t destinationStride =
                        static_cast<int32_t>(w * db + shape.destinationPadding);
                    // The start is moved by at most 3 of the 8 extra bytes, so at least 5 remain
                    // after the last row. On the destination side they are compared too and reveal
                    // a write past the end.
                    std::vector<uint8_t> sourceBytes(sourceStride * h + 8);
                    std::vector<uint8_t> destinationBytes(destinationStride * h + 8);
                    for (uint8_t& b : sourceBytes)
                        b = static_cast<uint8_t>(random());
                    for (uint8_t& b : destinationBytes)
                        b = static_cast<uint8_t>(random());
                    LockedPixels source, destination;
                    source.PixelFormat = pair.source;
                    destination.PixelFormat = pair.destination;
                    source.Width = destination.Width = w;
                    source.Height = destination.Height = h;
                    source.Stride = sourceStride;
                    destination.Stride = destinationStride;
                    source.Scan0 = sourceBytes.data() + sourceOffset;
                    destination.Scan0 = destinationBytes.data() + destinationOffset;

                    std::vector<uint8_t> expected = destinationBytes;
                    // These vectors start at addresses aligned for the functors' word access,
                    // which the shifted rows do not promise.
                    std::vector<uint8_t> from(size_t{w} * sb), into(size_t{w} * db);
                    for (uint32_t i = 0; i < h; ++i) {
                        // The destination offset is added here because `expected` starts at the
                        // vector's beginning, whereas source.Scan0 already includes its own
                        // offset.
                        uint8_t* row = expected.data() + destinationOffset + i * destinationStride;
                        std::memcpy(from.data(), source.Scan0 + i * sourceStride, from.size());
                        std::memcpy(into.data(), row, into.size());
                        pair.row(into.data(), from.data(), w);
                        // Only the row's own bytes go back, so the padding in `expected` keeps the
                        // random values it had before the call.
                        std::memcpy(row, into.data(), into.size());
                    }
                    ASSERT_EQ(ConvertPixels(&source, &destination), PIXWORK_OK) << pair.name;
                    ASSERT_EQ(destinationBytes, expected)
                        << pair.name << " " << w << " x " << h << " at +" << sourceOffset
                        << " into +" << destinationOffset;
                }
    }
}

TEST(GraphicsConvert, CommonWindowOnly) {
    // The source is larger in both directions, so the 4 x 3 destination alone sets the window.
    Buffer source(PIXFMT_RGB24, 10, 10);
    for (uint8_t& b : source.bytes)
        b = 0x11;
    Buffer destination(PIXFMT_ARGB32, 4, 3, 0, 0, 0);
    destination.record.Stride = 16;
    destination.bytes.assign(16 * 4, 0); // one spare row after the 4 x 3 pixels
    // Scan0 has to be set again after assign, which may give the vector new storage.
    destination.record.Scan0 = destination.bytes.data();
    ASSERT_EQ(ConvertPixels(&source.record, &destination.record), PIXWORK_OK);
    // The 4 x 3 pixels of 4 bytes fill 48 bytes. ARGB32 puts alpha first, so each fourth byte from
    // 0 on is 255 and the others carry the source's 0x11.
    for (size_t i = 0; i < 48; ++i)
        EXPECT_EQ(destination.bytes[i], i % 4 == 0 ? 255 : 0x11) << i;
    // The source has ten rows, so a conversion that followed its height would write into this
    // fourth row.
    for (size_t i = 48; i < 64; ++i)
        EXPECT_EQ(destination.bytes[i], 0) << i;
}

TEST(GraphicsConvert, EmptyWindowConvertsNothing) {
    // AGG's rows run at least once: a zero-wide window must never reach them.
    uint8_t source[16] = {1, 2, 3};
    uint8_t destination[16] = {};
    for (PixelFormat to : {PIXFMT_ARGB32, PIXFMT_RGB24, PIXFMT_GRAY8}) {
        // Covers both kinds of empty window: 0 wide by 5 high, and 3 wide by 0 high.
        for (uint32_t width : {0u, 3u}) {
            LockedPixels s, d;
            s.PixelFormat = PIXFMT_RGB24;
            s.Scan0 = source;
            s.Stride = 16;
            s.Width = width;
            s.Height = width == 0 ? 5 : 0;
            // The destination takes over the source's size and stride, and only its format and
            // buffer change. For RGB24 the formats are equal, so the copying route meets the empty
            // window too.
            d = s;
            d.PixelFormat = to;
            d.Scan0 = destination;
            EXPECT_EQ(ConvertPixels(&s, &d), PIXWORK_OK);
            EXPECT_EQ(CopySameFormat(&s, &s), PIXWORK_OK);
        }
    }
    for (uint8_t b : destination)
        EXPECT_EQ(b, 0);
    // An empty window needs no buffer; a non-empty one does.
    LockedPixels none, some;
    // Only the format is set, so this record relies on the defaults of LockedPixels for its empty
    // size and missing buffer.
    none.PixelFormat = PIXFMT_RGB24;
    some.PixelFormat = PIXFMT_RGB24;
    some.Width = 1;
    some.Height = 1;
    some.Stride = 4;
    some.Scan0 = source;
    EXPECT_EQ(ConvertPixels(&none, &some), PIXWORK_OK);
    // Copied from a record that is valid, so the null pointer is the only reason left for the
    // refusal, once as source and once as destination.
    LockedPixels noBuffer = some;
    noBuffer.Scan0 = nullptr;
    EXPECT_EQ(ConvertPixels(&noBuffer, &some), PIXWORK_INVALID_ARGUMENT);
    EXPECT_EQ(ConvertPixels(&some, &noBuffer), PIXWORK_INVALID_ARGUMENT);
}

} // namespace
} // namespace Pixwork
