// The library's own conversion rows against the AGG functors they stand for, bit for bit, at
// every vector level this processor has: every width up to past four vector steps, starts
// and destinations off any alignment, the bytes around each row untouched, rows that
// overlap their source, and whole windows with padded rows through ConvertPixels.
#include "fast_rows.h"
#include "pixwork/convert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace Pixwork {
namespace {

using detail::RowLevel;
using RowFn = void (*)(uint8_t*, const uint8_t*, unsigned);

struct FastCase {
    const char* name;
    PixelFormat source, destination;
    unsigned sourceBytes, destinationBytes;
    RowFn agg, portable, sse2, ssse3, avx2, dispatch;
};

template <class Agg> FastCase Make(const char* name, PixelFormat source, PixelFormat destination) {
    using Row = typename detail::Accelerated<Agg>::type;
    static_assert(!std::is_same<Row, Agg>::value, "an accelerated functor");
    static_assert(std::is_same<typename Row::Reference, Agg>::value, "against its own functor");
    using Fast = typename Row::Rows;
    FastCase c{name,
               source,
               destination,
               Fast::kSourceBytes,
               Fast::kDestinationBytes,
               +[](uint8_t* d, const uint8_t* s, unsigned w) { Agg()(d, s, w); },
               +[](uint8_t* d, const uint8_t* s, unsigned w) { Fast::Portable(d, s, w); },
               nullptr,
               nullptr,
               nullptr,
               +[](uint8_t* d, const uint8_t* s, unsigned w) { Row()(d, s, w); }};
#if defined(PIXWORK_ROWS_SSE2)
    c.sse2 = +[](uint8_t* d, const uint8_t* s, unsigned w) { Fast::Sse2(d, s, w); };
#endif
#if defined(PIXWORK_ROWS_SSSE3)
    if (detail::DetectedRowLevel() >= RowLevel::Ssse3)
        c.ssse3 = +[](uint8_t* d, const uint8_t* s, unsigned w) { Fast::Ssse3(d, s, w); };
    if (detail::DetectedRowLevel() >= RowLevel::Avx2)
        c.avx2 = +[](uint8_t* d, const uint8_t* s, unsigned w) { Fast::Avx2(d, s, w); };
#endif
    return c;
}

#define FAST(F, S, D) Make<agg::color_conv_##F>(#F, PIXFMT_##S, PIXFMT_##D)

std::vector<FastCase> Cases() {
    return {
        FAST(rgb24_to_argb32, RGB24, ARGB32),   FAST(bgr24_to_abgr32, BGR24, ABGR32),
        FAST(rgb24_to_rgba32, RGB24, RGBA32),   FAST(bgr24_to_bgra32, BGR24, BGRA32),
        FAST(argb32_to_rgb24, ARGB32, RGB24),   FAST(abgr32_to_bgr24, ABGR32, BGR24),
        FAST(rgba32_to_rgb24, RGBA32, RGB24),   FAST(bgra32_to_bgr24, BGRA32, BGR24),
        FAST(argb32_to_rgb565, ARGB32, RGB565), FAST(abgr32_to_rgb565, ABGR32, RGB565),
        FAST(rgba32_to_rgb565, RGBA32, RGB565), FAST(bgra32_to_rgb565, BGRA32, RGB565),
        FAST(rgb24_to_gray8, RGB24, GRAY8),     FAST(bgr24_to_gray8, BGR24, GRAY8),
    };
}

// Every pixel row of the rows' widths at every alignment of source and destination, with
// random bytes all around, against AGG's functor on a copy of the same destination.
void CheckRow(const FastCase& c, RowFn row, const char* level, std::mt19937& random) {
    constexpr unsigned kWidths = 68, kShifts = 16, kGuard = 32;
    std::vector<uint8_t> source(kShifts + kWidths * c.sourceBytes + kGuard);
    std::vector<uint8_t> destination(kShifts + kWidths * c.destinationBytes + kGuard);
    for (unsigned width = 0; width < kWidths; ++width)
        for (unsigned from = 0; from < kShifts; from += width < 20 ? 1 : 3)
            for (unsigned to = 0; to < kShifts; to += width < 20 ? 1 : 5) {
                for (uint8_t& b : source)
                    b = static_cast<uint8_t>(random());
                for (uint8_t& b : destination)
                    b = static_cast<uint8_t>(random());
                // AGG writes 16-bit words through aligned pointers: its row goes into an
                // aligned buffer, then into place. Its rows always convert one pixel at least.
                std::vector<uint8_t> expected = destination;
                if (width > 0) {
                    std::vector<uint32_t> aligned(width * c.destinationBytes / 4 + 1);
                    uint8_t* const out = reinterpret_cast<uint8_t*>(aligned.data());
                    c.agg(out, source.data() + from, width);
                    std::memcpy(expected.data() + to, out, width * c.destinationBytes);
                }
                const std::vector<uint8_t> before = source;
                row(destination.data() + to, source.data() + from, width);
                ASSERT_EQ(destination, expected) << c.name << " " << level << " width " << width
                                                 << " from " << from << " to " << to;
                ASSERT_EQ(source, before) << c.name << " " << level;
            }
}

TEST(GraphicsFastRows, EveryLevelMatchesAggAtEveryWidthAndAlignment) {
    std::mt19937 random(1219);
    for (const FastCase& c : Cases()) {
        CheckRow(c, c.portable, "portable", random);
        if (c.sse2 != nullptr)
            CheckRow(c, c.sse2, "SSE2", random);
        if (c.ssse3 != nullptr)
            CheckRow(c, c.ssse3, "SSSE3", random);
        if (c.avx2 != nullptr)
            CheckRow(c, c.avx2, "AVX2", random);
    }
}

// The levels the rows can be lowered to on this processor, the detected one first.
std::vector<RowLevel> Levels() {
    std::vector<RowLevel> levels{detail::DetectedRowLevel()};
    for (RowLevel l : {RowLevel::Ssse3, RowLevel::Sse2, RowLevel::Portable})
        if (static_cast<int>(l) < static_cast<int>(levels.front()))
            levels.push_back(l);
    return levels;
}

struct LevelGuard {
    ~LevelGuard() { detail::SetRowLevel(detail::DetectedRowLevel()); }
};

// Rows longer than the caches (some written with streaming stores), from each alignment.
TEST(GraphicsFastRows, LongRowsMatchAgg) {
    LevelGuard guard;
    std::mt19937 random(4096);
    const unsigned width = (1u << 20) + 45;
    for (RowLevel level : Levels()) {
        detail::SetRowLevel(level);
        for (const FastCase& c : Cases()) {
            std::vector<uint8_t> source(width * c.sourceBytes + 8);
            for (uint8_t& b : source)
                b = static_cast<uint8_t>(random());
            for (unsigned to : {0u, 2u, 7u}) {
                if (c.destinationBytes == 2 && to % 2 != 0)
                    continue; // AGG writes aligned 16-bit words only
                std::vector<uint8_t> destination(width * c.destinationBytes + 40, 0x5A);
                std::vector<uint8_t> expected = destination;
                c.agg(expected.data() + to, source.data() + 1, width);
                c.dispatch(destination.data() + to, source.data() + 1, width);
                ASSERT_EQ(destination, expected)
                    << c.name << " level " << int(level) << " to " << to;
            }
        }
    }
}

TEST(GraphicsFastRows, LevelsFollowTheProcessor) {
    LevelGuard guard;
    const char* const names[] = {"portable", "SSE2", "SSSE3", "AVX2"};
    std::printf("rows at level %s\n", names[static_cast<int>(detail::DetectedRowLevel())]);
    EXPECT_EQ(detail::ActiveRowLevel(), detail::DetectedRowLevel());
#if defined(PIXWORK_ROWS_SSE2)
    EXPECT_NE(detail::DetectedRowLevel(), RowLevel::Portable);
#endif
    detail::SetRowLevel(RowLevel::Portable);
    EXPECT_EQ(detail::ActiveRowLevel(), RowLevel::Portable);
    detail::SetRowLevel(RowLevel::Avx2); // never past the processor
    EXPECT_EQ(detail::ActiveRowLevel(), detail::DetectedRowLevel());
}

TEST(GraphicsFastRows, DispatchAtEachLevelMatchesAgg) {
    LevelGuard guard;
    std::mt19937 random(20261219);
    for (RowLevel level : Levels()) {
        detail::SetRowLevel(level);
        const std::string name = "level " + std::to_string(static_cast<int>(level));
        for (const FastCase& c : Cases())
            CheckRow(c, c.dispatch, name.c_str(), random);
    }
}

// A row whose destination overlaps its source converts as AGG's functor does, byte order of
// reads and writes included: in place, and shifted either way.
TEST(GraphicsFastRows, OverlappingRowsConvertAsAgg) {
    std::mt19937 random(7);
    for (const FastCase& c : Cases())
        for (unsigned width : {1u, 15u, 16u, 17u, 40u, 67u})
            for (int shift : {0, 1, -1, 5, -7, 16, -16, 48}) {
                if (c.destinationBytes == 2 && shift % 2 != 0)
                    continue; // AGG writes aligned 16-bit words only
                std::vector<uint8_t> bytes(64 + width * 8 + 64);
                for (uint8_t& b : bytes)
                    b = static_cast<uint8_t>(random());
                std::vector<uint8_t> expected = bytes;
                uint8_t* const src = bytes.data() + 64;
                c.agg(expected.data() + 64 + shift, expected.data() + 64, width);
                c.dispatch(src + shift, src, width);
                ASSERT_EQ(bytes, expected) << c.name << " width " << width << " shift " << shift;
            }
}

// Whole windows through ConvertPixels at each level: padded rows, windows off the start of
// both buffers, and rows without gaps that convert as one long row.
TEST(GraphicsFastRows, WindowsWithPaddedRowsMatchAgg) {
    LevelGuard guard;
    std::mt19937 random(31);
    // A window of width x height at (sourceX, sourceY) in the source and (destinationX,
    // destinationY) in the destination, each record as wide and high as its part needs (so
    // one of the two offsets on each axis is 0), rows padded by the given bytes.
    struct Shape {
        uint32_t width, height;
        int32_t sourceX, sourceY, destinationX, destinationY;
        uint32_t sourcePadding, destinationPadding;
    };
    const Shape shapes[] = {
        {67, 5, 1, 2, 0, 0, 5, 3}, {64, 4, 0, 0, 0, 0, 0, 0},  {33, 3, 0, 0, 7, 2, 1, 0},
        {16, 7, 0, 1, 3, 0, 2, 6}, {100, 2, 0, 0, 0, 0, 4, 0}, {17, 9, 0, 0, 0, 0, 0, 0},
    };
    for (RowLevel level : Levels()) {
        detail::SetRowLevel(level);
        for (const FastCase& c : Cases())
            for (const Shape& s : shapes) {
                LockedPixels source, destination;
                std::vector<uint8_t> sourceBytes, destinationBytes;
                auto make = [&random](LockedPixels& r, std::vector<uint8_t>& bytes,
                                      PixelFormat format, unsigned pixel, uint32_t width,
                                      uint32_t height, int32_t x, int32_t y, uint32_t padding) {
                    r.PixelFormat = format;
                    r.Width = width + x;
                    r.Height = height + y;
                    if (pixel == 2) // AGG writes aligned 16-bit words only
                        padding &= ~1u;
                    r.Stride = static_cast<int32_t>(r.Width * pixel + padding);
                    r.X = x;
                    r.Y = y;
                    bytes.resize(static_cast<size_t>(r.Stride) * r.Height);
                    for (uint8_t& b : bytes)
                        b = static_cast<uint8_t>(random());
                    r.Scan0 = bytes.data();
                };
                make(source, sourceBytes, c.source, c.sourceBytes, s.width, s.height, s.sourceX,
                     s.sourceY, s.sourcePadding);
                make(destination, destinationBytes, c.destination, c.destinationBytes, s.width,
                     s.height, s.destinationX, s.destinationY, s.destinationPadding);
                std::vector<uint8_t> expected = destinationBytes;
                for (uint32_t i = 0; i < s.height; ++i)
                    c.agg(expected.data() + (s.destinationY + i) * destination.Stride +
                              s.destinationX * c.destinationBytes,
                          sourceBytes.data() + (s.sourceY + i) * source.Stride +
                              s.sourceX * c.sourceBytes,
                          s.width);
                ASSERT_EQ(ConvertPixels(&source, &destination), PIXWORK_OK) << c.name;
                ASSERT_EQ(destinationBytes, expected)
                    << c.name << " " << s.width << " x " << s.height << " level "
                    << static_cast<int>(level);
            }
    }
}

} // namespace
} // namespace Pixwork
