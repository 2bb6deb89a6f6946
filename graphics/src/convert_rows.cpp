// The row choice of every conversion: one AGG colour-conversion row functor per pair of
// formats, run over the window by ConvertRows, which takes the library's own row for the
// functors that fast_rows.h accelerates. This file instantiates AGG's functors; its build
// flags exempt it from UBSan's shift-base check (see CMakeLists.txt).
#include "pixwork/convert.h"

#include "convert_internal.h"
#include "fast_rows.h"

#include <cstdint>

#include <util/agg_color_conv.h>
#include <util/agg_color_conv_rgb16.h>
#include <util/agg_color_conv_rgb8.h>

namespace Pixwork {

namespace {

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
    const uint32_t sourceBytes = PixelBytes(source->PixelFormat);
    const uint32_t destinationBytes = PixelBytes(destination->PixelFormat);
    const typename detail::Accelerated<AggFunctor>::type functor;
    // Rows that follow each other without a gap on both sides are one long row.
    const uint64_t pixels = uint64_t{width} * height;
    if (height > 1 && pixels <= UINT32_MAX &&
        int64_t{source->Stride} == int64_t{width} * sourceBytes &&
        int64_t{destination->Stride} == int64_t{width} * destinationBytes) {
        agg::color_conv_row(detail::WindowRow(*destination, 0, destinationBytes),
                            detail::WindowRow(*source, 0, sourceBytes),
                            static_cast<unsigned>(pixels), functor);
        return PIXWORK_OK;
    }
    for (uint32_t i = 0; i < height; ++i) {
        agg::color_conv_row(detail::WindowRow(*destination, i, destinationBytes),
                            detail::WindowRow(*source, i, sourceBytes), width, functor);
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
