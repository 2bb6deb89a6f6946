// The row choice of every conversion: one AGG colour-conversion row functor per pair of
// formats, run over the window by ConvertRows, which takes the library's own row for the
// functors that fast_rows.h accelerates. Rows longer than AGG's 32-bit counts are split,
// and AGG's word loads and stores only ever see aligned rows. This file instantiates AGG's
// functors; its build flags exempt it from UBSan's shift-base check (see CMakeLists.txt).
#include "pixwork/convert.h"

#include "convert_internal.h"
#include "fast_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <util/agg_color_conv.h>
#include <util/agg_color_conv_rgb16.h>
#include <util/agg_color_conv_rgb8.h>

namespace Pixwork {

namespace {

// The word in which AGG's functors read and write a format's pixels: 16-bit channels and
// words (2), packed 32-bit words (4), or bytes (1).
inline uintptr_t WordBytes(PixelFormat format) {
    switch (format) {
    case PIXFMT_GRAY16:
    case PIXFMT_RGB555:
    case PIXFMT_RGB565:
    case PIXFMT_ARGB1555:
    case PIXFMT_RGB48:
    case PIXFMT_BGR48:
    case PIXFMT_ARGB64:
    case PIXFMT_RGBA64:
    case PIXFMT_ABGR64:
    case PIXFMT_BGRA64:
        return 2;
    case PIXFMT_R11G11B10:
    case PIXFMT_R10G10B10:
    case PIXFMT_B10G10R10:
    case PIXFMT_B10G11R11:
        return 4;
    default:
        return 1;
    }
}

// AGG's same-size copies are byte moves: any address will do, and pieces of one move that
// overlaps its source must go in the order a move takes them.
template <class Row> struct IsMove : std::false_type {};
template <int N> struct IsMove<agg::color_conv_same<N>> : std::true_type {};

struct RowShape {
    uint32_t sourceBytes, destinationBytes; // pixel sizes
    uintptr_t sourceMask, destinationMask;  // the word alignment each side needs, less 1
    uint32_t widest;                        // the larger pixel size
    uint64_t limit;                         // most bytes of one row call on either side
};

template <class Row>
inline RowShape ShapeOf(const LockedPixels& source, const LockedPixels& destination) {
    RowShape shape;
    shape.sourceBytes = detail::PixelStep(source.PixelFormat);
    shape.destinationBytes = detail::PixelStep(destination.PixelFormat);
    shape.sourceMask = IsMove<Row>::value ? 0 : WordBytes(source.PixelFormat) - 1;
    shape.destinationMask = IsMove<Row>::value ? 0 : WordBytes(destination.PixelFormat) - 1;
    shape.widest = std::max(shape.sourceBytes, shape.destinationBytes);
    shape.limit = detail::RowBytesLimit();
    return shape;
}

constexpr uint32_t kBounceBytes = 2048;

// A row call on sides of which one or both lie off their word: each such side goes through
// an aligned bounce row, so that AGG's word loads and stores are always aligned. Rows whose
// bytes overlap go a pixel at a time (each pixel read before it is written, in AGG's
// order), others as many pixels at a time as a bounce row holds. Kept out of line: the
// aligned calls need no bounce rows on their stack.
template <class Row>
[[gnu::noinline]] void BounceRow(const Row& row, uint8_t* dst, const uint8_t* src, uint32_t pixels,
                                 const RowShape& shape) {
    const uintptr_t d = reinterpret_cast<uintptr_t>(dst);
    const uintptr_t s = reinterpret_cast<uintptr_t>(src);
    const uint32_t sb = shape.sourceBytes, db = shape.destinationBytes;
    const bool overlap = d < s + uint64_t{pixels} * sb && s < d + uint64_t{pixels} * db;
    const uint32_t step = overlap ? 1 : kBounceBytes / std::max(sb, db);
    alignas(16) uint8_t sourceBounce[kBounceBytes];
    alignas(16) uint8_t destinationBounce[kBounceBytes];
    while (pixels > 0) {
        const uint32_t n = std::min(pixels, step);
        const uint8_t* from = src;
        if ((reinterpret_cast<uintptr_t>(src) & shape.sourceMask) != 0) {
            std::memcpy(sourceBounce, src, size_t{n} * sb);
            from = sourceBounce;
        }
        uint8_t* to = dst;
        if ((reinterpret_cast<uintptr_t>(dst) & shape.destinationMask) != 0) {
            std::memcpy(destinationBounce, dst, size_t{n} * db);
            to = destinationBounce;
        }
        agg::color_conv_row(to, from, n, row);
        if (to != dst)
            std::memcpy(dst, destinationBounce, size_t{n} * db);
        src += size_t{n} * sb;
        dst += size_t{n} * db;
        pixels -= n;
    }
}

// One row call: AGG's functor (or the library's row) directly when both sides lie on their
// words, through bounce rows otherwise.
template <class Row>
inline void CallRow(const Row& row, uint8_t* dst, const uint8_t* src, uint32_t pixels,
                    const RowShape& shape) {
    if (((reinterpret_cast<uintptr_t>(dst) & shape.destinationMask) |
         (reinterpret_cast<uintptr_t>(src) & shape.sourceMask)) == 0)
        agg::color_conv_row(dst, src, pixels, row);
    else
        BounceRow(row, dst, src, pixels, shape);
}

// Pixels past the limit of one row call, in pieces of at most the limit: in address order,
// except for a move onto a later address, whose pieces go from the end (as memmove's bytes).
template <class Row>
[[gnu::noinline]] void SplitRun(const Row& row, uint8_t* dst, const uint8_t* src, uint64_t pixels,
                                const RowShape& shape) {
    const uint64_t chunk =
        std::min<uint64_t>(std::max<uint64_t>(shape.limit / shape.widest, 1), UINT32_MAX);
    const uint64_t pieces = (pixels + chunk - 1) / chunk;
    const bool backwards =
        IsMove<Row>::value && reinterpret_cast<uintptr_t>(dst) > reinterpret_cast<uintptr_t>(src);
    for (uint64_t k = 0; k < pieces; ++k) {
        const uint64_t piece = backwards ? pieces - 1 - k : k;
        const uint64_t first = piece * chunk;
        const uint64_t count = std::min(chunk, pixels - first);
        CallRow(row, dst + static_cast<size_t>(first * shape.destinationBytes),
                src + static_cast<size_t>(first * shape.sourceBytes), static_cast<uint32_t>(count),
                shape);
    }
}

// Pixels that follow each other on both sides: one row call, or pieces past the limit.
template <class Row>
inline void ConvertRun(const Row& row, uint8_t* dst, const uint8_t* src, uint64_t pixels,
                       const RowShape& shape) {
    uint64_t bytes = 0;
    if (!__builtin_mul_overflow(pixels, uint64_t{shape.widest}, &bytes) && bytes <= shape.limit &&
        pixels <= UINT32_MAX)
        CallRow(row, dst, src, static_cast<uint32_t>(pixels), shape);
    else
        SplitRun(row, dst, src, pixels, shape);
}

// Converts the window row by row with one AGG row functor, or the library's own row that
// gives the same bytes. The caller has checked the records; an empty window never reaches
// AGG, whose rows run at least once.
template <class AggFunctor>
PixStatus ConvertRows(const LockedPixels* source, const LockedPixels* destination) {
    const uint32_t width = source->Width < destination->Width ? source->Width : destination->Width;
    const uint32_t height =
        source->Height < destination->Height ? source->Height : destination->Height;
    if (width == 0 || height == 0)
        return PIXWORK_OK;
    using Row = typename detail::Accelerated<AggFunctor>::type;
    const Row functor;
    const RowShape shape = ShapeOf<Row>(*source, *destination);
    const uint32_t sourceBytes = shape.sourceBytes;
    const uint32_t destinationBytes = shape.destinationBytes;
    // Rows that follow each other without a gap on both sides are one long row.
    if (height > 1 && int64_t{source->Stride} == int64_t{width} * sourceBytes &&
        int64_t{destination->Stride} == int64_t{width} * destinationBytes) {
        ConvertRun(functor, detail::WindowRow(*destination, 0, destinationBytes),
                   detail::WindowRow(*source, 0, sourceBytes), uint64_t{width} * height, shape);
        return PIXWORK_OK;
    }
    for (uint32_t i = 0; i < height; ++i) {
        ConvertRun(functor, detail::WindowRow(*destination, i, destinationBytes),
                   detail::WindowRow(*source, i, sourceBytes), width, shape);
    }
    return PIXWORK_OK;
}

// The record checks, then 1 unless the destination has one of the converter's formats.
PixStatus CheckFor(const LockedPixels* source, const LockedPixels* destination, PixelFormat format,
                   PixelFormat other = 0) {
    detail::Window window;
    const PixStatus checked = detail::CheckRecords(source, destination, &window);
    if (checked != PIXWORK_OK)
        return checked;
    if (destination->PixelFormat != format && (other == 0 || destination->PixelFormat != other))
        return PIXWORK_FAILED;
    return PIXWORK_OK;
}

} // namespace

PixStatus CopySameFormat(const LockedPixels* source, const LockedPixels* destination) {
    detail::Window window;
    const PixStatus checked = detail::CheckRecords(source, destination, &window);
    if (checked != PIXWORK_OK)
        return checked;
    if (source->PixelFormat != destination->PixelFormat)
        return PIXWORK_INVALID_ARGUMENT;
    switch (PixelBytes(source->PixelFormat)) {
    case 1:
        return ConvertRows<agg::color_conv_same<1>>(source, destination);
    case 2:
        return ConvertRows<agg::color_conv_same<2>>(source, destination);
    case 3:
        return ConvertRows<agg::color_conv_same<3>>(source, destination);
    case 4:
        return ConvertRows<agg::color_conv_same<4>>(source, destination);
    case 6:
        return ConvertRows<agg::color_conv_same<6>>(source, destination);
    case 8:
        return ConvertRows<agg::color_conv_same<8>>(source, destination);
    default:
        return PIXWORK_NOT_SUPPORTED;
    }
}

PixStatus ConvertToGray8(const LockedPixels* source, const LockedPixels* destination) {
    const PixStatus checked = CheckFor(source, destination, PIXFMT_GRAY8);
    if (checked != PIXWORK_OK)
        return checked;
    switch (source->PixelFormat) {
    case PIXFMT_GRAY16:
        return ConvertRows<agg::color_conv_gray16_to_gray8>(source, destination);
    case PIXFMT_RGB24:
        return ConvertRows<agg::color_conv_rgb24_to_gray8>(source, destination);
    case PIXFMT_BGR24:
        return ConvertRows<agg::color_conv_bgr24_to_gray8>(source, destination);
    default:
        return PIXWORK_INVALID_ARGUMENT;
    }
}

PixStatus ConvertToGray16(const LockedPixels* source, const LockedPixels* destination) {
    const PixStatus checked = CheckFor(source, destination, PIXFMT_GRAY16);
    if (checked != PIXWORK_OK)
        return checked;
    switch (source->PixelFormat) {
    case PIXFMT_RGB24:
        return ConvertRows<agg::color_conv_rgb24_to_gray16>(source, destination);
    case PIXFMT_BGR24:
        return ConvertRows<agg::color_conv_bgr24_to_gray16>(source, destination);
    default:
        return PIXWORK_INVALID_ARGUMENT;
    }
}

PixStatus ConvertToRgb555(const LockedPixels* source, const LockedPixels* destination) {
    const PixStatus checked = CheckFor(source, destination, PIXFMT_RGB555);
    if (checked != PIXWORK_OK)
        return checked;
    switch (source->PixelFormat) {
    case PIXFMT_RGB565:
        return ConvertRows<agg::color_conv_rgb565_to_rgb555>(source, destination);
    case PIXFMT_RGB24:
        return ConvertRows<agg::color_conv_rgb24_to_rgb555>(source, destination);
    case PIXFMT_BGR24:
        return ConvertRows<agg::color_conv_bgr24_to_rgb555>(source, destination);
    case PIXFMT_ARGB32:
        return ConvertRows<agg::color_conv_argb32_to_rgb555>(source, destination);
    case PIXFMT_RGBA32:
        return ConvertRows<agg::color_conv_rgba32_to_rgb555>(source, destination);
    case PIXFMT_BGRA32:
        return ConvertRows<agg::color_conv_bgra32_to_rgb555>(source, destination);
    case PIXFMT_ABGR32:
        return ConvertRows<agg::color_conv_abgr32_to_rgb555>(source, destination);
    default:
        return PIXWORK_INVALID_ARGUMENT;
    }
}

PixStatus ConvertToRgb565(const LockedPixels* source, const LockedPixels* destination) {
    const PixStatus checked = CheckFor(source, destination, PIXFMT_RGB565);
    if (checked != PIXWORK_OK)
        return checked;
    switch (source->PixelFormat) {
    case PIXFMT_RGB555:
        return ConvertRows<agg::color_conv_rgb555_to_rgb565>(source, destination);
    case PIXFMT_RGB24:
        return ConvertRows<agg::color_conv_rgb24_to_rgb565>(source, destination);
    case PIXFMT_BGR24:
        return ConvertRows<agg::color_conv_bgr24_to_rgb565>(source, destination);
    case PIXFMT_ARGB32:
        return ConvertRows<agg::color_conv_argb32_to_rgb565>(source, destination);
    case PIXFMT_RGBA32:
        return ConvertRows<agg::color_conv_rgba32_to_rgb565>(source, destination);
    case PIXFMT_BGRA32:
        return ConvertRows<agg::color_conv_bgra32_to_rgb565>(source, destination);
    case PIXFMT_ABGR32:
        return ConvertRows<agg::color_conv_abgr32_to_rgb565>(source, destination);
    default:
        return PIXWORK_INVALID_ARGUMENT;
    }
}

PixStatus ConvertTo24(const LockedPixels* source, const LockedPixels* destination) {
    const PixStatus checked = CheckFor(source, destination, PIXFMT_RGB24, PIXFMT_BGR24);
    if (checked != PIXWORK_OK)
        return checked;
    if (destination->PixelFormat == PIXFMT_RGB24) {
        switch (source->PixelFormat) {
        case PIXFMT_RGB555:
            return ConvertRows<agg::color_conv_rgb555_to_rgb24>(source, destination);
        case PIXFMT_RGB565:
            return ConvertRows<agg::color_conv_rgb565_to_rgb24>(source, destination);
        case PIXFMT_BGR24:
            return ConvertRows<agg::color_conv_bgr24_to_rgb24>(source, destination);
        case PIXFMT_R11G11B10:
            return ConvertRows<agg::color_conv_rgbBBA_to_rgb24>(source, destination);
        case PIXFMT_R10G10B10:
            return ConvertRows<agg::color_conv_rgbAAA_to_rgb24>(source, destination);
        case PIXFMT_B10G10R10:
            return ConvertRows<agg::color_conv_bgrAAA_to_rgb24>(source, destination);
        case PIXFMT_B10G11R11:
            return ConvertRows<agg::color_conv_bgrABB_to_rgb24>(source, destination);
        case PIXFMT_ARGB32:
            return ConvertRows<agg::color_conv_argb32_to_rgb24>(source, destination);
        case PIXFMT_RGBA32:
            return ConvertRows<agg::color_conv_rgba32_to_rgb24>(source, destination);
        case PIXFMT_BGRA32:
            return ConvertRows<agg::color_conv_bgra32_to_rgb24>(source, destination);
        case PIXFMT_ABGR32:
            return ConvertRows<agg::color_conv_abgr32_to_rgb24>(source, destination);
        case PIXFMT_RGB48:
            return ConvertRows<agg::color_conv_rgb48_to_rgb24>(source, destination);
        case PIXFMT_BGR48:
            return ConvertRows<agg::color_conv_bgr48_to_rgb24>(source, destination);
        default:
            return PIXWORK_INVALID_ARGUMENT;
        }
    }
    switch (source->PixelFormat) {
    case PIXFMT_RGB555:
        return ConvertRows<agg::color_conv_rgb555_to_bgr24>(source, destination);
    case PIXFMT_RGB565:
        return ConvertRows<agg::color_conv_rgb565_to_bgr24>(source, destination);
    case PIXFMT_BGR24:
        return ConvertRows<agg::color_conv_bgr24_to_bgr24>(source, destination);
    case PIXFMT_R11G11B10:
        return ConvertRows<agg::color_conv_rgbBBA_to_bgr24>(source, destination);
    case PIXFMT_R10G10B10:
        return ConvertRows<agg::color_conv_rgbAAA_to_bgr24>(source, destination);
    case PIXFMT_B10G10R10:
        return ConvertRows<agg::color_conv_bgrAAA_to_bgr24>(source, destination);
    case PIXFMT_B10G11R11:
        return ConvertRows<agg::color_conv_bgrABB_to_bgr24>(source, destination);
    case PIXFMT_ARGB32:
        return ConvertRows<agg::color_conv_argb32_to_bgr24>(source, destination);
    case PIXFMT_RGBA32:
        return ConvertRows<agg::color_conv_rgba32_to_bgr24>(source, destination);
    case PIXFMT_BGRA32:
        return ConvertRows<agg::color_conv_bgra32_to_bgr24>(source, destination);
    case PIXFMT_ABGR32:
        return ConvertRows<agg::color_conv_abgr32_to_bgr24>(source, destination);
    case PIXFMT_RGB48:
        return ConvertRows<agg::color_conv_rgb48_to_bgr24>(source, destination);
    case PIXFMT_BGR48:
        return ConvertRows<agg::color_conv_bgr48_to_bgr24>(source, destination);
    default:
        return PIXWORK_INVALID_ARGUMENT;
    }
}

PixStatus ConvertToArgb32(const LockedPixels* source, const LockedPixels* destination) {
    const PixStatus checked = CheckFor(source, destination, PIXFMT_ARGB32);
    if (checked != PIXWORK_OK)
        return checked;
    switch (source->PixelFormat) {
    case PIXFMT_RGB555:
        return ConvertRows<agg::color_conv_rgb555_to_argb32>(source, destination);
    case PIXFMT_RGB565:
        return ConvertRows<agg::color_conv_rgb565_to_argb32>(source, destination);
    case PIXFMT_RGB24:
        return ConvertRows<agg::color_conv_rgb24_to_argb32>(source, destination);
    case PIXFMT_BGR24:
        return ConvertRows<agg::color_conv_bgr24_to_argb32>(source, destination);
    case PIXFMT_RGBA32:
        return ConvertRows<agg::color_conv_rgba32_to_argb32>(source, destination);
    case PIXFMT_BGRA32:
        return ConvertRows<agg::color_conv_bgra32_to_argb32>(source, destination);
    case PIXFMT_ABGR32:
        return ConvertRows<agg::color_conv_abgr32_to_argb32>(source, destination);
    case PIXFMT_ARGB64:
        return ConvertRows<agg::color_conv_argb64_to_argb32>(source, destination);
    case PIXFMT_RGBA64:
        return ConvertRows<agg::color_conv_rgba64_to_argb32>(source, destination);
    case PIXFMT_ABGR64:
        return ConvertRows<agg::color_conv_abgr64_to_argb32>(source, destination);
    case PIXFMT_BGRA64:
        return ConvertRows<agg::color_conv_bgra64_to_argb32>(source, destination);
    default:
        return PIXWORK_INVALID_ARGUMENT;
    }
}

PixStatus ConvertToRgba32(const LockedPixels* source, const LockedPixels* destination) {
    const PixStatus checked = CheckFor(source, destination, PIXFMT_RGBA32);
    if (checked != PIXWORK_OK)
        return checked;
    switch (source->PixelFormat) {
    case PIXFMT_RGB555:
        return ConvertRows<agg::color_conv_rgb555_to_rgba32>(source, destination);
    case PIXFMT_RGB565:
        return ConvertRows<agg::color_conv_rgb565_to_rgba32>(source, destination);
    case PIXFMT_RGB24:
        return ConvertRows<agg::color_conv_rgb24_to_rgba32>(source, destination);
    case PIXFMT_BGR24:
        return ConvertRows<agg::color_conv_bgr24_to_rgba32>(source, destination);
    case PIXFMT_ARGB32:
        return ConvertRows<agg::color_conv_argb32_to_rgba32>(source, destination);
    case PIXFMT_BGRA32:
        return ConvertRows<agg::color_conv_bgra32_to_rgba32>(source, destination);
    case PIXFMT_ABGR32:
        return ConvertRows<agg::color_conv_abgr32_to_rgba32>(source, destination);
    case PIXFMT_ARGB64:
        return ConvertRows<agg::color_conv_argb64_to_rgba32>(source, destination);
    case PIXFMT_RGBA64:
        return ConvertRows<agg::color_conv_rgba64_to_rgba32>(source, destination);
    case PIXFMT_ABGR64:
        return ConvertRows<agg::color_conv_abgr64_to_rgba32>(source, destination);
    case PIXFMT_BGRA64:
        return ConvertRows<agg::color_conv_bgra64_to_rgba32>(source, destination);
    default:
        return PIXWORK_INVALID_ARGUMENT;
    }
}

PixStatus ConvertToBgra32(const LockedPixels* source, const LockedPixels* destination) {
    const PixStatus checked = CheckFor(source, destination, PIXFMT_BGRA32);
    if (checked != PIXWORK_OK)
        return checked;
    switch (source->PixelFormat) {
    case PIXFMT_RGB555:
        return ConvertRows<agg::color_conv_rgb555_to_bgra32>(source, destination);
    case PIXFMT_RGB565:
        return ConvertRows<agg::color_conv_rgb565_to_bgra32>(source, destination);
    case PIXFMT_RGB24:
        return ConvertRows<agg::color_conv_rgb24_to_bgra32>(source, destination);
    case PIXFMT_BGR24:
        return ConvertRows<agg::color_conv_bgr24_to_bgra32>(source, destination);
    case PIXFMT_ARGB32:
        return ConvertRows<agg::color_conv_argb32_to_bgra32>(source, destination);
    case PIXFMT_RGBA32:
        return ConvertRows<agg::color_conv_rgba32_to_bgra32>(source, destination);
    case PIXFMT_ABGR32:
        return ConvertRows<agg::color_conv_abgr32_to_bgra32>(source, destination);
    case PIXFMT_ARGB64:
        return ConvertRows<agg::color_conv_argb64_to_bgra32>(source, destination);
    case PIXFMT_RGBA64:
        return ConvertRows<agg::color_conv_rgba64_to_bgra32>(source, destination);
    case PIXFMT_ABGR64:
        return ConvertRows<agg::color_conv_abgr64_to_bgra32>(source, destination);
    case PIXFMT_BGRA64:
        return ConvertRows<agg::color_conv_bgra64_to_bgra32>(source, destination);
    default:
        return PIXWORK_INVALID_ARGUMENT;
    }
}

PixStatus ConvertToAbgr32(const LockedPixels* source, const LockedPixels* destination) {
    const PixStatus checked = CheckFor(source, destination, PIXFMT_ABGR32);
    if (checked != PIXWORK_OK)
        return checked;
    switch (source->PixelFormat) {
    case PIXFMT_RGB555:
        return ConvertRows<agg::color_conv_rgb555_to_abgr32>(source, destination);
    case PIXFMT_RGB565:
        return ConvertRows<agg::color_conv_rgb565_to_abgr32>(source, destination);
    case PIXFMT_RGB24:
        return ConvertRows<agg::color_conv_rgb24_to_abgr32>(source, destination);
    case PIXFMT_BGR24:
        return ConvertRows<agg::color_conv_bgr24_to_abgr32>(source, destination);
    case PIXFMT_ARGB32:
        return ConvertRows<agg::color_conv_argb32_to_abgr32>(source, destination);
    case PIXFMT_RGBA32:
        return ConvertRows<agg::color_conv_rgba32_to_abgr32>(source, destination);
    case PIXFMT_BGRA32:
        return ConvertRows<agg::color_conv_bgra32_to_abgr32>(source, destination);
    case PIXFMT_ARGB64:
        return ConvertRows<agg::color_conv_argb64_to_abgr32>(source, destination);
    case PIXFMT_RGBA64:
        return ConvertRows<agg::color_conv_rgba64_to_abgr32>(source, destination);
    case PIXFMT_ABGR64:
        return ConvertRows<agg::color_conv_abgr64_to_abgr32>(source, destination);
    case PIXFMT_BGRA64:
        return ConvertRows<agg::color_conv_bgra64_to_abgr32>(source, destination);
    default:
        return PIXWORK_INVALID_ARGUMENT;
    }
}

PixStatus ConvertTo48(const LockedPixels* source, const LockedPixels* destination) {
    const PixStatus checked = CheckFor(source, destination, PIXFMT_RGB48, PIXFMT_BGR48);
    if (checked != PIXWORK_OK)
        return checked;
    if (destination->PixelFormat == PIXFMT_RGB48) {
        switch (source->PixelFormat) {
        case PIXFMT_RGB24:
            return ConvertRows<agg::color_conv_rgb24_to_rgb48>(source, destination);
        case PIXFMT_BGR24:
            return ConvertRows<agg::color_conv_bgr24_to_rgb48>(source, destination);
        default:
            return PIXWORK_INVALID_ARGUMENT;
        }
    }
    switch (source->PixelFormat) {
    case PIXFMT_RGB24:
        return ConvertRows<agg::color_conv_rgb24_to_bgr48>(source, destination);
    case PIXFMT_BGR24:
        return ConvertRows<agg::color_conv_bgr24_to_bgr48>(source, destination);
    default:
        return PIXWORK_INVALID_ARGUMENT;
    }
}

PixStatus ConvertToArgb64(const LockedPixels* source, const LockedPixels* destination) {
    const PixStatus checked = CheckFor(source, destination, PIXFMT_ARGB64);
    if (checked != PIXWORK_OK)
        return checked;
    switch (source->PixelFormat) {
    case PIXFMT_RGB24:
        return ConvertRows<agg::color_conv_rgb24_to_argb64>(source, destination);
    case PIXFMT_BGR24:
        return ConvertRows<agg::color_conv_bgr24_to_argb64>(source, destination);
    default:
        return PIXWORK_INVALID_ARGUMENT;
    }
}

PixStatus ConvertToRgba64(const LockedPixels* source, const LockedPixels* destination) {
    const PixStatus checked = CheckFor(source, destination, PIXFMT_RGBA64);
    if (checked != PIXWORK_OK)
        return checked;
    switch (source->PixelFormat) {
    case PIXFMT_RGB24:
        return ConvertRows<agg::color_conv_rgb24_to_rgba64>(source, destination);
    case PIXFMT_BGR24:
        return ConvertRows<agg::color_conv_bgr24_to_rgba64>(source, destination);
    default:
        return PIXWORK_INVALID_ARGUMENT;
    }
}

PixStatus ConvertToAbgr64(const LockedPixels* source, const LockedPixels* destination) {
    const PixStatus checked = CheckFor(source, destination, PIXFMT_ABGR64);
    if (checked != PIXWORK_OK)
        return checked;
    switch (source->PixelFormat) {
    case PIXFMT_RGB24:
        return ConvertRows<agg::color_conv_rgb24_to_abgr64>(source, destination);
    case PIXFMT_BGR24:
        return ConvertRows<agg::color_conv_bgr24_to_abgr64>(source, destination);
    default:
        return PIXWORK_INVALID_ARGUMENT;
    }
}

PixStatus ConvertToBgra64(const LockedPixels* source, const LockedPixels* destination) {
    const PixStatus checked = CheckFor(source, destination, PIXFMT_BGRA64);
    if (checked != PIXWORK_OK)
        return checked;
    switch (source->PixelFormat) {
    case PIXFMT_RGB24:
        return ConvertRows<agg::color_conv_rgb24_to_bgra64>(source, destination);
    case PIXFMT_BGR24:
        return ConvertRows<agg::color_conv_bgr24_to_bgra64>(source, destination);
    default:
        return PIXWORK_INVALID_ARGUMENT;
    }
}

} // namespace Pixwork
